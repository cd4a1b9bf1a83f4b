/*
 * Observers are shared ObserverEntry records in a registry that the center owns and each
 * ObserverToken holds weakly, so a token that outlives its center does nothing on reset. Owned
 * registrations hold their owner weakly and are pruned whenever an owned observer is added or a
 * post runs. post copies the matching entries under the lock and calls their blocks after
 * releasing it, so a block may post, add or remove observers. Every removal goes through takeIf,
 * and the taken entries are destroyed only after the lock is released.
 */
#include "kit/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace kit {
namespace detail {

struct ObserverEntry {
  uint64_t id;
  std::string name;
  bool hasOwner;
  std::weak_ptr<const void> owner;
  // The owner's address at registration, so removeObserver still matches after the owner has died
  // and the weak pointer no longer locks.
  const void* ownerKey;
  NotificationCenter::Block block;
  // Set when the registration ends; a post that took the entry before then skips it.
  std::atomic<bool> removed{false};
};

struct ObserverRegistry {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<ObserverEntry>> entries;  // in registration order
  uint64_t nextId = 1;

  // Takes the entries that match out of the list, marked removed; the caller lets them go
  // outside the lock, because a block's captures may post or register while they die.
  template <typename Pred>
  std::vector<std::shared_ptr<ObserverEntry>> takeIf(Pred pred) {
    std::vector<std::shared_ptr<ObserverEntry>> taken;
    // stable_partition moves matching entries to the back and keeps the rest in registration
    // order, which is the order post calls them in.
    auto keep = std::stable_partition(entries.begin(), entries.end(), [&](const auto& e) { return !pred(*e); });
    for (auto it = keep; it != entries.end(); ++it) {
      (*it)->removed = true;
      taken.push_back(std::move(*it));
    }
    entries.erase(keep, entries.end());
    return taken;
  }
};

}  // namespace detail

namespace {
bool ownerDied(const detail::ObserverEntry& e) { return e.hasOwner && e.owner.expired(); }
}  // namespace

ObserverToken::ObserverToken(ObserverToken&& other) noexcept : registry_(std::move(other.registry_)), id_(other.id_) {
  // Empties the source explicitly so its destructor removes nothing.
  other.registry_.reset();
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
  if (this != &other) {
    reset();
    registry_ = std::move(other.registry_);
    id_ = other.id_;
    other.registry_.reset();
  }
  return *this;
}

ObserverToken::~ObserverToken() { reset(); }

void ObserverToken::reset() {
  auto registry = registry_.lock();
  registry_.reset();
  if (!registry) return;
  // Declared before the lock guard so the taken entries, and their blocks' captures, are destroyed
  // after the mutex is unlocked.
  std::vector<std::shared_ptr<detail::ObserverEntry>> dropped;
  std::lock_guard lock(registry->mutex);
  dropped = registry->takeIf([&](const detail::ObserverEntry& e) { return e.id == id_; });
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<detail::ObserverRegistry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

void NotificationCenter::addObserver(const std::weak_ptr<const void>& owner, const std::string& name, Block block) {
  auto entry = std::make_shared<detail::ObserverEntry>();
  entry->name = name;
  entry->hasOwner = true;
  entry->owner = owner;
  // An owner already expired gives a null key; that entry is never called and is pruned on the
  // next post or owned add.
  entry->ownerKey = owner.lock().get();
  entry->block = std::move(block);
  std::vector<std::shared_ptr<detail::ObserverEntry>> dropped;
  std::lock_guard lock(registry_->mutex);
  dropped = registry_->takeIf(ownerDied);
  entry->id = registry_->nextId++;
  registry_->entries.push_back(std::move(entry));
}

ObserverToken NotificationCenter::addObserver(const std::string& name, Block block) {
  auto entry = std::make_shared<detail::ObserverEntry>();
  entry->name = name;
  entry->hasOwner = false;
  entry->ownerKey = nullptr;
  entry->block = std::move(block);
  std::lock_guard lock(registry_->mutex);
  entry->id = registry_->nextId++;
  const uint64_t id = entry->id;
  registry_->entries.push_back(std::move(entry));
  return ObserverToken(registry_, id);
}

void NotificationCenter::removeObserver(const void* owner) {
  if (!owner) return;
  std::vector<std::shared_ptr<detail::ObserverEntry>> dropped;
  std::lock_guard lock(registry_->mutex);
  dropped = registry_->takeIf([&](const detail::ObserverEntry& e) { return e.hasOwner && e.ownerKey == owner; });
}

void NotificationCenter::post(const std::string& name, std::any object, UserInfo userInfo) {
  std::vector<std::shared_ptr<detail::ObserverEntry>> calls;
  std::vector<std::shared_ptr<detail::ObserverEntry>> dropped;
  {
    std::lock_guard lock(registry_->mutex);
    dropped = registry_->takeIf(ownerDied);
    for (const auto& e : registry_->entries) {
      if (e->name == name) calls.push_back(e);
    }
  }
  // Pruned entries are released here, outside the lock and before any block runs.
  dropped.clear();
  const Notification note{name, std::move(object), std::move(userInfo)};
  for (const auto& entry : calls) {
    // An earlier observer of this post may have removed this one or released its owner.
    if (entry->removed) continue;
    std::shared_ptr<const void> owner;
    if (entry->hasOwner) {
      // Holding the owner keeps it alive while its block runs.
      owner = entry->owner.lock();
      if (!owner) continue;
    }
    if (entry->block) entry->block(note);
  }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard lock(registry_->mutex);
  // Owners already dead are not counted, even before their entries are pruned.
  return std::count_if(registry_->entries.begin(), registry_->entries.end(),
                       [&](const auto& e) { return e->name == name && !ownerDied(*e); });
}

void NotificationCenter::removeAll() {
  std::vector<std::shared_ptr<detail::ObserverEntry>> dropped;
  std::lock_guard lock(registry_->mutex);
  dropped = registry_->takeIf([](const detail::ObserverEntry&) { return true; });
}

}  // namespace kit
