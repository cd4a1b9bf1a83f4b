#pragma once

// Where "now" comes from. The application runs on the system clock; tests install a
// ManualClock and move time by hand, so a 720-second timer is tested in microseconds.
// Nothing in application code reads the wall clock or sleeps.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kit/foundation/ServiceSlot.h"

namespace kit {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the Unix epoch.
  virtual double now() const = 0;
  // The same instant in whole nanoseconds. The main queue schedules on this integral time, so
  // a manual clock moved in steps (0.99 s then 0.01 s, or a hundred steps of 0.01 s) lands
  // exactly on a task's due time instead of one rounding error short of it.
  virtual int64_t nowNanoseconds() const;

  // The clock in force; the system clock until a test installs another. Safe to call from any
  // thread; a clock replaced by install() stays valid for whoever still holds it.
  static Clock& current();
  // Installs `clock` until the guard goes (nullptr: the system clock).
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
 public:
  double now() const override;
  int64_t nowNanoseconds() const override;
};

// Seconds to nanoseconds for delays: negative or NaN is zero; absurdly long delays are capped at
// about thirty years so that due times cannot overflow.
int64_t secondsToNanoseconds(double seconds);
// Nanoseconds since the epoch to seconds, with a single rounding.
double nanosecondsToSeconds(int64_t nanoseconds);

// A clock that moves only when told to. advance() runs every main-queue task that falls due
// on the way, in due order, with now() reading each task's due time while it runs. It turns
// the main queue, so it must be the installed clock (Clock::install) to be of use.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 1'767'225'600.0);  // 2026-01-01T00:00:00Z
  double now() const override;
  int64_t nowNanoseconds() const override { return now_; }

  // Moves time forward by `seconds`, running what falls due.
  void advance(double seconds);
  // Runs everything that is due now, including what those tasks post for now, without moving
  // time. Stops after `maxIterations` tasks so that a task that re-posts itself cannot hang a
  // test; returns false when it stopped for that reason with work still due.
  bool runUntilIdle(int maxIterations = 100'000);
  // Tasks waiting on the main queue, due now or later.
  size_t pendingCount() const;
  void setNow(double t);

 private:
  int64_t now_;
};

}  // namespace kit
