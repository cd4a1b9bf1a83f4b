#pragma once

// The route map: a view that shows tiles under a camera, with markers and polylines on top.
// Headless, it is the state the shell draws: the camera, the overlays, the selected marker
// and its info window.
//
// Camera changes apply at once (an animated change records its start for the shell). Each
// change is announced to the delegate with mapViewWillMove(gesture) before it happens, and
// when the camera has come to rest (next main-queue turn, or after the animation) with
// idleAtCameraPosition; moves that follow each other before the map rests give one idle.
//
// The shell and tests play the person through the input section: a drag, a tap on a marker,
// on the map or on the my-location button.

#include <memory>
#include <optional>
#include <vector>

#include "kit/location/Coordinate.h"
#include "kit/maps/Camera.h"
#include "kit/maps/Overlays.h"
#include "kit/ui/View.h"

namespace kit {

class MapView;

class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  virtual void mapViewWillMove(MapView&, bool /*gesture*/) {}
  virtual void mapViewIdleAtCameraPosition(MapView&, const CameraPosition&) {}
  // True when the delegate handled the tap; false leaves the default (select and centre).
  virtual bool mapViewDidTapMarker(MapView&, const std::shared_ptr<Marker>&) { return false; }
  // True when handled; false leaves the default (centre on the own position).
  virtual bool mapViewDidTapMyLocationButton(MapView&) { return false; }
  // The contents of the selected marker's info window; nullptr for the default window
  // (title and snippet).
  virtual std::shared_ptr<View> mapViewMarkerInfoWindow(MapView&, const std::shared_ptr<Marker>&) { return nullptr; }
};

struct MapUISettings {
  bool myLocationButton = false;
  bool compassButton = false;
  bool scrollGestures = true;
  bool zoomGestures = true;
};

// How the camera of a map view comes to a position: by animation, and whether a person's
// gesture moved it.
struct CameraMove {
  bool animated = false;
  bool gesture = false;
  bool fingerDown = false;  // a gesture still going on: the camera rests when it ends
};

class MapView : public View {
 public:
  static constexpr double kCameraAnimationDuration = 0.5;
  static constexpr double kDefaultMinZoom = 2;
  static constexpr double kDefaultMaxZoom = 21;

  MapView();
  explicit MapView(Rect frame);
  const char* className() const override { return "MapView"; }

  void setDelegate(std::weak_ptr<MapViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }

  // Camera. The zoom is kept within [minZoom, maxZoom].
  const CameraPosition& camera() const { return camera_; }
  void setCamera(const CameraPosition& camera);
  void animateToCameraPosition(const CameraPosition& camera);
  void moveCamera(const CameraUpdate& update);
  void animateWithCameraUpdate(const CameraUpdate& update);
  double minZoom() const { return minZoom_; }
  double maxZoom() const { return maxZoom_; }
  // Ignored when min > max. The current camera is brought into the new range.
  void setMinZoom(double minZoom, double maxZoom);
  // True while an animated camera change runs.
  bool isCameraAnimating() const { return animating_; }
  // The camera the map showed when the last animated change began (for the shell).
  const std::optional<CameraPosition>& animationStart() const { return animationStart_; }

  // The own position: a blue dot when enabled, read from the position provider.
  bool isMyLocationEnabled() const { return myLocationEnabled_; }
  void setMyLocationEnabled(bool e) { myLocationEnabled_ = e; }
  std::optional<Location> myLocation() const;
  MapUISettings& settings() { return settings_; }
  const MapUISettings& settings() const { return settings_; }

  // Overlays, in the order they were put on the map.
  const std::vector<std::shared_ptr<Marker>>& markers() const { return markers_; }
  const std::vector<std::shared_ptr<Polyline>>& polylines() const { return polylines_; }
  // Takes every overlay off the map.
  void clear();

  // The selected marker shows its info window; setting one asks the delegate for the window's
  // contents. nullptr closes it.
  std::shared_ptr<Marker> selectedMarker() const { return selectedMarker_; }
  void setSelectedMarker(std::shared_ptr<Marker> marker);
  // The delegate's info-window contents for the selected marker; nullptr: the default window.
  const std::shared_ptr<View>& infoWindowView() const { return infoWindow_; }

  // Input: the person (the shell, or a test) acting on the map.
  void userMovedCamera(const CameraPosition& camera);  // a drag or pinch that ends there
  // A step of a drag still going on, then its end: the camera rests once, when the finger lifts.
  void userIsMovingCamera(const CameraPosition& camera);
  void userEndedCameraGesture();
  void tapMarker(const std::shared_ptr<Marker>& marker);
  void tapMyLocationButton();
  void tapMap();  // on no marker: closes the info window

 private:
  friend class Overlay;
  void attach(const std::shared_ptr<Overlay>& overlay);
  void detach(const Overlay& overlay);
  void changeCamera(CameraPosition camera, CameraMove move = {});
  CameraPosition clamped(CameraPosition camera) const;

  std::weak_ptr<MapViewDelegate> delegate_;
  CameraPosition camera_{Coordinate{0, 0}, kDefaultMinZoom, 0, 0};
  double minZoom_ = kDefaultMinZoom;
  double maxZoom_ = kDefaultMaxZoom;
  bool animating_ = false;
  std::optional<CameraPosition> animationStart_;
  uint64_t moveGeneration_ = 0;
  bool restsWhenFingerLifts_ = false;
  bool myLocationEnabled_ = false;
  MapUISettings settings_;
  std::vector<std::shared_ptr<Marker>> markers_;
  std::vector<std::shared_ptr<Polyline>> polylines_;
  std::shared_ptr<Marker> selectedMarker_;
  std::shared_ptr<View> infoWindow_;
};

}  // namespace kit
