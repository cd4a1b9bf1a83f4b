#pragma once

// Turning positions into addresses and back. A Geocoder is cheap: make one per request, as
// the application does; a request outlives its Geocoder and its completion always runs once,
// on the main queue. The work is done by the installed GeocodingService (the shell's online
// service, or a FakeGeocodingService in tests).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/ServiceSlot.h"
#include "kit/location/Placemark.h"

namespace kit {

struct GeocodeError {
  enum class Code { network, noResult, cancelled, unavailable };
  Code code = Code::network;
  std::string description;
  friend bool operator==(const GeocodeError&, const GeocodeError&) = default;
};

using GeocodeCompletion =
    std::function<void(const std::vector<Placemark>& placemarks, const std::optional<GeocodeError>& error)>;

// The service behind every Geocoder. An implementation calls each completion exactly once,
// from any thread.
class GeocodingService {
 public:
  virtual ~GeocodingService() = default;
  static GeocodingService& shared();
  // Until the guard goes; nullptr restores the default, which answers every request with an
  // "unavailable" error.
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<GeocodingService> service);

  virtual void reverseGeocode(const Location& location, GeocodeCompletion completion) = 0;
  virtual void geocodeAddress(const std::string& address, GeocodeCompletion completion) = 0;
};

class Geocoder {
 public:
  Geocoder() = default;
  Geocoder(const Geocoder&) = delete;
  Geocoder& operator=(const Geocoder&) = delete;

  void reverseGeocodeLocation(const Location& location, GeocodeCompletion completion);
  void geocodeAddressString(const std::string& address, GeocodeCompletion completion);
  // True while a request of this geocoder waits for its answer.
  bool isGeocoding() const;
  // Ends the waiting requests of this geocoder: each completion runs with a "cancelled" error
  // and the service's later answer is dropped.
  void cancelGeocode();

 private:
  struct Request;
  GeocodeCompletion track(GeocodeCompletion completion);
  std::vector<std::shared_ptr<Request>> requests_;
};

}  // namespace kit
