#include "EventLoop.h"

#include <cmath>
#include <limits>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"

namespace shell {
namespace {
constexpr size_t kBatch = 2000;
}

EventLoop::EventLoop(std::function<void()> afterTurn)
    : afterTurn_(std::move(afterTurn)), link_(std::make_shared<Link>()) {
  link_->loop = this;
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { turn(); });
}

EventLoop::~EventLoop() {
  kit::MainQueue::main().setWakeHandler({});
  // A poster on another thread may hold a copy of the old handler: it finds no loop.
  std::lock_guard lock(link_->mutex);
  link_->loop = nullptr;
}

void EventLoop::start() {
  std::weak_ptr<Link> weak = link_;
  kit::MainQueue::main().setWakeHandler([weak] {
    auto link = weak.lock();
    if (!link || link->pending.exchange(true)) return;
    std::lock_guard lock(link->mutex);
    if (link->loop) link->loop->wake();
  });
  wake();
}

void EventLoop::wake() {
  link_->pending = true;
  // Queued: runs on the Qt thread on its next pass, whichever thread posted.
  QMetaObject::invokeMethod(
      this,
      [this] {
        link_->pending = false;
        turn();
      },
      Qt::QueuedConnection);
}

void EventLoop::turn() {
  ++turns_;
  size_t ran = kit::MainQueue::main().runDue(kBatch);
  if (ran == kBatch) {
    wake();  // more is due: let input and painting in between
  } else {
    arm();
  }
  if (ran > 0 && afterTurn_) afterTurn_();
}

void EventLoop::arm() {
  auto due = kit::MainQueue::main().nextDueNanoseconds();
  if (!due) {
    timer_.stop();
    return;
  }
  int64_t now = kit::Clock::current().nowNanoseconds();
  double ms = std::ceil(double(*due - now) / 1e6);
  ms = std::clamp(ms, 0.0, double(std::numeric_limits<int>::max() / 2));
  timer_.start(int(ms));
}

}  // namespace shell
