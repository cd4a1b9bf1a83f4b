#pragma once

// The route map: the day's stops as numbered markers in route order, the own position, the
// number of stops, the driving legs summed into the route's distance and time, and for a
// tapped stop its address, its number and the driving route to it from the own position.
// From here the technician opens the whole-route acceptance pop-up.
//
// The dashboard pushes it with nothing set; the screen loads the route once, when its view
// loads ("maproute", the stored technician id in the query, no body). Each leg is one request
// to the directions service (directionsURL and mapServiceApiKey of the settings); replies may
// come in any order, and each adds its leg to the totals. A leg never starts at an unknown
// position: until the first position arrives the route starts at the first stop, and the leg
// into it is asked for when the position comes.
//
// MapViewController.cpp holds the set-up, the route and the position; MapViewController+Legs.cpp
// the directions requests, the totals and the tapped stop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/location/LocationManager.h"
#include "kit/maps/MapGeocoder.h"
#include "kit/maps/MapView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"
#include "map/ClientDetail.h"
#include "map/RouteLegs.h"
#include "net/ServerReply.h"

class MapViewController : public kit::ViewController, public kit::LocationManagerDelegate, public kit::MapViewDelegate {
 public:
  const char* className() const override { return "MapViewController"; }

  static constexpr double toastDuration = 0.8;
  static constexpr double ownPositionZoom = 15;
  static constexpr double fitPadding = 50;
  static constexpr double relayoutDuration = 0.25;

  // ---- Outlets
  std::shared_ptr<kit::MapView> mapView;
  std::shared_ptr<kit::Label> lblAddress;
  std::shared_ptr<kit::Label> lblTotalStops;
  std::shared_ptr<kit::Label> lblTotalKm;
  std::shared_ptr<kit::Label> lblTotalHrs;
  std::shared_ptr<kit::Label> lblMarkerTime;
  std::shared_ptr<kit::Label> lblHashTag;
  std::shared_ptr<kit::Label> lblMarkerKM;
  std::shared_ptr<kit::Button> btnBack;
  std::shared_ptr<kit::Button> btnDashBoard;
  std::shared_ptr<kit::Button> btnStartShift;

  // ---- State
  std::shared_ptr<kit::LocationManager> locationManager = kit::LocationManager::make();
  std::vector<ClientDetail> arrClientDetails;
  kit::Coordinate currentLocation{0, 0};
  double totalDistance = 0;  // kilometres
  double totalTime = 0;      // minutes
  std::shared_ptr<kit::Polyline> oldPolyline = std::make_shared<kit::Polyline>();
  std::string lattitudess;
  std::string longitudess;

  void loadView() override;
  void viewDidLoad() override;

  // ---- The route
  void fetchMapRoute();
  void handleMapRouteReply(const ServerReply& reply);
  void placeStopMarkers();

  // ---- Legs and the tapped stop
  using DirectionsHandler = void (MapViewController::*)(const routelegs::Directions&);
  void requestDirections(double originLatitude, double originLongitude, double destinationLatitude,
                         double destinationLongitude, DirectionsHandler handler);
  void applyLegTotals(const routelegs::Directions& directions);
  void drawMarkerRoute(const routelegs::Directions& directions);
  std::shared_ptr<kit::View> makeMarkerInfoView(const std::shared_ptr<kit::Marker>& marker);

  // ---- Actions
  void btnBackClicked();
  void btnDashBoardAction();
  void btnStartShiftAction();
  void showStartShiftPopUp();

  // ---- Position
  void locationManagerDidChangeAuthorization(kit::LocationManager&, kit::AuthorizationStatus status) override;
  void locationManagerDidUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>& locations) override;
  void locationManagerDidFailWithError(kit::LocationManager&, const kit::LocationError& error) override;

  // ---- Map
  void mapViewWillMove(kit::MapView&, bool gesture) override;
  void mapViewIdleAtCameraPosition(kit::MapView&, const kit::CameraPosition& position) override;
  bool mapViewDidTapMarker(kit::MapView&, const std::shared_ptr<kit::Marker>&) override { return false; }
  bool mapViewDidTapMyLocationButton(kit::MapView&) override;
  std::shared_ptr<kit::View> mapViewMarkerInfoWindow(kit::MapView&,
                                                     const std::shared_ptr<kit::Marker>& marker) override {
    return makeMarkerInfoView(marker);
  }

 private:
  std::shared_ptr<kit::Marker> makeStopMarker(kit::Coordinate position, size_t index) const;
  void layOut();

  kit::MapGeocoder geocoder_;
  bool hasOwnPosition_ = false;
  // The first stop, while its leg waits for the first position.
  std::optional<kit::Coordinate> firstStopAwaitingPosition_;
};
