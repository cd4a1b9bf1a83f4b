/*
 * A process-wide position service that owns one position manager, acts as its delegate and writes
 * reverse-geocoded coordinates into the application delegate's Lat and Long. shared() creates the
 * instance in a function-local shared_ptr, registers its reset, configures the manager and starts
 * updates. Each update is numbered, forwarded to `delegate` and reverse geocoded, and
 * handleReverseGeocode writes coordinates only for the newest number. Failures lead to
 * checkLocationServices on the main queue, and pending callbacks hold the service only weakly, so
 * a reset instance is not kept alive by them.
 */
#include "app/LocationManagerSingleton.h"

#include "app/AppDelegate.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DecimalText.h"
#include "kit/foundation/MainQueue.h"
#include "model/SharedInstances.h"
#include "model/SharedState.h"

namespace {

std::shared_ptr<LocationManagerSingleton>& instance() {
  static std::shared_ptr<LocationManagerSingleton> shared;
  return shared;
}

}  // namespace

LocationManagerSingleton& LocationManagerSingleton::shared() {
  auto& shared = instance();
  if (!shared) {
    shared = std::make_shared<LocationManagerSingleton>();
    // The reset is registered once, on creation; it empties the static pointer, so the next
    // shared() call builds and configures a fresh instance.
    registerSharedInstanceReset("LocationManagerSingleton", [] { instance().reset(); });
    auto& manager = shared->locationManager();
    manager.requestAlwaysAuthorization();
    manager.setDesiredAccuracy(kit::kLocationAccuracyBest);
    manager.setDistanceFilter(kit::kDistanceFilterNone);
    manager.startUpdatingLocation();
    // The delegate is set last, after the manager is configured and updating, using the shared
    // pointer created above.
    manager.setDelegate(shared);
  }
  return *shared;
}

LocationManagerSingleton::LocationManagerSingleton() = default;

kit::LocationManager& LocationManagerSingleton::locationManager() {
  if (!manager_) {
    manager_ = kit::LocationManager::make();
    // Until shared() has finished creating the service there is no shared_ptr to hand over;
    // creation sets the delegate itself as its last step.
    if (auto self = weak_from_this().lock()) manager_->setDelegate(self);
  }
  return *manager_;
}

void LocationManagerSingleton::printLastKnownLocation() {
  if (auto location = locationManager().location()) {
    kit::console("Current location: " + kit::decimalText(location->coordinate.latitude) + ", " +
                 kit::decimalText(location->coordinate.longitude));
  } else {
    kit::console("Current location: none");
  }
}

void LocationManagerSingleton::startUpdating(bool) {
  kit::console("Location Updating Start<--------->");
  locationManager().startUpdatingLocation();
  printLastKnownLocation();
}

void LocationManagerSingleton::checkLocationServices() {
  auto status = kit::LocationManager::authorizationStatus();
  if (kit::LocationManager::locationServicesEnabled()) {
    if (status == kit::AuthorizationStatus::authorizedAlways ||
        status == kit::AuthorizationStatus::authorizedWhenInUse) {
      locationManager().startUpdatingLocation();
      printLastKnownLocation();
      return;
    }
    // With services enabled, only these three statuses fall through to the alert; with services
    // disabled, every status does.
    if (status != kit::AuthorizationStatus::notDetermined && status != kit::AuthorizationStatus::restricted &&
        status != kit::AuthorizationStatus::denied) {
      return;  // a status the platform may add later: leave it alone
    }
  }
  if (auto running = runningAppDelegate()) running->showLocationServicesAlert("Location services are not enabled");
}

void LocationManagerSingleton::locationManagerDidChangeAuthorization(kit::LocationManager& manager,
                                                                     kit::AuthorizationStatus status) {
  switch (status) {
    case kit::AuthorizationStatus::notDetermined:
      manager.setDelegate(weak_from_this());
      kit::console("Location Not Determind, Please Check--------------------->");
      manager.stopUpdatingLocation();
      return;
    case kit::AuthorizationStatus::restricted:
      kit::console("Location Restricted, Please Check--------------------->");
      return;
    case kit::AuthorizationStatus::denied:
      manager.startUpdatingLocation();
      kit::console("Location Denied, Please Check--------------------->");
      return;
    case kit::AuthorizationStatus::authorizedAlways:
      kit::console("Location Authorized, Successfull--------------------->");
      manager.startUpdatingLocation();
      return;
    case kit::AuthorizationStatus::authorizedWhenInUse:
      kit::console("Location When in use, Successfull--------------------->");
      manager.startUpdatingLocation();
      return;
  }
  // Reached only for a value that no case names, since each case returns.
  kit::console("Location Status Missing, Please Check--------------------->");
}

void LocationManagerSingleton::locationManagerDidUpdateLocations(kit::LocationManager&,
                                                                 const std::vector<kit::Location>& locations) {
  if (locations.empty()) return;
  // Only the last position of the batch is used; earlier ones in the same call are dropped.
  const kit::Location location = locations.back();
  // For example, with two updates in a row the first geocoding carries serial 1 and the second
  // serial 2. If the first answer arrives after the second update, positionsSeen_ is 2 and that
  // answer writes nothing.
  uint64_t serial = ++positionsSeen_;
  if (delegate) delegate->locationUpdated(location.coordinate);
  kit::Geocoder geocoder;
  geocoder.reverseGeocodeLocation(
      location, [weak = weak_from_this(), location, serial](const std::vector<kit::Placemark>& placemarks,
                                                            const std::optional<kit::GeocodeError>& error) {
        if (auto self = weak.lock()) self->handleReverseGeocode(location, serial, placemarks, error);
      });
}

void LocationManagerSingleton::handleReverseGeocode(const kit::Location& location, uint64_t serial,
                                                    const std::vector<kit::Placemark>& placemarks,
                                                    const std::optional<kit::GeocodeError>& error) {
  // An error is only logged; any placemarks that came with it are still used.
  if (error) kit::console("error in reverseGeocode");
  if (placemarks.empty()) return;
  const kit::Placemark& placemark = placemarks.front();
  kit::console(placemark.locality.value_or(""));
  kit::console(placemark.administrativeArea.value_or(""));
  kit::console(placemark.country.value_or(""));
  kit::console("Location Address------->" + placemark.description());
  std::string latitude = kit::decimalText(location.coordinate.latitude);
  std::string longitude = kit::decimalText(location.coordinate.longitude);
  kit::console("Location Lattitude and Longitude------->" + latitude + " ****** " + longitude);
  // Updates are stopped before the serial check, so any answer with a placemark stops them,
  // whether stale or not.
  locationManager().stopUpdatingLocation();
  if (serial != positionsSeen_) return;  // a newer position has been seen since this one
  appDelegate().Lat = latitude;
  appDelegate().Long = longitude;
}

void LocationManagerSingleton::locationManagerDidFailWithError(kit::LocationManager&, const kit::LocationError&) {
  // The check is deferred to the main queue rather than run inside the manager's callback; a
  // service dropped in the meantime does nothing.
  kit::MainQueue::main().async([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->checkLocationServices();
  });
}
