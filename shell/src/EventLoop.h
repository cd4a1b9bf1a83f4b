#pragma once

// Runs kit's main queue on the Qt event loop. A post from any thread wakes the loop through a
// queued call; a turn runs what is due, then arms one single-shot timer for the next due task.
// Nothing polls: with only a 720-second task pending, the process sleeps for 720 seconds.
// After every turn that ran something, `afterTurn` runs (the shell repaints).

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace shell {

class EventLoop : public QObject {
 public:
  explicit EventLoop(std::function<void()> afterTurn);
  ~EventLoop() override;

  // Takes over kit's main queue: installs the wake handler and schedules a first turn.
  void start();
  // Runs due tasks now (at most a batch; the rest on the next turn).
  void turn();

  // How many turns ran and how many timer arms were made (for tests of the idle behaviour).
  uint64_t turns() const { return turns_; }
  // Milliseconds until the armed timer fires, or -1 when none is armed.
  int armedMilliseconds() const { return timer_.isActive() ? timer_.remainingTime() : -1; }

 private:
  struct Link {
    std::mutex mutex;
    EventLoop* loop = nullptr;
    std::atomic<bool> pending{false};
  };
  void wake();
  void arm();

  std::function<void()> afterTurn_;
  std::shared_ptr<Link> link_;
  QTimer timer_;
  uint64_t turns_ = 0;
};

}  // namespace shell
