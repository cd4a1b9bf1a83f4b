#include "kit/foundation/DispatchQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/foundation/MainQueue.h"

namespace kit {
namespace {

// Runs tasks on worker threads. A serial queue has one worker; the global queue a few.
class ThreadQueue : public DispatchQueue {
 public:
  explicit ThreadQueue(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  }
  ~ThreadQueue() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void async(Task task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // stopping, and everything queued has run
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

class MainBackedQueue : public DispatchQueue {
 public:
  void async(Task task) override { MainQueue::main().async(std::move(task)); }
};

struct Registry {
  std::mutex mutex;
  DispatchQueue::Factory factory;
  std::shared_ptr<DispatchQueue> global;
};

Registry& registry() {
  static Registry* r = new Registry();
  return *r;
}

std::shared_ptr<DispatchQueue> make(const DispatchQueue::Factory& factory, std::string label, bool serial) {
  if (factory) return factory(std::move(label), serial);
  return std::make_shared<ThreadQueue>(serial ? 1 : 4);
}

}  // namespace

DispatchQueue& DispatchQueue::global() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.global) r.global = make(r.factory, "global", false);
  return *r.global;
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string label) {
  auto& r = registry();
  Factory factory;
  {
    std::lock_guard lock(r.mutex);
    factory = r.factory;
  }
  return make(factory, std::move(label), true);
}

void DispatchQueue::installFactory(Factory factory) {
  auto& r = registry();
  std::shared_ptr<DispatchQueue> old;
  {
    std::lock_guard lock(r.mutex);
    r.factory = std::move(factory);
    old = std::move(r.global);
  }
}

DispatchQueue::Factory DispatchQueue::mainQueueBackedFactory() {
  return [](std::string, bool) { return std::make_shared<MainBackedQueue>(); };
}

}  // namespace kit
