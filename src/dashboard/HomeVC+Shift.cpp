// The dashboard's own position source: the hidden map, the address label, shift start, and the
// position upload ("track_location"), one at a time, 720 seconds after the position changes.

#include <string>

#include "dashboard/DashboardRows.h"
#include "dashboard/HomeVC+Internal.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DecimalText.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/location/Geocoder.h"
#include "kit/maps/MapItem.h"
#include "kit/ui/AlertController.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/FormSend.h"
#include "ui/LocationSettings.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

// Seconds from the first position change to its upload.
constexpr double kTrackLocationDelay = 720;
// Seconds from a position failure to the next look at the authorisation.
constexpr double kLocationRecheckDelay = 0.4;

}  // namespace

void HomeVC::setUpLocationTracking() {
  // A reply that arrives after the logout does not start the tracking again.
  if (signedOut_) return;
  auto hidden = kit::View::make<kit::PinMapView>(kit::Rect{0, 0, 400, 500});
  if (map) map->removeFromSuperview();
  map = hidden;
  map->setDelegate(sharedAs<kit::PinMapViewDelegate>());
  map->setShowsUserLocation(true);
  map->setAlpha(0);
  view()->addSubview(map);

  startContinuousLocationUpdates(locationManager, sharedAs<kit::LocationManagerDelegate>(),
                                 [this](const std::string& message) { showLocationSettingsAlert(message); });
}

void HomeVC::checkLocationAuthorization() {
  if (signedOut_) return;
  recheckLocationServices(*locationManager, [this](const std::string& message) { showLocationSettingsAlert(message); });
}

void HomeVC::showLocationSettingsAlert(const std::string& message) { presentLocationSettingsAlert(*this, message); }

void HomeVC::updateCurrentAddress() {
  const auto known = locationManager->location();
  currentLocation = known.value_or(kit::Location{kit::Coordinate{0, 0}});
  const kit::Coordinate coordinate = currentLocation.coordinate;
  lat = kit::decimalText(coordinate.latitude);
  long_ = kit::decimalText(coordinate.longitude);
  currentLat = coordinate.latitude;
  currentLong = coordinate.longitude;
  // Before the first fix there is no address to look up: 0,0 would name whatever place lies
  // nearest to it. The first position change fills the label in (see below).
  if (!known) return;
  kit::Geocoder geocoder;
  geocoder.reverseGeocodeLocation(
      kit::Location{coordinate},
      // The address only matters to a dashboard that is still there.
      [weak = weakSelf(*this)](const std::vector<kit::Placemark>& placemarks, const std::optional<kit::GeocodeError>&) {
        if (auto self = weak.lock()) self->applyGeocodedAddress(placemarks);
      });
}

void HomeVC::applyGeocodedAddress(const std::vector<kit::Placemark>& placemarks) {
  std::string described;
  for (const auto& placemark : placemarks) described += (described.empty() ? "" : "; ") + placemark.description();
  kit::console("Response GeoLocation : " + described);
  // No placemark (the geocoder failed or found nothing): the label keeps what it shows.
  if (placemarks.empty()) return;
  // A technician whose place is private is shown "Private", whichever answer came first: the
  // geocoder's, started as the dashboard appeared, often arrives after the dashboard's reply.
  if (lblLocation->text() == homevc::kPrivateLocationText) return;
  AddressLabel label = addressLabel(placemarks.front().addressDictionary);
  for (const auto& line : label.consoleLines) kit::console(line);
  lblLocation->setText(label.text);
}

void HomeVC::btnRefreshAction(kit::Control&) { updateCurrentAddress(); }

// ---- Position changes and the upload

void HomeVC::locationManagerDidUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>& locations) {
  if (locations.empty()) return;
  const kit::Coordinate coordinate = locations.front().coordinate;
  if (coordinate.latitude == currentLatLong.latitude && coordinate.longitude == currentLatLong.longitude) return;
  currentLatLong = coordinate;
  // A pending upload will send this latest position.
  if (locationUpdating) return;
  locationUpdating = true;
  if (lblLocation->text().empty()) updateCurrentAddress();
  kit::MainQueue::main().asyncAfter(kTrackLocationDelay, [self = sharedAs<HomeVC>()] {
    kit::MainQueue::main().async([self] { self->postTrackLocation(); });
  });
}

