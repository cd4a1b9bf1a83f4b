#include "kit/foundation/MainQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <source_location>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kit/foundation/Clock.h"

namespace kit {
namespace {

struct Entry {
  int64_t due;  // nanoseconds since the epoch on the installed clock
  uint64_t seq;
  MainQueue::Task task;
  std::source_location postedAt;
};

struct Later {
  bool operator()(const Entry& a, const Entry& b) const {
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
  }
};

using TaskHeap = std::priority_queue<Entry, std::vector<Entry>, Later>;

struct State {
  std::mutex mutex;
  std::condition_variable posted;
  TaskHeap tasks;
  uint64_t nextSeq = 0;
  std::function<void()> wake;
  std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
};

State& state() {
  static State* s = new State();  // never destroyed: background threads may post at exit
  return *s;
}

// Made during static initialisation, on the process's first thread, so that the main thread is
// that thread and not whichever thread first happens to ask isMainThread() or to post.
[[maybe_unused]] const bool kStateMadeOnTheFirstThread = (state(), true);

// The source tree's top folder as the compiler named this file ("/home/x/src/corvane/"), so
// the places tasks were posted from read from there on wherever the tree lies, even under a
// folder that has the name of one of its own.
std::string_view sourceRoot() {
  static const std::string_view root = [] {
    constexpr std::string_view kThisFile = "src/kit/foundation/MainQueue.cpp";
    std::string_view here = std::source_location::current().file_name();
    if (!here.ends_with(kThisFile)) return std::string_view();
    here.remove_suffix(kThisFile.size());
    return here;
  }();
  return root;
}

void push(int64_t due, MainQueue::Task task, std::source_location postedAt) {
  auto& s = state();
  std::function<void()> wake;
  {
    std::lock_guard lock(s.mutex);
    s.tasks.push(Entry{due, s.nextSeq++, std::move(task), postedAt});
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

void MainQueue::async(Task task, std::source_location postedAt) {
  push(Clock::current().nowNanoseconds(), std::move(task), postedAt);
}

void MainQueue::asyncAfter(double seconds, Task task, std::source_location postedAt) {
  push(Clock::current().nowNanoseconds() + secondsToNanoseconds(seconds), std::move(task), postedAt);
}

bool MainQueue::runOne() {
  auto& s = state();
  Task task;
  {
    std::lock_guard lock(s.mutex);
    if (s.tasks.empty() || s.tasks.top().due > Clock::current().nowNanoseconds()) return false;
    // top() is const only to protect the heap order, which moving the task out leaves alone.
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

std::optional<int64_t> MainQueue::nextDueNanoseconds() const {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.tasks.empty()) return std::nullopt;
  return s.tasks.top().due;
}

std::optional<double> MainQueue::nextDueTime() const {
  auto due = nextDueNanoseconds();
  if (!due) return std::nullopt;
  return nanosecondsToSeconds(*due);
}

size_t MainQueue::pendingCount() const {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.tasks.size();
}

std::vector<MainQueue::Pending> MainQueue::pendingTasks() const {
  // The heap keeps its entries in a protected container; reading them leaves the order alone.
  struct Entries : TaskHeap {
    static const std::vector<Entry>& of(const TaskHeap& heap) { return heap.*(&Entries::c); }
  };
  std::vector<Entry const*> waiting;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  for (const auto& entry : Entries::of(s.tasks)) waiting.push_back(&entry);
  std::sort(waiting.begin(), waiting.end(), [](const Entry* a, const Entry* b) { return Later()(*b, *a); });
  std::vector<Pending> pending;
  for (const Entry* entry : waiting) {
    std::string_view file = entry->postedAt.file_name();
    if (file.starts_with(sourceRoot())) file.remove_prefix(sourceRoot().size());
    // A compiler cache that rewrites paths relative to the build folder names the file from
    // there ("../../tests/…"): what follows the climb is the tree's own path.
    while (file.starts_with("../") || file.starts_with("./")) file.remove_prefix(file.find('/') + 1);
    pending.push_back(Pending{entry->due, std::string(file) + ":" + std::to_string(entry->postedAt.line())});
  }
  return pending;
}

void MainQueue::clear() {
  auto& s = state();
  TaskHeap dropped;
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
  const auto deadline = steady_clock::now() + nanoseconds(secondsToNanoseconds(timeoutSeconds));
  auto& s = state();
  while (!done()) {
    if (runOne()) continue;
    const auto left = deadline - steady_clock::now();
    if (left <= steady_clock::duration::zero()) break;
    std::unique_lock lock(s.mutex);
    steady_clock::duration wait = milliseconds(50);
    if (left < wait) wait = left;
    if (!s.tasks.empty()) {
      const int64_t until = s.tasks.top().due - Clock::current().nowNanoseconds();
      const auto d = nanoseconds(until > 0 ? until : 0);
      if (d < wait) wait = d;
    }
    s.posted.wait_for(lock, wait);
  }
  return done();
}

bool MainQueue::isMainThread() { return std::this_thread::get_id() == state().mainThread.load(); }

void MainQueue::adoptCurrentThreadAsMain() { state().mainThread.store(std::this_thread::get_id()); }

}  // namespace kit
