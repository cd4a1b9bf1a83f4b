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
// The workers share the queue's state, so the queue may be destroyed by one of its own tasks
// (the last reference to a session let go in its completion): that worker is detached and
// finishes what is queued on the shared state instead of joining itself.
class ThreadQueue : public DispatchQueue {
 public:
  explicit ThreadQueue(int workers) : shared_(std::make_shared<Shared>()) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([shared = shared_] { work(*shared); });
  }
  ~ThreadQueue() override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->stopping = true;
    }
    shared_->ready.notify_all();
    for (auto& t : threads_) {
      if (t.get_id() == std::this_thread::get_id()) {
        t.detach();
      } else {
        t.join();
      }
    }
  }
  void async(Task task) override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->tasks.push_back(std::move(task));
    }
    shared_->ready.notify_one();
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Task> tasks;
    bool stopping = false;
  };
  static void work(Shared& shared) {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(shared.mutex);
        shared.ready.wait(lock, [&] { return shared.stopping || !shared.tasks.empty(); });
        if (shared.tasks.empty()) return;  // stopping, and everything queued has run
        task = std::move(shared.tasks.front());
        shared.tasks.pop_front();
      }
      task();
    }
  }
  std::shared_ptr<Shared> shared_;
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
  if (factory) {
    if (auto queue = factory(label, serial)) return queue;
  }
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

ServiceInstall DispatchQueue::installFactory(Factory factory) {
  auto swap = [](Factory next) {
    auto& r = registry();
    std::shared_ptr<DispatchQueue> old;  // let go after the lock: its threads finish their tasks
    Factory previous;
    {
      std::lock_guard lock(r.mutex);
      previous = std::exchange(r.factory, std::move(next));
      old = std::move(r.global);
    }
    return previous;
  };
  return ServiceInstall([swap, previous = swap(std::move(factory))] { swap(previous); });
}

DispatchQueue::Factory DispatchQueue::mainQueueBackedFactory() {
  return [](std::string, bool) { return std::make_shared<MainBackedQueue>(); };
}

}  // namespace kit