void HomeVC::locationManagerDidFailWithError(kit::LocationManager&, const kit::LocationError&) {
  if (locationRecheckDue_) return;
  locationRecheckDue_ = true;
  kit::MainQueue::main().asyncAfter(kLocationRecheckDelay, [self = sharedAs<HomeVC>()] {
    self->locationRecheckDue_ = false;
    self->checkLocationAuthorization();
  });
}

void HomeVC::postTrackLocation() {
  // The upload armed before the logout finds nobody signed in.
  if (signedOut_) return;
  auto self = sharedAs<HomeVC>();
  sendFormRequest(*this, "track_location",
                  {{"tech_id", storedTechId()},
                   {"latitude", kit::decimalText(currentLatLong.latitude)},
                   {"longitude", kit::decimalText(currentLatLong.longitude)}},
                  [self](const ServerReply& reply) { self->handleTrackLocationReply(reply); },
                  {.showOverlay = false,
                   // Every finished attempt disarms the pending upload, whether the server answered, the
                   // answer could not be read, the transport failed or nothing could be sent, so the next
                   // position change arms the next upload.
                   .onFinished = [weak = std::weak_ptr<HomeVC>(self)] {
                     if (auto screen = weak.lock()) screen->locationUpdating = false;
                   }});
}

void HomeVC::handleTrackLocationReply(const ServerReply& reply) {
  printServerReply(reply);
  progressOverlay::stop();
  auto status = reply.status();
  if (!status) return;
  locationUpdating = false;
  if (*status == "OK") {
    showToast(*this, "Location Updated", homevc::kToastDuration, kit::ToastPosition::bottom);
    return;
  }
  progressOverlay::stop();
  if (auto message = reply.message()) showToast(*this, *message, homevc::kToastDuration, kit::ToastPosition::bottom);
}

// ---- Shift start

void HomeVC::btnStartShiftAction(kit::Control&) {
  auto technicianId = userDefaults().stringForKey(SessionKey::techUserId);
  if (!technicianId) return;
  kit::MainQueue::main().async([self = sharedAs<HomeVC>(), id = *technicianId] { self->postStartShift(id); });
}

void HomeVC::postStartShift(const std::string& technicianId) {
  if (signedOut_) return;
  sendForm(
      SendingForm<HomeVC>{sharedAs<HomeVC>(), &HomeVC::heldShiftStart}, "startshift",
      {{"tech_id", technicianId}, filledIn("latitude", lat), filledIn("longitude", long_)},
      [self = sharedAs<HomeVC>()](const ServerReply& reply, const FormAnswer&) { self->handleStartShiftReply(reply); });
}

RequestContent HomeVC::heldShiftStart(const HomeVC&) {
  return RequestContent("startshift")
      .withFields({{"tech_id", userDefaults().stringForKey(SessionKey::techUserId).value_or("")}});
}

void HomeVC::handleStartShiftReply(const ServerReply& reply) {
  printServerReply(reply);
  progressOverlay::stop();
  setUpLocationTracking();
  viewStartShift->setHidden(true);
  // A shift the server did not start says why, instead of passing for a started one.
  auto status = reply.status();
  auto message = reply.message();
  if (status && *status != "OK" && message) showToast(*this, *message, homevc::kToastDuration);
}

// ---- Directions

void HomeVC::openDirections(const std::string& destinationName, double latitude, double longitude) {
  kit::Placemark origin;
  origin.location = kit::Location{kit::Coordinate{currentLat, currentLong}};
  kit::MapItem from(origin);
  from.setName("My Location");
  kit::Placemark destination;
  destination.location = kit::Location{kit::Coordinate{latitude, longitude}};
  kit::MapItem to(destination);
  to.setName(destinationName);
  kit::MapItem::openMaps({from, to}, kit::MapLaunchOptions{kit::DirectionsMode::driving});
}
