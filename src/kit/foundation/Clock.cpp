#include "kit/foundation/Clock.h"

#include <atomic>
#include <chrono>

#include "kit/foundation/MainQueue.h"

namespace kit {
namespace {

std::shared_ptr<Clock>& installed() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace

Clock& Clock::current() { return *installed(); }

void Clock::install(std::shared_ptr<Clock> clock) {
  installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(double start) : now_(start) {}

void ManualClock::advance(double seconds) {
  const double target = now_ + (seconds > 0 ? seconds : 0);
  runUntilIdle();
  for (;;) {
    auto next = MainQueue::main().nextDueTime();
    if (!next || *next > target) break;
    if (*next > now_) now_ = *next;
    runUntilIdle();
  }
  now_ = target;
  runUntilIdle();
}

bool ManualClock::runUntilIdle(int maxIterations) {
  for (int i = 0; i < maxIterations; ++i) {
    if (!MainQueue::main().runOne()) return true;
  }
  return !MainQueue::main().runOne();
}

size_t ManualClock::pendingCount() const { return MainQueue::main().pendingCount(); }

}  // namespace kit
