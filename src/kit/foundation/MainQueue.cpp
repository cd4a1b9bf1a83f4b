#include "kit/foundation/MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "kit/foundation/Clock.h"

namespace kit {
namespace {

struct Entry {
  double due;
  uint64_t seq;
  MainQueue::Task task;
};

struct Later {
  bool operator()(const Entry& a, const Entry& b) const {
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
  }
};

struct State {
  std::mutex mutex;
  std::condition_variable posted;
  std::priority_queue<Entry, std::vector<Entry>, Later> tasks;
  uint64_t nextSeq = 0;
  std::function<void()> wake;
  std::thread::id mainThread = std::this_thread::get_id();
};

State& state() {
  static State* s = new State();  // never destroyed: background threads may post at exit
  return *s;
}

void push(double due, MainQueue::Task task) {
  auto& s = state();
  std::function<void()> wake;
  {
    std::lock_guard lock(s.mutex);
    s.tasks.push(Entry{due, s.nextSeq++, std::move(task)});
    wake = s.wake;
  }
  s.posted.notify_all();
  if (wake) wake();
}

}  // namespace

MainQueue& MainQueue::main() {
  static MainQueue queue;
  return queue;
}

void MainQueue::async(Task task) { push(Clock::current().now(), std::move(task)); }

void MainQueue::asyncAfter(double seconds, Task task) {
  push(Clock::current().now() + (seconds > 0 ? seconds : 0), std::move(task));
}

bool MainQueue::runOne() {
  auto& s = state();
  Task task;
  {
    std::lock_guard lock(s.mutex);
    if (s.tasks.empty() || s.tasks.top().due > Clock::current().now()) return false;
    task = std::move(const_cast<Entry&>(s.tasks.top()).task);
    s.tasks.pop();
  }
  if (task) task();
  return true;
}

size_t MainQueue::runDue(size_t maxTasks) {
  size_t ran = 0;
  while (ran < maxTasks && runOne()) ++ran;
  return ran;
}

std::optional<double> MainQueue::nextDueTime() const {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.tasks.empty()) return std::nullopt;
  return s.tasks.top().due;
}

size_t MainQueue::pendingCount() const {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.tasks.size();
}

void MainQueue::clear() {
  auto& s = state();
  std::priority_queue<Entry, std::vector<Entry>, Later> dropped;
  {
    std::lock_guard lock(s.mutex);
    std::swap(dropped, s.tasks);
  }
  // Destroyed outside the lock: a task's captures may post while they die.
}

void MainQueue::setWakeHandler(std::function<void()> wake) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.wake = std::move(wake);
}

bool MainQueue::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeoutSeconds));
  auto& s = state();
  while (!done()) {
    if (runOne()) continue;
    if (steady_clock::now() >= deadline) break;
    std::unique_lock lock(s.mutex);
    auto wait = milliseconds(50);
    if (!s.tasks.empty()) {
      double until = s.tasks.top().due - Clock::current().now();
      auto d = duration_cast<milliseconds>(duration<double>(until > 0 ? until : 0));
      if (d < wait) wait = d;
    }
    s.posted.wait_for(lock, wait);
  }
  return done();
}

bool MainQueue::isMainThread() { return std::this_thread::get_id() == state().mainThread; }

void MainQueue::adoptCurrentThreadAsMain() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.mainThread = std::this_thread::get_id();
}

}  // namespace kit
