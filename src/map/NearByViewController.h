#pragma once

// The map of nearby supply hubs: one annotation per hub of the server's "supplyhub" list, a
// callout with the hub's name and address, and a button in it that hands the hub to the system
// maps for driving directions. The map follows the technician: every position update centres
// a region of 40 km around it. Without location access the hubs still load, and an alert
// offers the settings page.
//
// The side menu pushes it with nothing set; the hubs load once, when the view loads.

#include <memory>
#include <string>
#include <vector>

#include "kit/location/LocationManager.h"
#include "kit/maps/PinMapView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ViewController.h"
#include "map/Artwork.h"
#include "net/ServerReply.h"

class NearByViewController : public kit::ViewController,
                             public kit::LocationManagerDelegate,
                             public kit::PinMapViewDelegate {
 public:
  const char* className() const override { return "NearByViewController"; }

  static constexpr double regionMeters = 40000;
  static constexpr double recheckDelay = 0.4;
  static constexpr double toastDuration = 0.8;

  // ---- Outlets
  std::shared_ptr<kit::PinMapView> mapView;
  std::shared_ptr<kit::Button> btnBack;

  // ---- State
  std::shared_ptr<kit::LocationManager> locationManager = kit::LocationManager::make();
  std::vector<nlohmann::json> arrServiceHubs;  // the rows of the last successful reply
  std::vector<std::shared_ptr<Artwork>> artworks;

  void loadView() override;
  void viewDidLoad() override;

  void setUpLocationUpdates();
  void showLocationSettingsAlert(const std::string& message);
  void checkLocationServices();
  void postSupplyHub();
  void handleSupplyHubReply(const ServerReply& reply);
  void addHubAnnotations();
  void btnBackAction();

  void locationManagerDidUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>& locations) override;
  void locationManagerDidFailWithError(kit::LocationManager&, const kit::LocationError& error) override;
  void pinMapViewCalloutAccessoryControlTapped(kit::PinMapView&, kit::AnnotationView& view,
                                               kit::View& control) override;
};
