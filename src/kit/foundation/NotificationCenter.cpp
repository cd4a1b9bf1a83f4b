#include "kit/foundation/NotificationCenter.h"

#include <algorithm>

namespace kit {

ObserverToken::ObserverToken(ObserverToken&& other) noexcept : center_(other.center_), id_(other.id_) {
  other.center_ = nullptr;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
  if (this != &other) {
    reset();
    center_ = other.center_;
    id_ = other.id_;
    other.center_ = nullptr;
  }
  return *this;
}

ObserverToken::~ObserverToken() { reset(); }

void ObserverToken::reset() {
  if (center_) center_->removeToken(id_);
  center_ = nullptr;
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

void NotificationCenter::addObserver(const std::weak_ptr<const void>& owner, const std::string& name, Block block) {
  std::lock_guard lock(mutex_);
  entries_.push_back(Entry{nextId_++, name, true, owner, owner.lock().get(),
                           std::make_shared<Block>(std::move(block))});
}

ObserverToken NotificationCenter::addObserver(const std::string& name, Block block) {
  std::lock_guard lock(mutex_);
  uint64_t id = nextId_++;
  entries_.push_back(Entry{id, name, false, {}, nullptr, std::make_shared<Block>(std::move(block))});
  return ObserverToken(this, id);
}

void NotificationCenter::removeObserver(const void* owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.hasOwner && e.ownerKey == owner; });
}

void NotificationCenter::removeToken(uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const std::string& name, std::any object, UserInfo userInfo) {
  struct Call {
    uint64_t id;
    std::shared_ptr<const void> owner;  // keeps the owner alive for the call
    std::shared_ptr<Block> block;
  };
  std::vector<Call> calls;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [](const Entry& e) { return e.hasOwner && e.owner.expired(); });
    for (const auto& e : entries_) {
      if (e.name != name) continue;
      calls.push_back(Call{e.id, e.hasOwner ? e.owner.lock() : nullptr, e.block});
    }
  }
  Notification note{name, std::move(object), std::move(userInfo)};
  for (auto& call : calls) {
    bool live;
    {
      // An observer removed by an earlier observer of this post is not called.
      std::lock_guard lock(mutex_);
      live = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == call.id; });
    }
    if (live) (*call.block)(note);
  }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.name == name && (!e.hasOwner || !e.owner.expired());
  });
}

void NotificationCenter::removeAll() {
  std::vector<Entry> dropped;
  {
    std::lock_guard lock(mutex_);
    std::swap(dropped, entries_);
  }
}

}  // namespace kit
