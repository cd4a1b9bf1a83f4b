/*
 * Creates every LocationManager, keeps them in a weak list and turns what the source reports into
 * deliveries posted per manager on the main queue. Each delivery holds its manager weakly and, for
 * positions and failures, checks again when it runs that the manager still wants them. State
 * changes compare the status managers see before and after, so a change hidden by services being
 * off reaches no one. demandChanged follows every effective change and every manager request, so a
 * subclass can start or stop its source.
 */
#include "kit/location/LocationProvider.h"

#include <algorithm>

#include "kit/foundation/MainQueue.h"

namespace kit {
namespace {

// Allocated on the heap and never freed, so the slot outlives static destruction. Its factory
// makes the default provider on first use.
ServiceSlot<LocationProvider>& slot() {
  static auto* s = new ServiceSlot<LocationProvider>([]() -> std::shared_ptr<LocationProvider> {
    return std::make_shared<LocationProvider>();
  });  // lives for the process
  return *s;
}

bool isAuthorized(AuthorizationStatus s) {
  return s == AuthorizationStatus::authorizedAlways || s == AuthorizationStatus::authorizedWhenInUse;
}

}  // namespace

LocationProvider& LocationProvider::shared() { return slot().current(); }
std::shared_ptr<LocationProvider> LocationProvider::sharedPtr() { return slot().shared(); }

ServiceInstall LocationProvider::install(std::shared_ptr<LocationProvider> provider) {
  return slot().install(std::move(provider));
}

std::shared_ptr<LocationManager> LocationProvider::makeManager() {
  auto manager = std::make_shared<LocationManager>(LocationManager::Key{}, weak_from_this());
  // Dropping expired entries here keeps the list from filling with managers that are gone.
  std::erase_if(managers_, [](const auto& m) { return m.expired(); });
  managers_.push_back(manager);
  // The first report reads the status when it runs, after the creator has set its delegate.
  std::weak_ptr<LocationProvider> self = weak_from_this();
  // The closure holds the provider weakly, so a provider released before the queue runs sends
  // nothing.
  post(manager, [self](LocationManager& m) {
    if (auto provider = self.lock()) m.deliverAuthorization(provider->authorizationStatus());
  });
  return manager;
}

AuthorizationStatus LocationProvider::authorizationStatus() const {
  // Services being off hide the stored status. With status_ authorizedWhenInUse and services off,
  // managers see denied.
  return servicesEnabled_ ? status_ : AuthorizationStatus::denied;
}

bool LocationProvider::positionsAllowed() const { return isAuthorized(authorizationStatus()); }

std::optional<Location> LocationProvider::lastKnownLocation() const {
  // lastKnown_ is kept while positions are disallowed and shows again once they are allowed.
  if (!positionsAllowed()) return std::nullopt;
  return lastKnown_;
}

std::vector<std::shared_ptr<LocationManager>> LocationProvider::managers() const {
  std::vector<std::shared_ptr<LocationManager>> live;
  for (const auto& weak : managers_) {
    if (auto m = weak.lock()) live.push_back(std::move(m));
  }
  return live;
}

bool LocationProvider::hasDemand() const {
  return std::ranges::any_of(managers(), [](const auto& m) { return m->wantsPositions(); });
}

void LocationProvider::setServicesEnabled(bool enabled) {
  // Only the seen status decides the broadcast. Switching services off while status_ is already
  // denied broadcasts nothing, but managers wanting positions still get the failure.
  if (servicesEnabled_ == enabled) return;
  const AuthorizationStatus before = authorizationStatus();
  servicesEnabled_ = enabled;
  if (authorizationStatus() != before) broadcastAuthorization();
  if (!enabled) failManagersThatWantPositions(LocationError::denied());
  demandChanged();
}

void LocationProvider::setAuthorizationStatus(AuthorizationStatus status) {
  if (status_ == status) return;
  const AuthorizationStatus before = authorizationStatus();
  status_ = status;
  if (authorizationStatus() == before) return;  // services are off: managers still see denied
  broadcastAuthorization();
  // Only denied and restricted fail the waiting managers. A change to notDetermined is only
  // broadcast.
  if (status == AuthorizationStatus::denied || status == AuthorizationStatus::restricted) {
    failManagersThatWantPositions(LocationError::denied());
  }
  demandChanged();
}

void LocationProvider::broadcastAuthorization() {
  const AuthorizationStatus status = authorizationStatus();
  for (const auto& m : managers()) {
    post(m, [status](LocationManager& manager) { manager.deliverAuthorization(status); });
  }
}

void LocationProvider::failManagersThatWantPositions(const LocationError& error) {
  for (const auto& m : managers()) {
    // This check saves a post. The check inside the closure drops the failure if the manager
    // stopped wanting positions before the queue ran.
    if (!m->wantsPositions()) continue;
    post(m, [error](LocationManager& manager) {
      if (manager.wantsPositions()) manager.deliverFailure(error);
    });
  }
}

void LocationProvider::deliverLocations(const std::vector<Location>& locations) {
  // An empty batch, or positions not allowed, leaves lastKnown_ unchanged and delivers nothing.
  if (locations.empty() || !positionsAllowed()) return;
  // Batches are oldest first, so the last element is the newest position.
  lastKnown_ = locations.back();
  for (const auto& m : managers()) {
    if (!m->wantsPositions()) continue;
    post(m, [locations](LocationManager& manager) {
      if (manager.wantsPositions()) manager.deliverLocations(locations);
    });
  }
}

void LocationProvider::deliverFailure(const LocationError& error) { failManagersThatWantPositions(error); }

void LocationProvider::managerRequestedAuthorization(AuthorizationRequest kind) {
  // This tests the stored status, not the seen one. A request made while services are off still
  // reaches authorizationRequested if nothing has been decided.
  if (status_ == AuthorizationStatus::notDetermined) authorizationRequested(kind);
}

void LocationProvider::managerAskedForPositions(LocationManager& manager) {
  const AuthorizationStatus status = authorizationStatus();
  // The failure is posted rather than delivered at once, so it arrives on a later turn.
  // demandChanged runs in either case.
  if (status == AuthorizationStatus::denied || status == AuthorizationStatus::restricted) {
    post(manager.shared_from_this(), [](LocationManager& m) {
      if (m.wantsPositions()) m.deliverFailure(LocationError::denied());
    });
  }
  demandChanged();
}

void LocationProvider::post(const std::shared_ptr<LocationManager>& manager,
                            std::function<void(LocationManager&)> deliver) {
  // Only a weak reference is queued, so pending deliveries don't keep a manager alive. A manager
  // destroyed in the meantime gets nothing.
  std::weak_ptr<LocationManager> weak = manager;
  MainQueue::main().async([weak, deliver = std::move(deliver)] {
    if (auto m = weak.lock()) deliver(*m);
  });
}

}  // namespace kit
