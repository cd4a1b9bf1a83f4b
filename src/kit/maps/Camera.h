#pragma once

// What a route map looks at: the camera (target, zoom, bearing, viewing angle), the bounds of
// a set of coordinates, and camera updates that a map applies at once or animated.
//
// Zoom follows the web map convention: at zoom z the whole world is 256 * 2^z points wide in a
// Web Mercator projection.

#include <optional>
#include <ostream>
#include <variant>

#include "kit/foundation/Geometry.h"
#include "kit/location/Coordinate.h"

namespace kit {

struct CameraPosition {
  Coordinate target;
  double zoom = 0;
  double bearing = 0;       // degrees clockwise from north
  double viewingAngle = 0;  // degrees from looking straight down

  static CameraPosition make(Coordinate target, double zoom, double bearing = 0, double viewingAngle = 0) {
    return {target, zoom, bearing, viewingAngle};
  }
  friend bool operator==(const CameraPosition&, const CameraPosition&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const CameraPosition& c) {
  return os << "{" << c.target << " zoom " << c.zoom << " bearing " << c.bearing << " angle " << c.viewingAngle << "}";
}

// A latitude/longitude rectangle. A default-made bounds is empty (invalid) until it includes a
// coordinate. Bounds may cross the 180th meridian: including a coordinate grows them on the
// side that adds the less longitude.
class CoordinateBounds {
 public:
  CoordinateBounds() = default;
  CoordinateBounds(Coordinate a, Coordinate b);

  // A new bounds that also holds `c`.
  CoordinateBounds includingCoordinate(Coordinate c) const;
  bool isValid() const { return valid_; }
  bool contains(Coordinate c) const;
  Coordinate northEast() const { return {north_, east_}; }
  Coordinate southWest() const { return {south_, west_}; }
  // Degrees of longitude covered, 0..360.
  double longitudeSpan() const;

  friend bool operator==(const CoordinateBounds&, const CoordinateBounds&) = default;

 private:
  bool valid_ = false;
  double north_ = 0;
  double south_ = 0;
  double east_ = 0;
  double west_ = 0;
};

class MapView;

// A change of camera, worked out against a map's size and zoom range when applied.
class CameraUpdate {
 public:
  static CameraUpdate setCamera(CameraPosition camera) { return CameraUpdate(camera); }
  static CameraUpdate setTarget(Coordinate target) { return CameraUpdate(Target{target, std::nullopt}); }
  static CameraUpdate setTarget(Coordinate target, double zoom) { return CameraUpdate(Target{target, zoom}); }
  static CameraUpdate zoomTo(double zoom) { return CameraUpdate(Zoom{zoom}); }
  // Shows the whole bounds with `padding` points free on every side.
  static CameraUpdate fit(const CoordinateBounds& bounds, double padding = 64) {
    return fit(bounds, EdgeInsets{padding, padding, padding, padding});
  }
  static CameraUpdate fit(const CoordinateBounds& bounds, EdgeInsets insets) {
    return CameraUpdate(Fit{bounds, insets});
  }

  // The camera this update gives on `map`, before clamping to its zoom range.
  CameraPosition cameraFor(const MapView& map) const;

 private:
  struct Target {
    Coordinate target;
    std::optional<double> zoom;
  };
  struct Zoom {
    double zoom;
  };
  struct Fit {
    CoordinateBounds bounds;
    EdgeInsets insets;
  };
  using Change = std::variant<CameraPosition, Target, Zoom, Fit>;
  explicit CameraUpdate(Change change) : change_(std::move(change)) {}
  Change change_;
};

// The camera that shows `bounds` inside a view of `size` with `insets` kept free, bearing and
// viewing angle 0; zoom as large as fits (unclamped, infinite for a single point). When the
// insets leave no room the camera centres the bounds and keeps `currentZoom`. Invalid bounds
// give nullopt.
std::optional<CameraPosition> cameraForBounds(const CoordinateBounds& bounds, Size size, EdgeInsets insets,
                                              double currentZoom);

}  // namespace kit
