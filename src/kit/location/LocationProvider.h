#pragma once

// Where positions come from. The provider makes every LocationManager, keeps a weak list of
// them and delivers to them, on the main queue, what its source reports: the device-wide
// location switch, the application's authorization, positions and failures.
//
// The desktop shell installs a subclass fed by its position source (a fixed position, a
// replayed track, gpsd); tests install a FakeLocationProvider and script it. Until something
// is installed, a provider with location services on, authorization not determined and no
// positions is in force. Every method runs on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kit/foundation/ServiceSlot.h"
#include "kit/location/LocationManager.h"

namespace kit {

enum class AuthorizationRequest { always, whenInUse };

class LocationProvider : public std::enable_shared_from_this<LocationProvider> {
 public:
  LocationProvider() = default;
  virtual ~LocationProvider() = default;
  LocationProvider(const LocationProvider&) = delete;
  LocationProvider& operator=(const LocationProvider&) = delete;

  static LocationProvider& shared();
  static std::shared_ptr<LocationProvider> sharedPtr();
  // Replaces the provider until the guard goes (managers of the old one stay with it); nullptr
  // restores the default.
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<LocationProvider> provider);

  // A new manager; it gets its first authorization report on a later turn of the main queue.
  std::shared_ptr<LocationManager> makeManager();

  bool servicesEnabled() const { return servicesEnabled_; }
  // The application's status as managers see it: denied while location services are off.
  AuthorizationStatus authorizationStatus() const;
  // True when positions may be delivered: services on and an authorized status.
  bool positionsAllowed() const;
  // The last position of the source, when positions are allowed.
  std::optional<Location> lastKnownLocation() const;
  // The managers still alive, oldest first.
  std::vector<std::shared_ptr<LocationManager>> managers() const;

  // The source side: the shell's adapter and test fakes report through these.
  void setServicesEnabled(bool enabled);
  void setAuthorizationStatus(AuthorizationStatus status);
  // Positions, oldest first, to every manager that wants positions (when allowed).
  void deliverLocations(const std::vector<Location>& locations);
  // A failure of the source, to every manager that wants positions.
  void deliverFailure(const LocationError& error);
  // Sets what location() reports without delivering anything.
  void setLastKnownLocation(std::optional<Location> location) { lastKnown_ = std::move(location); }

 protected:
  // A manager asked the user for permission while the status was not determined.
  virtual void authorizationRequested(AuthorizationRequest) {}
  // Some manager started or stopped wanting positions; a real source starts or stops reading.
  virtual void demandChanged() {}
  // True while at least one live manager wants positions.
  bool hasDemand() const;

 private:
  friend class LocationManager;
  void managerRequestedAuthorization(AuthorizationRequest kind);
  void managerAskedForPositions(LocationManager& manager);
  void managerDemandChanged() { demandChanged(); }
  // Runs `deliver` on a later turn of the main queue, if the manager is still alive then.
  static void post(const std::shared_ptr<LocationManager>& manager, std::function<void(LocationManager&)> deliver);
  void broadcastAuthorization();
  void failManagersThatWantPositions(const LocationError& error);

  bool servicesEnabled_ = true;
  AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
  std::optional<Location> lastKnown_;
  std::vector<std::weak_ptr<LocationManager>> managers_;
};

}  // namespace kit
