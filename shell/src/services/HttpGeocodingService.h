#pragma once

// Geocoding over HTTP against a service that answers like the map service's geocoding API
// (the stand-in laboratory server's /geocode/json, or any compatible one named in the
// settings): GET <url>?latlng=LAT,LNG or ?address=TEXT, plus &key=KEY when a key is set. The
// reply's results become placemarks; "ZERO_RESULTS" is a no-result error. The key never
// reaches the console.

#include <memory>
#include <string>
#include <vector>

#include "kit/location/Geocoder.h"
#include "kit/net/URLSession.h"

namespace shell {

// The placemarks of a geocoding reply body; `error` set when it is not a usable reply.
std::vector<kit::Placemark> placemarksFromReply(const std::string& body, std::optional<kit::GeocodeError>& error);

class HttpGeocodingService : public kit::GeocodingService {
 public:
  // The longest reply taken. A reply is a few kilobytes (a dozen results with every address
  // part about 30 KB); past this it is refused while it streams, a network error.
  static constexpr int64_t kMaxReplyBytes = 1024 * 1024;

  HttpGeocodingService(std::string url, std::string key, std::shared_ptr<kit::URLSession> session = nullptr);

  void reverseGeocode(const kit::Location& location, kit::GeocodeCompletion completion) override;
  void geocodeAddress(const std::string& address, kit::GeocodeCompletion completion) override;

 private:
  void get(const std::string& query, kit::GeocodeCompletion completion);

  std::string url_;
  std::string key_;
  std::shared_ptr<kit::URLSession> session_;
};

}  // namespace shell
