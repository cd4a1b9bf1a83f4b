/*
 * Builds the route map screen in code, loads the technician's stops from the server once the
 * screen is shown, and places a numbered marker for every stop that has both coordinates. Each
 * located stop asks for the driving leg from the located stop before it, and the first one asks
 * from the own position. When no position is known yet, that first leg is parked in
 * firstStopAwaitingPosition_ and sent by the first location update. hasOwnPosition_,
 * currentLocation and the parked stop are the state shared by the route code and the location
 * callbacks, so either the route or the position may arrive first.
 */
#include "map/MapViewController.h"

#include <algorithm>

#include "kit/foundation/Console.h"
#include "kit/foundation/DecimalText.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/PercentEncoding.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Storyboard.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/Palette.h"
#include "ui/PopUpAppearance.h"
#include "ui/StartShiftHandOver.h"
#include "ui/ToastAndOverlay.h"
#include "ui/ViewSetup.h"
#include "ui/Wiring.h"

namespace {

// Height of the strip under the navigation bar that holds Back, the stop count and Dashboard; the
// map starts below it.
constexpr double kBarHeight = 44;
// Height of the bottom panel with the totals, the tapped stop's details and Start Shift; the map
// ends above it.
constexpr double kPanelHeight = 176;
const kit::Rect kMarkerIconFrame{0, 0, 35, 30};

kit::Color markerColor() { return kit::Color::rgb(187, 55, 36); }

std::shared_ptr<kit::Button> makeBarButton(const std::string& title) {
  auto button = makeButton(title, Palette::brandBlue());
  button->layer().cornerRadius = 6;
  return button;
}

// Formats a coordinate as "(latitude, longitude)" for the console line of each placed stop.
std::string coordinateDescription(kit::Coordinate c) {
  std::string text = "(";
  text += kit::decimalText(c.latitude);
  text += ", ";
  text += kit::decimalText(c.longitude);
  text += ')';
  return text;
}

}  // namespace

// ---- Screen

void MapViewController::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::white());
  root->setAutoresizingMask(kit::flexibleWidth | kit::flexibleHeight);
  setView(root);
  navigationItem().setTitle("Route Map");

  btnBack = makeBarButton("Back");
  btnDashBoard = makeBarButton("Dashboard");
  lblTotalStops = makeLabel({}, kit::Font::boldSystem(16));
  lblTotalStops->setTextAlignment(kit::TextAlignment::center);
  mapView = kit::View::make<kit::MapView>();

  auto panelFont = kit::Font::system(14);
  lblTotalKm = makeLabel({}, kit::Font::boldSystem(15));
  lblTotalHrs = makeLabel({}, kit::Font::boldSystem(15));
  lblTotalHrs->setTextAlignment(kit::TextAlignment::right);
  lblHashTag = makeLabel({}, panelFont, Palette::brandBlue());
  lblMarkerKM = makeLabel({}, panelFont);
  lblMarkerTime = makeLabel({}, panelFont);
  lblMarkerTime->setTextAlignment(kit::TextAlignment::right);
  lblAddress = makeLabel({}, kit::Font::system(13), kit::Color::darkGray());
  lblAddress->setNumberOfLines(2);
  btnStartShift = makeButton("Start Shift", kit::Color::systemGreen());
  btnStartShift->layer().cornerRadius = 10;

  // The map is added first, so the header and panel views added after it are drawn on top of it.
  for (const auto& view : std::initializer_list<std::shared_ptr<kit::View>>{
           mapView, btnBack, btnDashBoard, lblTotalStops, lblTotalKm, lblTotalHrs, lblHashTag, lblMarkerKM,
           lblMarkerTime, lblAddress, btnStartShift}) {
    root->addSubview(view);
  }
  // layOut sets every frame, so it must run after all the views above exist.
  layOut();

  wire(*btnBack, *this, &MapViewController::btnBackClicked);
  wire(*btnDashBoard, *this, &MapViewController::btnDashBoardAction);
  wire(*btnStartShift, *this, &MapViewController::btnStartShiftAction);
}

// Frames come from the screen size. For example, with top 64 on an 800-point-tall screen, panelTop
// is 624 and the map spans y 108 to 624, which is 516 points tall; the panel's rows sit at fixed
// offsets below panelTop.
void MapViewController::layOut() {
  const double width = kit::Screen::width;
  const double height = kit::Screen::height;
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;
  btnBack->setFrame({10, top + 6, 70, 32});
  btnDashBoard->setFrame({width - 110, top + 6, 100, 32});
  lblTotalStops->setFrame({90, top + 6, width - 210, 32});
  const double panelTop = height - kPanelHeight;
  mapView->setFrame({0, top + kBarHeight, width, panelTop - top - kBarHeight});
  lblTotalKm->setFrame({16, panelTop + 10, width / 2 - 16, 22});
  lblTotalHrs->setFrame({width / 2, panelTop + 10, width / 2 - 16, 22});
  lblHashTag->setFrame({16, panelTop + 38, 90, 20});
  lblMarkerKM->setFrame({110, panelTop + 38, 120, 20});
  lblMarkerTime->setFrame({width - 166, panelTop + 38, 150, 20});
  lblAddress->setFrame({16, panelTop + 60, width - 32, 36});
  btnStartShift->setFrame({16, panelTop + 104, width - 32, 44});
}

