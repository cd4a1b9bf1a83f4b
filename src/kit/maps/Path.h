#pragma once

// An ordered list of coordinates, the shape of a route line. Paths travel as text in the
// encoded polyline format of the directions service: each point is the latitude and longitude
// difference from the point before (the first from 0,0) in units of 1e-5 degrees, every
// number written as 5-bit groups in printable ASCII.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/location/Coordinate.h"

namespace kit {

class Path {
 public:
  Path() = default;
  explicit Path(std::vector<Coordinate> coordinates) : coordinates_(std::move(coordinates)) {}

  // The path of an encoded polyline; nullopt when the text is not one: a character outside
  // '?'..'~', a number cut short or wider than the format's 32 bits, a latitude without its
  // longitude, or a point off the globe (latitude beyond ±90, longitude beyond ±180). "" is the
  // empty path.
  static std::optional<Path> fromEncodedPath(std::string_view encoded);
  // The encoded polyline of this path, coordinates rounded to 1e-5 degrees; nullopt when a
  // coordinate is not a number or off the globe, which the format cannot carry.
  std::optional<std::string> encodedPath() const;

  void add(Coordinate c) { coordinates_.push_back(c); }
  size_t count() const { return coordinates_.size(); }
  const Coordinate& coordinateAt(size_t index) const { return coordinates_.at(index); }
  const std::vector<Coordinate>& coordinates() const { return coordinates_; }
  bool empty() const { return coordinates_.empty(); }

  friend bool operator==(const Path&, const Path&) = default;

 private:
  std::vector<Coordinate> coordinates_;
};

}  // namespace kit
