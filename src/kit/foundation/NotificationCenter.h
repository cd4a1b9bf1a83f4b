#pragma once

// Named notifications delivered synchronously: post() calls every live observer of the name,
// in registration order, on the posting thread, before it returns. An observer registered
// with an owner is never called once the owner has died, and its registration goes with it.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
  std::string name;
  std::any object;  // the sender, or whatever the poster passes (a characteristic, a list)
  UserInfo userInfo;
};

// Keeps a block observer registered while it lives.
class ObserverToken {
 public:
  ObserverToken() = default;
  ObserverToken(ObserverToken&&) noexcept;
  ObserverToken& operator=(ObserverToken&&) noexcept;
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;
  ~ObserverToken();
  void reset();

 private:
  friend class NotificationCenter;
  ObserverToken(class NotificationCenter* center, uint64_t id) : center_(center), id_(id) {}
  class NotificationCenter* center_ = nullptr;
  uint64_t id_ = 0;
};

class NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // Calls `block` for each post of `name` while `owner` is alive.
  void addObserver(const std::weak_ptr<const void>& owner, const std::string& name, Block block);
  // Calls `block` for each post of `name` while the token lives.
  [[nodiscard]] ObserverToken addObserver(const std::string& name, Block block);
  // Removes every registration of `owner`.
  void removeObserver(const void* owner);

  void post(const std::string& name, std::any object = {}, UserInfo userInfo = {});

  // Live registrations of `name` (dead owners are not counted).
  size_t observerCount(const std::string& name) const;
  // Drops every registration (used between tests).
  void removeAll();

 private:
  friend class ObserverToken;
  struct Entry {
    uint64_t id;
    std::string name;
    bool hasOwner;
    std::weak_ptr<const void> owner;
    const void* ownerKey;
    std::shared_ptr<Block> block;
  };
  void removeToken(uint64_t id);
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace kit
