#pragma once

// The route-map kit's reverse geocoder: the address at a map coordinate, as address lines.
// It asks the same GeocodingService as kit::Geocoder, so one fake answers both in tests.
// The completion runs once, on the main queue.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/location/Geocoder.h"

namespace kit {

struct MapAddress {
  Coordinate coordinate;
  std::optional<std::string> thoroughfare;
  std::optional<std::string> locality;
  std::optional<std::string> administrativeArea;
  std::optional<std::string> postalCode;
  std::optional<std::string> country;
  // The address as lines to show ("12 Via Roma, Torino, TO 10121, Italy"); empty when the
  // result has no address parts.
  std::vector<std::string> lines;

  static MapAddress fromPlacemark(const Placemark& placemark, Coordinate asked);
};

struct ReverseGeocodeResponse {
  std::vector<MapAddress> results;
  const MapAddress* firstResult() const { return results.empty() ? nullptr : &results.front(); }
};

class MapGeocoder {
 public:
  using Completion = std::function<void(const std::optional<ReverseGeocodeResponse>& response,
                                        const std::optional<GeocodeError>& error)>;
  // No response (and an error) when the service failed or found nothing.
  void reverseGeocodeCoordinate(Coordinate coordinate, Completion completion);

 private:
  Geocoder geocoder_;
};

}  // namespace kit