void MapViewController::viewDidLoad() {
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  // Both delegates are set before any location request, since the position and authorization
  // replies arrive through them.
  mapView->setDelegate(sharedAs<kit::MapViewDelegate>());
  locationManager->setDelegate(sharedAs<kit::LocationManagerDelegate>());
  // With services on, one position is requested at once. Otherwise authorization is asked for, and
  // locationManagerDidChangeAuthorization requests the position once when-in-use access is
  // granted.
  if (kit::LocationManager::locationServicesEnabled()) {
    locationManager->requestLocation();
    mapView->setMyLocationEnabled(true);
    mapView->settings().myLocationButton = true;
  } else {
    locationManager->requestWhenInUseAuthorization();
  }
  // The route loads once the screen is on the window, so that the no-connection alert of an
  // offline start can show (a screen still being pushed cannot present one).
  kit::MainQueue::main().async([self = sharedAs<MapViewController>()] { self->fetchMapRoute(); });
}

// ---- The route

void MapViewController::fetchMapRoute() {
  const std::string techId = storedTechId();
  // The id is percent-encoded, leaving only unreserved characters as they are, so an & or a space
  // in it cannot break the query; the form body is empty.
  sendFormRequest(
      *this, "maproute?tech_id=" + kit::percentEncode(techId, kit::UrlCharacters::unreserved), {},
      [self = sharedAs<MapViewController>()](const ServerReply& reply) { self->handleMapRouteReply(reply); });
}

void MapViewController::handleMapRouteReply(const ServerReply& reply) {
  handleStatusFirstReply(*this, reply, ReplyShapeOptions{ReplyToast{toastDuration, kit::ToastPosition::bottom}}, [&] {
    // Clearing first means a second reply replaces the stop list rather than adding to it.
    arrClientDetails.clear();
    const JsonValue rows = reply["Client_Details"];
    // If any row is not an object, no stop is kept and no marker is placed, though the stop count
    // is still set from total_stops.
    if (std::ranges::all_of(rows.elements(), [](const JsonValue& row) { return row.isObject(); })) {
      for (const JsonValue& row : rows.elements()) arrClientDetails.push_back(clientDetailFromDictionary(row));
    }
    // The count comes from the reply's total_stops, not from the rows kept; a missing value shows
    // "0 Stops".
    lblTotalStops->setText(std::to_string(reply.integer("total_stops").value_or(0)) + " Stops");
    placeStopMarkers();
  });
}

// Builds the tinted "chat" icon with the stop number on top. The label shows index + 1 while the
// snippet keeps the zero-based index, so the stop at index 0 reads "1" with snippet "0".
std::shared_ptr<kit::Marker> MapViewController::makeStopMarker(kit::Coordinate position, size_t index) const {
  auto icon = kit::View::make<kit::ImageView>(kMarkerIconFrame);
  icon->setImage(kit::Image::named("chat"));
  setImageTint(*icon, markerColor());
  icon->setAlpha(1);
  auto number = makeLabel(kMarkerIconFrame, kit::Font::named("Halvetica", 18).value_or(kit::Font::system(17)),
                          kit::Color::white());
  // The label has the icon's frame, and centring it on the icon's bounds lines the number up with
  // the icon.
  number->setCenter(icon->bounds().center());
  number->setTextAlignment(kit::TextAlignment::center);
  number->setNumberOfLines(0);
  number->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
  number->setText(std::to_string(index + 1));
  icon->addSubview(number);

  auto marker = kit::Marker::make(position);
  marker->setIconView(icon);
  marker->setSnippet(std::to_string(index));
  return marker;
}

