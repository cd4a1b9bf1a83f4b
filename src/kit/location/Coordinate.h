#pragma once

// A position on the Earth (WGS 84 degrees) and a dated position as a position source reports it.

#include <optional>
#include <ostream>

namespace kit {

struct Coordinate {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

// Metres along the Earth's surface between two coordinates (haversine on a sphere of the
// mean Earth radius; good to a few metres over a city, which is what filtering needs).
double distanceInMeters(const Coordinate& a, const Coordinate& b);

struct Location {
  Coordinate coordinate;
  double timestamp = 0;           // seconds since the Unix epoch, on kit::Clock
  double horizontalAccuracy = 5;  // metres; negative: invalid
  friend bool operator==(const Location&, const Location&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Coordinate& c) {
  return os << "<" << c.latitude << "," << c.longitude << ">";
}
inline std::ostream& operator<<(std::ostream& os, const Location& l) { return os << l.coordinate; }

}  // namespace kit
