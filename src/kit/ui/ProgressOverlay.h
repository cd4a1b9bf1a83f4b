#pragma once

// The application's one progress overlay, shown over everything while a request runs. It does
// not count requests: the first stop ends it whoever started it. stop() shows the completion
// mark and hides the overlay after the completion time-out; a start (or a progress) during
// that time shows it again and the pending hide is dropped. A stop while nothing is shown
// does nothing, and a second stop keeps the first one's time-out.
//
// It is state, not a view: the shell draws it over the key window, tests read it. It does not
// block input.

#include <cstdint>
#include <optional>

namespace kit {

class ProgressOverlay {
 public:
  enum class State { hidden, spinning, progress, completed };

  static ProgressOverlay& shared();

  void start();
  // Shows the fraction sent (kept within 0 and 1), without text.
  void setProgress(double fraction);
  void stop(double completionTimeout = 2.0);

  State state() const { return state_; }
  bool isVisible() const { return state_ != State::hidden; }
  double progress() const { return progress_; }
  // Clock time the completion mark goes away, while it shows.
  std::optional<double> hidesAt() const { return hidesAt_; }

  // Back to hidden at once, dropping a pending hide (used between tests).
  void reset();

 private:
  ProgressOverlay() = default;
  void show(State state);

  State state_ = State::hidden;
  double progress_ = 0;
  std::optional<double> hidesAt_;
  uint64_t generation_ = 0;  // a pending hide acts only if nothing showed the overlay since
};

}  // namespace kit
