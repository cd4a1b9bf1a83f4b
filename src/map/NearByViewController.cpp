/*
 * Builds the nearby supply hub screen in code, loads the hub list from the server once the screen
 * is on the window, and turns each hub row into an Artwork annotation drawn with ArtworkView.
 * Location updates recentre the map. A location error leads, after recheckDelay, to a fresh check
 * that may raise the settings alert, and a callout button hands the hub to the system maps.
 */
#include "map/NearByViewController.h"

#include <algorithm>

#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/LocationSettings.h"
#include "ui/Palette.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

void NearByViewController::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::white());
  setView(root);
  navigationItem().setTitle("Supply Hubs Nearby");
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;
  btnBack = makeButton("Back", Palette::brandBlue());
  btnBack->setFrame({10, top + 6, 70, 32});
  btnBack->layer().cornerRadius = 6;
  // The map fills the screen below the 44-point strip that holds Back.
  mapView =
      kit::View::make<kit::PinMapView>(kit::Rect{0, top + 44, kit::Screen::width, kit::Screen::height - top - 44});
  mapView->setShowsUserLocation(true);
  root->addSubview(mapView);
  root->addSubview(btnBack);
  // The map reports to the screen, as its layout connects it.
  mapView->setDelegate(weakSelf(*this));
  wire(*btnBack, *this, &NearByViewController::btnBackAction);
}

void NearByViewController::viewDidLoad() {
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  // Registering ArtworkView under the default reuse identifier makes the map build the hub
  // annotations' views with it.
  mapView->registerAnnotationViewClass<ArtworkView>(kit::kDefaultAnnotationViewReuseIdentifier);
  // The rest waits until the screen is on the window: its alerts (location refused, offline)
  // cannot show from a screen still being pushed.
  kit::MainQueue::main().async([self = sharedAs<NearByViewController>()] {
    self->setUpLocationUpdates();
    self->postSupplyHub();
  });
}

void NearByViewController::setUpLocationUpdates() {
  // Location problems come back as a message through the callback, which shows the settings alert.
  startContinuousLocationUpdates(locationManager, sharedAs<kit::LocationManagerDelegate>(),
                                 [this](const std::string& message) { showLocationSettingsAlert(message); });
}

void NearByViewController::showLocationSettingsAlert(const std::string& message) {
  presentLocationSettingsAlert(*this, message);
}

void NearByViewController::checkLocationServices() {
  recheckLocationServices(*locationManager, [this](const std::string& message) { showLocationSettingsAlert(message); });
}

void NearByViewController::postSupplyHub() {
  sendFormRequest(*this, "supplyhub", {}, [self = sharedAs<NearByViewController>()](const ServerReply& reply) {
    self->handleSupplyHubReply(reply);
  });
}

void NearByViewController::handleSupplyHubReply(const ServerReply& reply) {
  handleStatusFirstReply(*this, reply, ReplyShapeOptions{ReplyToast{toastDuration, kit::ToastPosition::bottom}}, [&] {
    // Only rows from this reply are kept. A reply that is not a list, or that holds any non-object
    // row, leaves the list empty and adds no annotations.
    arrServiceHubs.clear();
    const JsonValue rows = reply["servicehubdetails"];
    if (!rows.isList()) return;
    if (!std::ranges::all_of(rows.elements(), [](const JsonValue& row) { return row.isObject(); })) return;
    // Each row is copied out as raw JSON, so addHubAnnotations can read it after the reply is
    // gone.
    for (const JsonValue& row : rows.elements()) arrServiceHubs.push_back(*row.raw());
    addHubAnnotations();
  });
}

void NearByViewController::addHubAnnotations() {
  for (const nlohmann::json& hub : arrServiceHubs) {
    // Name and address are passed on as read, and a missing latitude or longitude becomes 0.
    const JsonValue row(&hub);
    artworks.push_back(std::make_shared<Artwork>(
        row["servicehubname"].text(), row["address"].text(), "hubs",
        kit::Coordinate{row["latitude"].number().value_or(0), row["longitude"].number().value_or(0)}));
  }
  // All hubs are added in one call, once every artwork is built.
  mapView->addAnnotations({artworks.begin(), artworks.end()});
}

void NearByViewController::btnBackAction() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void NearByViewController::locationManagerDidUpdateLocations(kit::LocationManager&,
                                                             const std::vector<kit::Location>& locations) {
  if (locations.empty()) return;
  // Every update recentres on the first reported location, 40 km across in each direction, without
  // animation.
  mapView->setRegion(kit::CoordinateRegion::make(locations.front().coordinate, regionMeters, regionMeters), false);
}

void NearByViewController::locationManagerDidFailWithError(kit::LocationManager&, const kit::LocationError& error) {
  kit::console("Location error: " + error.description);
  // The recheck runs 0.4 seconds later on the main queue and may show the settings alert through
  // the same message callback.
  kit::MainQueue::main().asyncAfter(recheckDelay,
                                    [self = sharedAs<NearByViewController>()] { self->checkLocationServices(); });
}

void NearByViewController::pinMapViewCalloutAccessoryControlTapped(kit::PinMapView&, kit::AnnotationView& view,
                                                                   kit::View&) {
  // Only Artwork annotations that have a map item open the system maps, in driving mode.
  auto artwork = std::dynamic_pointer_cast<Artwork>(view.annotation());
  if (!artwork) return;
  if (auto item = artwork->mapItem()) item->openInMaps(kit::MapLaunchOptions{kit::DirectionsMode::driving});
}
