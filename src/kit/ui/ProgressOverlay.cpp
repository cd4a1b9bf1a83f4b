#include "kit/ui/ProgressOverlay.h"

#include <algorithm>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"

namespace kit {

ProgressOverlay& ProgressOverlay::shared() {
  static ProgressOverlay overlay;
  return overlay;
}

void ProgressOverlay::show(State state) {
  ++generation_;
  hidesAt_.reset();
  state_ = state;
}

void ProgressOverlay::start() {
  progress_ = 0;
  show(State::spinning);
}

void ProgressOverlay::setProgress(double fraction) {
  progress_ = std::clamp(fraction, 0.0, 1.0);
  if (state_ != State::progress) show(State::progress);
}

void ProgressOverlay::stop(double completionTimeout) {
  if (state_ == State::hidden || state_ == State::completed) return;
  ++generation_;
  state_ = State::completed;
  double timeout = std::max(0.0, completionTimeout);
  hidesAt_ = Clock::current().now() + timeout;
  MainQueue::main().asyncAfter(timeout, [this, generation = generation_] {
    if (generation != generation_) return;
    state_ = State::hidden;
    hidesAt_.reset();
  });
}

void ProgressOverlay::reset() {
  ++generation_;
  state_ = State::hidden;
  progress_ = 0;
  hidesAt_.reset();
}

}  // namespace kit
