#pragma once

// Named notifications delivered synchronously: post() calls every live observer of the name,
// in registration order, on the posting thread, before it returns. An observer registered
// with an owner is never called once the owner has died, and its registration goes with it;
// a block observer is called only while its token lives. An observer removed (or whose owner
// dies) while a post is under way is not called by the rest of that post; one added while a
// post is under way is first called by the next post.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kit {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
  std::string name;
  std::any object;  // the sender, or whatever the poster passes (a characteristic, a list)
  UserInfo userInfo;
};

namespace detail {
struct ObserverRegistry;
}

// Keeps a block observer registered while it lives. It may outlive its centre.
class ObserverToken {
 public:
  ObserverToken() = default;
  ObserverToken(ObserverToken&&) noexcept;
  ObserverToken& operator=(ObserverToken&&) noexcept;
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;
  ~ObserverToken();
  // Ends the registration now.
  void reset();

 private:
  friend class NotificationCenter;
  ObserverToken(std::weak_ptr<detail::ObserverRegistry> registry, uint64_t id)
      : registry_(std::move(registry)), id_(id) {}
  std::weak_ptr<detail::ObserverRegistry> registry_;
  uint64_t id_ = 0;
};

class NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  // Calls `block` for each post of `name` while `owner` is alive. The owner is kept alive for
  // the length of each call, so the block may use it.
  void addObserver(const std::weak_ptr<const void>& owner, const std::string& name, Block block);
  // Calls `block` for each post of `name` while the token lives.
  [[nodiscard]] ObserverToken addObserver(const std::string& name, Block block);
  // Removes every registration of `owner` (the address its shared_ptr holds).
  void removeObserver(const void* owner);

  void post(const std::string& name, std::any object = {}, UserInfo userInfo = {});

  // Live registrations of `name` (dead owners are not counted).
  size_t observerCount(const std::string& name) const;
  // Drops every registration (used between tests).
  void removeAll();

 private:
  std::shared_ptr<detail::ObserverRegistry> registry_;
};

}  // namespace kit
