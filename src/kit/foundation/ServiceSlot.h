#pragma once

// Where a kit service is chosen for the whole process. A service class keeps one slot:
// X::shared() reads it, X::install(service) puts another service in and returns a
// ServiceInstall that puts the previous one back when it goes out of scope. Holding that guard
// is the only way to keep a service installed, so a program or a test cannot leave one behind,
// and installs made one over another unwind in the opposite order.
//
//   auto session = kit::URLSession::install(recording);   // until `session` goes
//   kit::ServiceInstalls installs;                         // or several, undone last first
//   installs.add(kit::Reachability::install(fake));
//
// What is in force when nothing is installed (or nullptr is) is made afresh on first use by the
// slot's factory. Reading is safe from any thread; installing belongs to start-up and test set-up.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kit {

// Puts a service back when it goes (or when restore() is called, once).
class [[nodiscard]] ServiceInstall {
 public:
  ServiceInstall() = default;
  explicit ServiceInstall(std::function<void()> restore) : restore_(std::move(restore)) {}
  ServiceInstall(ServiceInstall&& other) noexcept : restore_(std::exchange(other.restore_, nullptr)) {}
  ServiceInstall& operator=(ServiceInstall&& other) noexcept {
    if (this != &other) {
      restore();
      restore_ = std::exchange(other.restore_, nullptr);
    }
    return *this;
  }
  ServiceInstall(const ServiceInstall&) = delete;
  ServiceInstall& operator=(const ServiceInstall&) = delete;
  ~ServiceInstall() { restore(); }

  void restore() {
    if (auto restore = std::exchange(restore_, nullptr)) restore();
  }

 private:
  std::function<void()> restore_;
};

// Several installs, put back last first.
class ServiceInstalls {
 public:
  ServiceInstalls() = default;
  ServiceInstalls(ServiceInstalls&&) noexcept = default;
  ServiceInstalls& operator=(ServiceInstalls&& other) noexcept {
    if (this != &other) {
      restoreAll();
      installs_ = std::move(other.installs_);
    }
    return *this;
  }
  ~ServiceInstalls() { restoreAll(); }

  void add(ServiceInstall install) { installs_.push_back(std::move(install)); }
  // Takes over `more`, which is then put back before anything added earlier.
  void add(ServiceInstalls more) {
    for (auto& install : more.installs_) installs_.push_back(std::move(install));
    more.installs_.clear();
  }
  void restoreAll() {
    while (!installs_.empty()) {
      auto last = std::move(installs_.back());
      installs_.pop_back();
      last.restore();
    }
  }

 private:
  std::vector<ServiceInstall> installs_;
};

// The slot itself. With keepRetired, a service once in force is never let go (current() then
// reads without a lock, and a plain reference to it stays valid across installs); this suits a
// small service read on every turn of the main queue, such as the clock.
template <typename T>
class ServiceSlot {
 public:
  using MakeDefault = std::shared_ptr<T> (*)();

  explicit ServiceSlot(MakeDefault makeDefault, bool keepRetired = false)
      : makeDefault_(makeDefault), keepRetired_(keepRetired) {}
  ServiceSlot(const ServiceSlot&) = delete;
  ServiceSlot& operator=(const ServiceSlot&) = delete;

  std::shared_ptr<T> shared() {
    std::lock_guard lock(mutex_);
    return inForce();
  }

  T& current() {
    if (keepRetired_) {
      if (T* service = raw_.load(std::memory_order_acquire)) return *service;
    }
    std::lock_guard lock(mutex_);
    return *inForce();
  }

  // `service` is in force until the guard goes; nullptr puts the default in force.
  ServiceInstall install(std::shared_ptr<T> service) {
    std::shared_ptr<T> previous;
    {
      std::lock_guard lock(mutex_);
      previous = installed_;
      set(std::move(service));
    }
    return ServiceInstall([this, previous = std::move(previous)]() mutable {
      std::shared_ptr<T> replaced;  // let go after the lock: a service may do work as it ends
      std::lock_guard lock(mutex_);
      replaced = std::move(installed_);
      set(std::move(previous));
    });
  }

 private:
  // Under mutex_. A slot left empty makes a fresh default when next read.
  std::shared_ptr<T>& inForce() {
    if (!installed_) set(makeDefault_());
    return installed_;
  }
  void set(std::shared_ptr<T> service) {
    if (keepRetired_ && service) retired_.push_back(service);
    installed_ = std::move(service);
    raw_.store(installed_.get(), std::memory_order_release);
  }

  MakeDefault makeDefault_;
  const bool keepRetired_;
  std::mutex mutex_;
  std::shared_ptr<T> installed_;
  std::vector<std::shared_ptr<T>> retired_;
  std::atomic<T*> raw_{nullptr};
};

}  // namespace kit
