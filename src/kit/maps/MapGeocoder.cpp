/*
 * Turns geocoding placemarks into map addresses. It wraps kit::Geocoder's reverse lookup so that
 * the completion gets either a response of addresses or an error, never both.
 */
#include "kit/maps/MapGeocoder.h"

namespace kit {

MapAddress MapAddress::fromPlacemark(const Placemark& placemark, Coordinate asked) {
  MapAddress a;
  // A placemark without a location keeps the coordinate that was asked about.
  a.coordinate = placemark.location ? placemark.location->coordinate : asked;
  a.thoroughfare = placemark.thoroughfare;
  if (placemark.subThoroughfare && placemark.thoroughfare) {
    a.thoroughfare = *placemark.subThoroughfare + " " + *placemark.thoroughfare;
  }
  a.locality = placemark.locality;
  a.administrativeArea = placemark.administrativeArea;
  a.postalCode = placemark.postalCode;
  a.country = placemark.country;
  std::string line;
  auto add = [&line](const std::optional<std::string>& part) {
    if (part && !part->empty()) line += (line.empty() ? "" : ", ") + *part;
  };
  add(a.thoroughfare);
  add(a.locality);
  // State and postal code share one part, as in "TO 10121". When only one is present, it stands
  // alone.
  if (a.administrativeArea && a.postalCode) {
    add(*a.administrativeArea + " " + *a.postalCode);
  } else {
    add(a.administrativeArea);
    add(a.postalCode);
  }
  add(a.country);
  if (!line.empty()) a.lines.push_back(line);
  return a;
}

void MapGeocoder::reverseGeocodeCoordinate(Coordinate coordinate, Completion completion) {
  geocoder_.reverseGeocodeLocation(Location{coordinate, 0, -1}, [coordinate, completion = std::move(completion)](
                                                                    const std::vector<Placemark>& placemarks,
                                                                    const std::optional<GeocodeError>& error) {
    if (!completion) return;
    if (error || placemarks.empty()) {
      // An empty result without an error still reports an error, with the noResult code.
      completion(std::nullopt, error ? error : GeocodeError{GeocodeError::Code::noResult, "No address found"});
      return;
    }
    ReverseGeocodeResponse response;
    // Each placemark gives one address, in the service's order.
    for (const auto& p : placemarks) response.results.push_back(MapAddress::fromPlacemark(p, coordinate));
    completion(response, std::nullopt);
  });
}

}  // namespace kit
