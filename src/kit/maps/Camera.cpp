/*
 * Holds the geometry behind camera updates: longitude wrapping, Web Mercator conversion, bounds
 * that can cross the antimeridian, and the fit that turns bounds, view size and insets into a
 * camera. CameraUpdate::cameraFor starts from the map's current camera and replaces only the parts
 * its variant names.
 */
#include "kit/maps/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "kit/maps/MapView.h"

namespace kit {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTileSize = 256;

double wrapLongitude(double lng) {
  // Folds any longitude into [-180, 180). For 190, fmod(370, 360) = 10 gives -170. For -190, fmod
  // gives -10, which is shifted to 350 and gives 170.
  double w = std::fmod(lng + 180.0, 360.0);
  if (w < 0) w += 360.0;
  return w - 180.0;
}

// Web Mercator, world in [0, 1] on both axes, y growing southwards.
double mercatorX(double lng) { return (lng + 180.0) / 360.0; }
double mercatorY(double lat) {
  // Clamped to the latitude where the square Mercator world ends, which keeps the log finite near
  // the poles.
  const double clamped = std::clamp(lat, -85.05112878, 85.05112878);
  const double s = std::sin(clamped * kPi / 180.0);
  return 0.5 - std::log((1 + s) / (1 - s)) / (4 * kPi);
}
double latitudeOf(double y) { return std::atan(std::sinh(kPi * (1 - 2 * y))) * 180.0 / kPi; }

}  // namespace

CoordinateBounds::CoordinateBounds(Coordinate a, Coordinate b) {
  *this = CoordinateBounds().includingCoordinate(a).includingCoordinate(b);
}

double CoordinateBounds::longitudeSpan() const {
  if (!valid_) return 0;
  double span = east_ - west_;
  if (span < 0) span += 360.0;
  return span;
}

bool CoordinateBounds::contains(Coordinate c) const {
  if (!valid_ || c.latitude < south_ || c.latitude > north_) return false;
  const double lng = wrapLongitude(c.longitude);
  return west_ <= east_ ? (lng >= west_ && lng <= east_) : (lng >= west_ || lng <= east_);
}

CoordinateBounds CoordinateBounds::includingCoordinate(Coordinate c) const {
  CoordinateBounds b = *this;
  const double lng = wrapLongitude(c.longitude);
  if (!valid_) {
    b.valid_ = true;
    b.north_ = b.south_ = c.latitude;
    b.east_ = b.west_ = lng;
    return b;
  }
  b.north_ = std::max(north_, c.latitude);
  b.south_ = std::min(south_, c.latitude);
  // Only longitude matters for this test, so the old southern edge stands in for the latitude.
  if (!contains(Coordinate{south_, lng})) {
    // Grow eastwards or westwards, whichever covers less new longitude.
    double east = lng - east_;
    if (east < 0) east += 360.0;
    double west = west_ - lng;
    if (west < 0) west += 360.0;
    // Take west 170 and east 175, then add -175. Growing east costs 10 and growing west costs 345,
    // so east becomes -175 and the bounds now cross the 180th meridian with a span of 15.
    if (east <= west) {
      b.east_ = lng;
    } else {
      b.west_ = lng;
    }
  }
  return b;
}

std::optional<CameraPosition> cameraForBounds(const CoordinateBounds& bounds, Size size, EdgeInsets insets,
                                              double currentZoom) {
  if (!bounds.isValid()) return std::nullopt;
  const double west = mercatorX(bounds.southWest().longitude);
  const double spanX = bounds.longitudeSpan() / 360.0;
  const double top = mercatorY(bounds.northEast().latitude);
  const double bottom = mercatorY(bounds.southWest().latitude);
  const double spanY = bottom - top;
  double cx = west + spanX / 2;
  const double cy = top + spanY / 2;

  const double width = size.width - insets.left - insets.right;
  const double height = size.height - insets.top - insets.bottom;
  double zoom = currentZoom;
  if (width > 0 && height > 0) {
    // A zero span allows unlimited zoom on that axis, and the smaller zoom fits both axes. A
    // quarter-world span with 512 points free gives log2(512 / 64) = 3.
    const double zx = spanX > 0 ? std::log2(width / (spanX * kTileSize)) : std::numeric_limits<double>::infinity();
    const double zy = spanY > 0 ? std::log2(height / (spanY * kTileSize)) : std::numeric_limits<double>::infinity();
    zoom = std::min(zx, zy);
  }
  // Uneven insets move the free area off the view's centre; the camera follows it.
  double ty = cy;
  if (std::isfinite(zoom)) {
    const double worldPoints = kTileSize * std::exp2(zoom);
    // Moves the centre by half the difference between opposite insets, converted to world units at
    // this zoom.
    cx -= (insets.left - insets.right) / 2 / worldPoints;
    ty -= (insets.top - insets.bottom) / 2 / worldPoints;
  }
  // A box crossing the antimeridian can put its centre past 1, and this brings it back into the
  // world.
  if (cx >= 1) cx -= 1;
  return CameraPosition{Coordinate{latitudeOf(ty), wrapLongitude(cx * 360.0 - 180.0)}, zoom, 0, 0};
}

CameraPosition CameraUpdate::cameraFor(const MapView& map) const {
  const CameraPosition current = map.camera();
  if (auto* camera = std::get_if<CameraPosition>(&change_)) return *camera;
  if (auto* target = std::get_if<Target>(&change_)) {
    CameraPosition c = current;
    c.target = target->target;
    if (target->zoom) c.zoom = *target->zoom;
    return c;
  }
  if (auto* zoom = std::get_if<Zoom>(&change_)) {
    CameraPosition c = current;
    c.zoom = zoom->zoom;
    return c;
  }
  const auto& fit = std::get<Fit>(change_);
  // Invalid bounds leave the current camera unchanged.
  return cameraForBounds(fit.bounds, map.bounds().size, fit.insets, current.zoom).value_or(current);
}

}  // namespace kit
