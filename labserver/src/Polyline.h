#pragma once

// Google's encoded polyline format: each point as latitude and longitude deltas from the
// previous point, rounded to 1e-5 degrees, zig-zag encoded in 5-bit groups offset by 63.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace labserver {

struct LatLng {
  double lat = 0;
  double lng = 0;
};

std::string encodePolyline(const std::vector<LatLng>& points);

// Nothing when the text is not a well-formed encoding (a value cut short or too long, a
// character out of range, a latitude without its longitude) or leaves the globe (a latitude
// past 90 degrees, a longitude past 180).
std::optional<std::vector<LatLng>> decodePolyline(std::string_view encoded);

}  // namespace labserver
