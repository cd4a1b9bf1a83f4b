#pragma once

// The application's handle on the device position. Make one with LocationManager::make(); it
// reports to its delegate on the main queue:
//  - right after creation, once, with the current authorization status;
//  - whenever the authorization (or the device-wide location switch) changes;
//  - with new positions while it updates, monitors significant changes or has a one-shot
//    request open (only when the application is allowed to use the position);
//  - with a failure when it asks for positions that it may not have (access denied or
//    location services off), and when the position source fails.
// A manager that is destroyed (or replaced and so released) stops at once: nothing queued for
// it is delivered afterwards.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/location/Coordinate.h"

namespace kit {

class LocationManager;
class LocationProvider;

enum class AuthorizationStatus { notDetermined, restricted, denied, authorizedAlways, authorizedWhenInUse };

const char* toString(AuthorizationStatus status);
inline std::ostream& operator<<(std::ostream& os, AuthorizationStatus s) { return os << toString(s); }

inline constexpr double kLocationAccuracyBest = -1;  // desiredAccuracy: the best the source has
inline constexpr double kDistanceFilterNone = -1;    // distanceFilter: report every movement

struct LocationError {
  enum class Code { locationUnknown, denied, network };
  Code code = Code::locationUnknown;
  std::string description;

  static LocationError denied() { return {Code::denied, "Location access is denied"}; }
  static LocationError locationUnknown() { return {Code::locationUnknown, "The location is unknown"}; }
};

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void locationManagerDidChangeAuthorization(LocationManager&, AuthorizationStatus) {}
  virtual void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>&) {}
  virtual void locationManagerDidFailWithError(LocationManager&, const LocationError&) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
  struct Key {};

 public:
  // A new manager from the installed provider (LocationProvider::shared()).
  static std::shared_ptr<LocationManager> make();

  LocationManager(Key, std::weak_ptr<LocationProvider> provider);
  ~LocationManager();
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;

  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

  // Asks the user for permission when the status is not determined; the answer comes through
  // locationManagerDidChangeAuthorization.
  void requestAlwaysAuthorization();
  void requestWhenInUseAuthorization();

  double desiredAccuracy() const { return desiredAccuracy_; }
  void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
  // Positions closer than this (metres) to the last one reported are not reported.
  double distanceFilter() const { return distanceFilter_; }
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }

  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdatingLocation() const { return updating_; }
  void startMonitoringSignificantLocationChanges();
  void stopMonitoringSignificantLocationChanges();
  bool isMonitoringSignificantLocationChanges() const { return significant_; }
  // One position, once: the next position (or failure) ends the request.
  void requestLocation();
  bool hasLocationRequest() const { return oneShot_; }

  // True while the manager wants positions (updating, monitoring or a one-shot request).
  bool wantsPositions() const { return updating_ || significant_ || oneShot_; }

  // The last position the device knows, when the application may read it.
  std::optional<Location> location() const;

  static bool locationServicesEnabled();
  static AuthorizationStatus authorizationStatus();

 private:
  friend class LocationProvider;
  std::shared_ptr<LocationProvider> provider() const { return provider_.lock(); }
  void askForPositions();  // shared by the three ways of asking
  // Called by the provider on the main queue.
  void deliverAuthorization(AuthorizationStatus status);
  void deliverLocations(const std::vector<Location>& locations);
  void deliverFailure(const LocationError& error);

  std::weak_ptr<LocationProvider> provider_;
  std::weak_ptr<LocationManagerDelegate> delegate_;
  double desiredAccuracy_ = 100;
  double distanceFilter_ = kDistanceFilterNone;
  bool updating_ = false;
  bool significant_ = false;
  bool oneShot_ = false;
  std::optional<Coordinate> lastReported_;
};

}  // namespace kit
