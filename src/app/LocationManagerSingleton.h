#pragma once

// The shared position service: the one owner of a position manager that fills the application
// delegate's `Lat` and `Long`, which the status requests of the other screens send. Created at
// launch (asking for always-on authorisation and starting updates), it runs until the first
// reverse geocoding of a position yields a placemark, then stops updating; it starts again when
// the authorisation changes to denied, always or when in use, or when a failure finds the
// application authorised. Everything runs on the main thread.
//
// Geocodings may overlap (each update starts one) and finish in any order. A geocoding writes
// `Lat`/`Long` only when its position is still the newest the service has seen, so a late
// answer for an older position never overwrites a newer one.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kit/location/Geocoder.h"
#include "kit/location/LocationManager.h"

// Receives every position update; the application delegate is the one implementation.
class PrLocation {
 public:
  virtual ~PrLocation() = default;
  virtual void locationUpdated(kit::Coordinate coordinate) = 0;
};

class LocationManagerSingleton : public kit::LocationManagerDelegate,
                                 public std::enable_shared_from_this<LocationManagerSingleton> {
 public:
  // The single instance, created on first use.
  static LocationManagerSingleton& shared();

  // The position manager, created on first access with the service as its delegate.
  kit::LocationManager& locationManager();

  // Held strongly, as the platform's property is.
  std::shared_ptr<PrLocation> delegate;

  // Starts position updates (callers always pass true) and prints the last known position.
  void startUpdating(bool start);
  // Starts updates when the application is authorised; shows the location-services alert
  // when location services are off or the authorisation is not determined, restricted or denied.
  void checkLocationServices();

  void locationManagerDidChangeAuthorization(kit::LocationManager&, kit::AuthorizationStatus status) override;
  void locationManagerDidUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>& locations) override;
  void locationManagerDidFailWithError(kit::LocationManager&, const kit::LocationError& error) override;

  // The completion of the reverse geocoding started for `location`, the `serial`-th position seen.
  void handleReverseGeocode(const kit::Location& location, uint64_t serial,
                            const std::vector<kit::Placemark>& placemarks,
                            const std::optional<kit::GeocodeError>& error);

  LocationManagerSingleton();

 private:
  void printLastKnownLocation();

  std::shared_ptr<kit::LocationManager> manager_;
  uint64_t positionsSeen_ = 0;  // serial of the newest position seen
};
