#include "kit/foundation/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/ServiceSlot.h"

namespace kit {
namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

// Readers on any thread take a plain reference, so every clock ever in force stays owned by the
// slot and a reference handed out before an install never dangles. Tests install one small clock
// each.
ServiceSlot<Clock>& slot() {
  // Never destroyed: threads may read the clock at exit.
  static auto* s = new ServiceSlot<Clock>([]() -> std::shared_ptr<Clock> { return std::make_shared<SystemClock>(); },
                                          /*keepRetired=*/true);
  return *s;
}

int64_t toNanosSinceEpoch(double seconds) {
  const double whole = std::floor(seconds);
  return static_cast<int64_t>(whole) * kNanosPerSecond + std::llround((seconds - whole) * 1e9);
}

}  // namespace

int64_t secondsToNanoseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  constexpr double kCap = 1e9;  // about thirty years
  return std::llround((seconds < kCap ? seconds : kCap) * 1e9);
}

double nanosecondsToSeconds(int64_t nanoseconds) {
  int64_t whole = nanoseconds / kNanosPerSecond;
  int64_t frac = nanoseconds % kNanosPerSecond;
  if (frac < 0) {
    frac += kNanosPerSecond;
    whole -= 1;
  }
  return static_cast<double>(whole) + static_cast<double>(frac) / 1e9;
}

int64_t Clock::nowNanoseconds() const { return toNanosSinceEpoch(now()); }

Clock& Clock::current() { return slot().current(); }

ServiceInstall Clock::install(std::shared_ptr<Clock> clock) { return slot().install(std::move(clock)); }

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::nowNanoseconds() const {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(double start) : now_(toNanosSinceEpoch(start)) {}

double ManualClock::now() const { return nanosecondsToSeconds(now_); }

void ManualClock::setNow(double t) { now_ = toNanosSinceEpoch(t); }

void ManualClock::advance(double seconds) {
  if (&Clock::current() != this) {
    // The main queue reads the installed clock: turning it from here would run tasks by the
    // wrong time. Say so rather than leave a test puzzling over tasks that run too early.
    console("ManualClock::advance: this clock is not installed; install it with Clock::install");
  }
  const int64_t target = now_ + secondsToNanoseconds(seconds);
  bool idle = runUntilIdle();
  while (idle) {
    auto next = MainQueue::main().nextDueNanoseconds();
    if (!next || *next > target) break;
    if (*next > now_) now_ = *next;
    // A task that keeps re-posting itself for "now" would hold time still forever; stop
    // running the queue and let time reach the target instead.
    idle = runUntilIdle();
  }
  now_ = target;
  runUntilIdle();
}

bool ManualClock::runUntilIdle(int maxIterations) {
  auto& queue = MainQueue::main();
  for (int i = 0; i < maxIterations; ++i) {
    if (!queue.runOne()) return true;
  }
  auto next = queue.nextDueNanoseconds();
  return !next || *next > Clock::current().nowNanoseconds();
}

size_t ManualClock::pendingCount() const { return MainQueue::main().pendingCount(); }

}  // namespace kit
