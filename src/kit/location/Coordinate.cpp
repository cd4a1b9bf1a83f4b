/*
 * Great-circle distance between two coordinates by the haversine formula.
 */
#include "kit/location/Coordinate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

double distanceInMeters(const Coordinate& a, const Coordinate& b) {
  constexpr double kEarthRadius = 6'371'008.8;
  constexpr double kRad = std::numbers::pi / 180.0;
  const double dLat = (b.latitude - a.latitude) * kRad;
  const double dLon = (b.longitude - a.longitude) * kRad;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(a.latitude * kRad) * std::cos(b.latitude * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can push sqrt(h) just past 1 for nearly opposite points, where asin would return NaN.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace kit
