/*
 * Turns the application's wishes (continuous updates, significant-change monitoring, a one-shot
 * request) into flags and tells its provider, held weakly, when it starts asking or when its
 * demand drops. The provider calls the deliver methods, which filter positions and pass them to a
 * delegate that is also held weakly. Each provider or delegate call is skipped when that object is
 * gone. The static queries ask the shared provider, not the manager's own.
 */
#include "kit/location/LocationManager.h"

#include "kit/location/LocationProvider.h"

namespace kit {

const char* toString(AuthorizationStatus status) {
  switch (status) {
    case AuthorizationStatus::notDetermined: return "notDetermined";
    case AuthorizationStatus::restricted: return "restricted";
    case AuthorizationStatus::denied: return "denied";
    case AuthorizationStatus::authorizedAlways: return "authorizedAlways";
    case AuthorizationStatus::authorizedWhenInUse: return "authorizedWhenInUse";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown";
}

std::shared_ptr<LocationManager> LocationManager::make() { return LocationProvider::shared().makeManager(); }

LocationManager::LocationManager(Key, std::weak_ptr<LocationProvider> provider) : provider_(std::move(provider)) {}

LocationManager::~LocationManager() {
  // The provider holds managers weakly, so this one has already left its list; a real
  // source may stop reading now.
  if (wantsPositions()) {
    if (auto p = provider()) p->managerDemandChanged();
  }
}

void LocationManager::requestAlwaysAuthorization() {
  if (auto p = provider()) p->managerRequestedAuthorization(AuthorizationRequest::always);
}

void LocationManager::requestWhenInUseAuthorization() {
  if (auto p = provider()) p->managerRequestedAuthorization(AuthorizationRequest::whenInUse);
}

void LocationManager::askForPositions() {
  if (auto p = provider()) p->managerAskedForPositions(*this);
}

// The flag is set before asking, so the manager already wants positions when the provider hears
// from it.
void LocationManager::startUpdatingLocation() {
  updating_ = true;
  askForPositions();
}

void LocationManager::stopUpdatingLocation() {
  // Stopping what was never started makes no provider call.
  if (!updating_) return;
  updating_ = false;
  if (auto p = provider()) p->managerDemandChanged();
}

void LocationManager::startMonitoringSignificantLocationChanges() {
  significant_ = true;
  askForPositions();
}

void LocationManager::stopMonitoringSignificantLocationChanges() {
  if (!significant_) return;
  significant_ = false;
  if (auto p = provider()) p->managerDemandChanged();
}

void LocationManager::requestLocation() {
  oneShot_ = true;
  askForPositions();
}

std::optional<Location> LocationManager::location() const {
  auto p = provider();
  return p ? p->lastKnownLocation() : std::nullopt;
}

bool LocationManager::locationServicesEnabled() { return LocationProvider::shared().servicesEnabled(); }

AuthorizationStatus LocationManager::authorizationStatus() { return LocationProvider::shared().authorizationStatus(); }

void LocationManager::deliverAuthorization(AuthorizationStatus status) {
  if (auto d = delegate()) d->locationManagerDidChangeAuthorization(*this, status);
}

// While updating or monitoring, a position closer than distanceFilter_ to the last reported
// coordinate is dropped: with a filter of 50, a position 30 m away is skipped, and one 80 m away
// is reported and becomes the new reference. A filter of 0 or kDistanceFilterNone reports every
// position.
void LocationManager::deliverLocations(const std::vector<Location>& locations) {
  std::vector<Location> reported;
  if (updating_ || significant_) {
    for (const auto& l : locations) {
      if (distanceFilter_ > 0 && lastReported_ && distanceInMeters(*lastReported_, l.coordinate) < distanceFilter_) {
        continue;
      }
      reported.push_back(l);
      lastReported_ = l.coordinate;
    }
  } else {
    // Relies on the provider passing a non-empty list.
    reported.push_back(locations.back());  // a one-shot request gets the newest position only
    lastReported_ = locations.back().coordinate;
  }
  // Any delivery ends a one-shot request, even when filtering left nothing to report. Demand drops
  // only when nothing else keeps the manager asking, and the provider hears of it before the
  // delegate runs, so a delegate that asks again starts a new request.
  const bool endsRequest = oneShot_;
  oneShot_ = false;
  if (endsRequest && !updating_ && !significant_) {
    if (auto p = provider()) p->managerDemandChanged();
  }
  if (reported.empty()) return;
  if (auto d = delegate()) d->locationManagerDidUpdateLocations(*this, reported);
}

// A failure ends only a one-shot request; updating and monitoring stay on and no demand change is
// reported.
void LocationManager::deliverFailure(const LocationError& error) {
  oneShot_ = false;
  if (auto d = delegate()) d->locationManagerDidFailWithError(*this, error);
}

}  // namespace kit
