#pragma once

// The one main queue. All view work and every reply handler run here. Tasks posted from
// any thread run on the main thread, in order of due time and then of posting.
//
// Who turns the queue: tests through ManualClock (advance, runUntilIdle); the desktop shell
// through its event loop, woken by the wake handler; headless programs through runUntil().

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace kit {

class MainQueue {
 public:
  using Task = std::function<void()>;

  static MainQueue& main();

  // Runs `task` on a later turn of the main queue.
  void async(Task task, std::source_location postedAt = std::source_location::current());
  // Runs `task` once, `seconds` after now on the current clock.
  void asyncAfter(double seconds, Task task, std::source_location postedAt = std::source_location::current());

  // Runs every task due at the current clock time, in order; tasks they post for now run in
  // the same call. At most `maxTasks` tasks run; returns how many did.
  size_t runDue(size_t maxTasks = SIZE_MAX);
  // Runs the single earliest task if it is due now. Returns false when none is due.
  bool runOne();
  // The due time of the earliest task, if any, in seconds and in nanoseconds since the epoch.
  std::optional<double> nextDueTime() const;
  std::optional<int64_t> nextDueNanoseconds() const;
  size_t pendingCount() const;
  // A task still waiting: when it falls due and the source line that posted it.
  struct Pending {
    int64_t dueNanoseconds = 0;
    std::string postedAt;  // "file:line"
  };
  // The waiting tasks, earliest first.
  std::vector<Pending> pendingTasks() const;
  // Drops every pending task (used between tests).
  void clear();

  // Called, from whatever thread posts, each time a task is posted, so an event loop that
  // sleeps can wake and look at nextDueTime() again.
  void setWakeHandler(std::function<void()> wake);

  // Turns the queue on the real clock until `done` returns true or `timeoutSeconds` pass;
  // sleeps while nothing is due. Returns done(). For headless programs and end-to-end tests.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds);

  // True on the thread that turns the main queue.
  static bool isMainThread();
  // Makes the calling thread the main thread.
  static void adoptCurrentThreadAsMain();

 private:
  MainQueue() = default;
};

}  // namespace kit
