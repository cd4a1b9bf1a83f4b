#pragma once

// The application's one progress overlay, shown while a request runs. It does not count
// requests: the first stop ends it whoever started it. stop() hides it at once and shows no
// completion mark (the callers' completion time-out is accepted and has nothing left to time),
// so the toast or alert that follows a stop is never covered. A stop while nothing is shown
// does nothing.
//
// It is state, not a view: the shell draws it over the key window, tests read it. It does not
// block input.

#include <cstdint>
#include <optional>

namespace kit {

class ProgressOverlay {
 public:
  enum class State { hidden, spinning, progress };

  static ProgressOverlay& shared();

  void start();
  // Shows the fraction sent (kept within 0 and 1), without text.
  void setProgress(double fraction);
  void stop(double completionTimeout = 2.0);

  State state() const { return state_; }
  bool isVisible() const { return state_ != State::hidden; }
  double progress() const { return progress_; }

  // Back to hidden at once (used between tests).
  void reset();

 private:
  ProgressOverlay() = default;
  void show(State state);

  State state_ = State::hidden;
  double progress_ = 0;
};

}  // namespace kit
