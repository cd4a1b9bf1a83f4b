#pragma once

// Gesture recognisers: a tap and a swipe, attached to a view with View::addGestureRecognizer.
// A recogniser runs its targets when the gesture is recognised; the shell and tests make
// that happen with recognize(), or route a tap or swipe at a view with deliverTap /
// deliverSwipe, which find the nearest enabled recogniser of the kind from the hit view up.
// Targets are closures; one stored in a screen's view captures the screen weakly.

#include <functional>
#include <memory>
#include <vector>

#include "kit/foundation/Geometry.h"

namespace kit {

class View;

class GestureRecognizer {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  virtual ~GestureRecognizer() = default;
  virtual const char* className() const { return "GestureRecognizer"; }

  void addTarget(Action action) { actions_.push_back(std::move(action)); }
  void addTarget(std::function<void()> action) {
    actions_.push_back([a = std::move(action)](GestureRecognizer&) { a(); });
  }

  // The view it is attached to; nullptr before it is attached or after the view has died.
  std::shared_ptr<View> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Where the gesture happened, in the attached view's coordinates.
  Point location() const { return location_; }

  // Runs the targets, as if the gesture had just been recognised at `location`. Nothing
  // happens when disabled or not attached to a view.
  void recognize(Point location = {});

 private:
  friend class View;
  std::weak_ptr<View> view_;
  std::vector<Action> actions_;
  bool enabled_ = true;
  Point location_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  const char* className() const override { return "TapGestureRecognizer"; }
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int taps) { taps_ = taps; }

 private:
  int taps_ = 1;
};

enum class SwipeDirection : unsigned { right = 1 << 0, left = 1 << 1, up = 1 << 2, down = 1 << 3 };

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  const char* className() const override { return "SwipeGestureRecognizer"; }
  // The directions it recognises; a bit set of SwipeDirection values. Right by default.
  unsigned direction() const { return direction_; }
  void setDirection(SwipeDirection d) { direction_ = unsigned(d); }
  void setDirection(unsigned directions) { direction_ = directions; }
  bool recognizes(SwipeDirection d) const { return (direction_ & unsigned(d)) != 0; }

 private:
  unsigned direction_ = unsigned(SwipeDirection::right);
};

// Routes a tap that landed on `hit` (at `pointInHit`, in hit's coordinates): the nearest
// enabled tap recogniser on hit or an ancestor runs. Returns false when none did.
bool deliverTap(const std::shared_ptr<View>& hit, Point pointInHit = {});
// Same for a swipe in `direction`: the nearest enabled swipe recogniser for that direction.
bool deliverSwipe(const std::shared_ptr<View>& hit, SwipeDirection direction, Point pointInHit = {});

}  // namespace kit