void MapViewController::placeStopMarkers() {
  kit::CoordinateBounds bounds;
  std::optional<kit::Coordinate> previous;
  for (size_t i = 0; i < arrClientDetails.size(); ++i) {
    const ClientDetail& stop = arrClientDetails[i];
    if (!stop.clientLatitude || !stop.clientLongitude) {
      // Without both numbers there is nowhere to put the stop; the route goes on from the last
      // stop that has a place.
      kit::console("location: none for stop " + std::to_string(i + 1));
      continue;
    }
    const kit::Coordinate position{*stop.clientLatitude, *stop.clientLongitude};
    std::string line = "location: ";
    line += coordinateDescription(position);
    kit::console(line);
    // For stops A, B and C, A's leg starts at the own position or waits for it, B asks for A to B,
    // and C for B to C. A stop without coordinates is passed over, so with B unlocated, C asks for
    // A to C.
    if (previous) {
      requestDirections(previous->latitude, previous->longitude, position.latitude, position.longitude,
                        &MapViewController::applyLegTotals);
    } else if (hasOwnPosition_) {
      requestDirections(currentLocation.latitude, currentLocation.longitude, position.latitude, position.longitude,
                        &MapViewController::applyLegTotals);
    } else {
      // Only the first located stop can reach this branch, because previous is set once it is
      // placed; the first location update sends its leg.
      firstStopAwaitingPosition_ = position;
    }
    makeStopMarker(position, i)->setMap(mapView);
    // The bounds collect only the stops that got a marker.
    bounds = bounds.includingCoordinate(position);
    previous = position;
  }
  // The fit runs while the zoom range is capped at 15, so a lone stop or stops close together are
  // not fitted at the deepest zoom; the cap then goes back to 20.
  mapView->setMinZoom(1, 15);
  mapView->animateWithCameraUpdate(kit::CameraUpdate::fit(bounds, fitPadding));
  mapView->setMinZoom(1, 20);
}

// ---- Actions

void MapViewController::btnBackClicked() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Dashboard pops this screen the same way Back does.
void MapViewController::btnDashBoardAction() { btnBackClicked(); }

void MapViewController::btnStartShiftAction() { showStartShiftPopUp(); }

// The pop-up comes from the "Main" storyboard, and nothing happens if it cannot be instantiated.
// It is handed the stored position strings only when it is a StartShiftPositionTaker; those
// strings stay empty until the first location update fills them.
void MapViewController::showStartShiftPopUp() {
  auto popUp = kit::Storyboard::named("Main").instantiate("StartShiftMapPopUPVC");
  if (!popUp) return;
  if (auto taker = std::dynamic_pointer_cast<StartShiftPositionTaker>(popUp)) {
    taker->takeStartShiftPosition(lattitudess, longitudess);
  }
  addPopUpAsChild(*this, popUp);
}

// ---- Position

void MapViewController::locationManagerDidChangeAuthorization(kit::LocationManager&, kit::AuthorizationStatus status) {
  // Any other status leaves the map without an own position, so a parked first-stop leg keeps
  // waiting.
  if (status != kit::AuthorizationStatus::authorizedWhenInUse) return;
  locationManager->requestLocation();
  mapView->setMyLocationEnabled(true);
  mapView->settings().myLocationButton = true;
}

void MapViewController::locationManagerDidUpdateLocations(kit::LocationManager&,
                                                          const std::vector<kit::Location>& locations) {
  if (locations.empty()) return;
  currentLocation = locations.front().coordinate;
  hasOwnPosition_ = true;
  // The start-shift position is copied from the app delegate's stored values, not from the
  // location just received.
  lattitudess = appDelegate().Lat;
  longitudess = appDelegate().Long;
  // Each update adds a marker at the own position and moves the camera there.
  kit::Marker::make(currentLocation)->setMap(mapView);
  mapView->setCamera(kit::CameraPosition::make(currentLocation, ownPositionZoom, 0, 0));
  // exchange empties the parked stop as it takes it, so the leg into the first stop is requested
  // once and later updates find nothing parked. If this runs before placeStopMarkers,
  // hasOwnPosition_ makes that method request the leg itself.
  if (auto firstStop = std::exchange(firstStopAwaitingPosition_, std::nullopt)) {
    requestDirections(currentLocation.latitude, currentLocation.longitude, firstStop->latitude, firstStop->longitude,
                      &MapViewController::applyLegTotals);
  }
}

void MapViewController::locationManagerDidFailWithError(kit::LocationManager&, const kit::LocationError& error) {
  kit::console("Location error: " + error.description);
}

// ---- Map

void MapViewController::mapViewWillMove(kit::MapView&, bool gesture) {
  // Only moves made by the user's gestures clear the selection; camera moves made in code, such as
  // the route fit, leave it.
  if (gesture) mapView->setSelectedMarker(nullptr);
}

bool MapViewController::mapViewDidTapMyLocationButton(kit::MapView&) {
  // Any selected marker is cleared; false is the answer handed back to the map view.
  mapView->setSelectedMarker(nullptr);
  return false;
}

// Reverse-geocodes the camera's centre each time the map stops moving. The reply only gates an
// animated relayout, and its address lines are read only to check that they are not empty. The
// weak reference lets the screen be released while a lookup is pending.
void MapViewController::mapViewIdleAtCameraPosition(kit::MapView&, const kit::CameraPosition& position) {
  geocoder_.reverseGeocodeCoordinate(
      position.target, [weak = weakSelf(*this)](const std::optional<kit::ReverseGeocodeResponse>& response,
                                                const std::optional<kit::GeocodeError>&) {
        auto self = weak.lock();
        if (!self || !response || !response->firstResult() || response->firstResult()->lines.empty()) return;
        auto root = self->view();
        kit::View::animate(relayoutDuration, [root] { root->layoutIfNeeded(); });
      });
}
