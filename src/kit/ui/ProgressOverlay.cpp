#include "kit/ui/ProgressOverlay.h"

#include <algorithm>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"

namespace kit {

ProgressOverlay& ProgressOverlay::shared() {
  static ProgressOverlay overlay;
  return overlay;
}

void ProgressOverlay::show(State state) { state_ = state; }

void ProgressOverlay::start() {
  progress_ = 0;
  show(State::spinning);
}

void ProgressOverlay::setProgress(double fraction) {
  progress_ = std::clamp(fraction, 0.0, 1.0);
  if (state_ != State::progress) show(State::progress);
}

void ProgressOverlay::stop(double /*completionTimeout*/) {
  // No completion mark: it would stand over the message the stop comes with (a wrong
  // password, a failed submit) and over the alert's buttons.
  state_ = State::hidden;
}

void ProgressOverlay::reset() {
  state_ = State::hidden;
  progress_ = 0;
}

}  // namespace kit
