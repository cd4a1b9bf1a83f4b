/*
 * Overlays join and leave a map through Overlay::setMap, which calls the map's private attach and
 * detach. The map holds each overlay strongly in markers_ or polylines_, while the overlay holds
 * only a weak map_. Every camera change goes through changeCamera, which clamps the position,
 * announces mapViewWillMove and queues a rest callback. That callback is tagged with
 * moveGeneration_, so only the latest move reports idle. Taps ask the delegate first and fall back
 * to selecting or centring.
 */
#include "kit/maps/MapView.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/MainQueue.h"
#include "kit/location/LocationProvider.h"

namespace kit {

void Overlay::setMap(const std::shared_ptr<MapView>& map) {
  auto self = weak_from_this().lock();  // keeps this alive while the old map lets go of it
  if (!self) return;                    // not held by a shared_ptr: no map can hold it
  auto current = map_.lock();
  // Setting the same map again, or nullptr when already off every map, does nothing, so an overlay
  // is never listed twice.
  if (current == map) return;
  // The old map lets go first, then map_ changes, then the new map takes hold.
  if (current) current->detach(*this);
  map_ = map;
  if (map) map->attach(self);
}

MapView::MapView() = default;
MapView::MapView(Rect frame) : View(frame) {}

void MapView::attach(const std::shared_ptr<Overlay>& overlay) {
  // Sorting is by dynamic type: an overlay that is neither a Marker nor a Polyline lands in
  // neither list.
  if (auto marker = std::dynamic_pointer_cast<Marker>(overlay)) {
    markers_.push_back(std::move(marker));
  } else if (auto line = std::dynamic_pointer_cast<Polyline>(overlay)) {
    polylines_.push_back(std::move(line));
  }
}

void MapView::detach(const Overlay& overlay) {
  // Clearing the selection first keeps selectedMarker_ from pointing at a marker that is no longer
  // on the map.
  if (selectedMarker_.get() == &overlay) setSelectedMarker(nullptr);
  std::erase_if(markers_, [&](const auto& m) { return m.get() == &overlay; });
  std::erase_if(polylines_, [&](const auto& p) { return p.get() == &overlay; });
}

void MapView::clear() {
  setSelectedMarker(nullptr);
  // These are copies because each setMap(nullptr) calls detach, which erases from markers_ and
  // polylines_ while the loop runs.
  auto markers = markers_;
  auto polylines = polylines_;
  for (const auto& m : markers) m->setMap(nullptr);
  for (const auto& p : polylines) p->setMap(nullptr);
}

CameraPosition MapView::clamped(CameraPosition camera) const {
  // NaN fails `< 0` and goes to maxZoom_; -inf goes to minZoom_ and +inf to maxZoom_.
  if (!std::isfinite(camera.zoom)) camera.zoom = camera.zoom < 0 ? minZoom_ : maxZoom_;
  camera.zoom = std::clamp(camera.zoom, minZoom_, maxZoom_);
  camera.viewingAngle = std::clamp(camera.viewingAngle, 0.0, 90.0);
  // The bearing wraps into [0, 360). For example, -90 gives fmod -90, then +360 gives 270; 725
  // gives 5.
  camera.bearing = std::fmod(camera.bearing, 360.0);
  if (camera.bearing < 0) camera.bearing += 360.0;
  return camera;
}

void MapView::changeCamera(CameraPosition camera, CameraMove move) {
  const bool animated = move.animated;
  if (auto d = delegate()) d->mapViewWillMove(*this, move.gesture);
  const CameraPosition start = camera_;
  camera_ = clamped(camera);
  animating_ = animated;
  if (animated) animationStart_ = start;
  // Every change bumps the generation. If move A (generation 1) is followed by move B (generation
  // 2) before the queue runs, A's callback sees 2 ≠ 1 and returns, so only B reports idle.
  const uint64_t generation = ++moveGeneration_;
  restsWhenFingerLifts_ = move.fingerDown;
  // A drag step queues no rest. Its bump of the generation also cancels any rest still pending
  // from an earlier move.
  if (move.fingerDown) return;
  // A weak capture lets the view die while the callback waits. The cast back to MapView holds
  // because the pointer came from this object.
  std::weak_ptr<View> weak = weak_from_this();
  auto rest = [weak, generation] {
    auto self = std::static_pointer_cast<MapView>(weak.lock());
    if (!self || self->moveGeneration_ != generation) return;  // a later move took over
    self->animating_ = false;
    if (auto d = self->delegate()) d->mapViewIdleAtCameraPosition(*self, self->camera_);
  };
  if (animated) {
    // For an animated move, animating_ stays true until this delayed rest runs.
    MainQueue::main().asyncAfter(kCameraAnimationDuration, rest);
  } else {
    MainQueue::main().async(rest);
  }
}

void MapView::setCamera(const CameraPosition& camera) { changeCamera(camera); }
void MapView::animateToCameraPosition(const CameraPosition& camera) { changeCamera(camera, {.animated = true}); }
void MapView::moveCamera(const CameraUpdate& update) { changeCamera(update.cameraFor(*this)); }
void MapView::animateWithCameraUpdate(const CameraUpdate& update) {
  changeCamera(update.cameraFor(*this), {.animated = true});
}
void MapView::userMovedCamera(const CameraPosition& camera) { changeCamera(camera, {.gesture = true}); }
void MapView::userIsMovingCamera(const CameraPosition& camera) {
  changeCamera(camera, {.gesture = true, .fingerDown = true});
}
void MapView::userEndedCameraGesture() {
  // Only a fingerDown move sets this flag, and any other changeCamera call clears it.
  if (!restsWhenFingerLifts_) return;  // nothing moved, or something else moved it since
  restsWhenFingerLifts_ = false;
  const uint64_t generation = ++moveGeneration_;
  MainQueue::main().async([weak = std::weak_ptr<View>(weak_from_this()), generation] {
    auto self = std::static_pointer_cast<MapView>(weak.lock());
    if (!self || self->moveGeneration_ != generation) return;
    if (auto d = self->delegate()) d->mapViewIdleAtCameraPosition(*self, self->camera_);
  });
}

void MapView::setMinZoom(double minZoom, double maxZoom) {
  if (minZoom > maxZoom) return;
  minZoom_ = minZoom;
  maxZoom_ = maxZoom;
  // The camera is re-run only when the new range changes its zoom, so the delegate hears willMove
  // and idle. For example, zoom 18 with setMinZoom(2, 15) clamps to 15.
  if (clamped(camera_).zoom != camera_.zoom) changeCamera(camera_);
}

std::optional<Location> MapView::myLocation() const {
  if (!myLocationEnabled_) return std::nullopt;
  return LocationProvider::shared().lastKnownLocation();
}

void MapView::setSelectedMarker(std::shared_ptr<Marker> marker) {
  // A marker belonging to another map, or to none, is turned into nullptr, which closes the
  // window.
  if (marker && marker->map().get() != this) marker = nullptr;  // only a marker of this map
  selectedMarker_ = std::move(marker);
  infoWindow_ = nullptr;
  if (!selectedMarker_) return;
  if (auto d = delegate()) infoWindow_ = d->mapViewMarkerInfoWindow(*this, selectedMarker_);
}

void MapView::tapMarker(const std::shared_ptr<Marker>& marker) {
  if (!marker || marker->map().get() != this) return;
  auto d = delegate();
  if (d && d->mapViewDidTapMarker(*this, marker)) return;
  setSelectedMarker(marker);
  CameraPosition centred = camera_;
  // Only the target changes; zoom, bearing and viewing angle are kept.
  centred.target = marker->position();
  animateToCameraPosition(centred);
}

void MapView::tapMyLocationButton() {
  if (!myLocationEnabled_ || !settings_.myLocationButton) return;
  auto d = delegate();
  if (d && d->mapViewDidTapMyLocationButton(*this)) return;
  if (auto own = myLocation()) {
    CameraPosition centred = camera_;
    centred.target = own->coordinate;
    animateToCameraPosition(centred);
  }
}

void MapView::tapMap() { setSelectedMarker(nullptr); }

}  // namespace kit
