#pragma once

// Where "now" comes from. The application runs on the system clock; tests install a
// ManualClock and move time by hand, so a 720-second timer is tested in microseconds.
// Nothing in application code reads the wall clock or sleeps.

#include <memory>

namespace kit {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the Unix epoch.
  virtual double now() const = 0;

  // The clock in force; the system clock until a test installs another.
  static Clock& current();
  static void install(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
 public:
  double now() const override;
};

// A clock that moves only when told to. advance() runs every main-queue task that falls due
// on the way, in due order, with now() reading each task's due time while it runs.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 1'767'225'600.0);  // 2026-01-01T00:00:00Z
  double now() const override { return now_; }

  // Moves time forward by `seconds`, running what falls due.
  void advance(double seconds);
  // Runs everything that is due now, including what those tasks post for now, without moving
  // time. Stops after `maxIterations` tasks so that a task that re-posts itself cannot hang a
  // test; returns false when it stopped for that reason.
  bool runUntilIdle(int maxIterations = 100'000);
  // Tasks waiting on the main queue, due now or later.
  size_t pendingCount() const;
  void setNow(double t) { now_ = t; }

 private:
  double now_;
};

}  // namespace kit
