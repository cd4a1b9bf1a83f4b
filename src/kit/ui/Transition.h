#pragma once

// A push, pop, presentation or dismissal as it is drawn. kit makes the change itself at once
// (the stack, the view tree, the appearance callbacks, the completion); the window keeps this
// record of the motion for as long as it runs, so the shell can draw the two sides moving and
// touches can be ignored meanwhile (Window::isIgnoringTouches), as on the platform.

#include <algorithm>
#include <memory>

namespace kit {

class View;

enum class TransitionKind {
  push,     // the arriving view slides in from the right over the leaving one
  pop,      // the leaving view slides out to the right, uncovering the arriving one
  present,  // the arriving view rises from the bottom, or fades in (an alert)
  dismiss,  // the leaving view sinks to the bottom, or fades out (an alert)
};

// The platform's durations, in seconds.
// A navigation controller's slide.
inline constexpr double kNavigationTransitionDuration = 0.35;
// A screen presented modally rising from the bottom, or sinking back.
inline constexpr double kModalTransitionDuration = 0.4;
// An alert fading in or out over its presenter.
inline constexpr double kAlertTransitionDuration = 0.3;

struct Transition {
  TransitionKind kind = TransitionKind::push;
  double start = 0;     // clock seconds
  double duration = 0;  // seconds
  // The view both sides are drawn in: the navigation controller's view, or the window.
  std::weak_ptr<View> container;
  // In the container already; nullptr for a dismissal.
  std::weak_ptr<View> arriving;
  // Out of the tree already; held until the motion ends so it can still be drawn leaving.
  std::shared_ptr<View> leaving;
  // A fade in place instead of a slide (alerts).
  bool fades = false;

  double end() const { return start + duration; }
  bool isRunning(double now) const { return now >= start && now < end(); }
  // How far along the motion is at `now`, 0 to 1.
  double progress(double now) const { return duration <= 0 ? 1 : std::clamp((now - start) / duration, 0.0, 1.0); }
};

}  // namespace kit
