/*
 * Keeps the process-wide list of connected accessories under one mutex and gives each a connection
 * id. It posts connect and disconnect notifications only while registered. Each source-side method
 * decides under the lock whether to post, then posts after releasing it, so an observer can call
 * back into the manager without deadlocking.
 */
#include "kit/accessory/AccessoryManager.h"

#include <algorithm>

#include "kit/foundation/NotificationCenter.h"

namespace kit {

AccessoryManager& AccessoryManager::shared() {
  static AccessoryManager* manager = new AccessoryManager();  // lives as long as the process
  return *manager;
}

std::vector<std::shared_ptr<Accessory>> AccessoryManager::connectedAccessories() const {
  std::lock_guard lock(mutex_);
  // Returns a copy of the list; the accessories in it are shared, not copied.
  return connected_;
}

void AccessoryManager::registerForLocalNotifications() {
  std::lock_guard lock(mutex_);
  registered_ = true;
}

void AccessoryManager::unregisterForLocalNotifications() {
  std::lock_guard lock(mutex_);
  registered_ = false;
}

bool AccessoryManager::isRegisteredForLocalNotifications() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

std::shared_ptr<Accessory> AccessoryManager::accessoryConnected(Accessory accessory) {
  auto listed = std::make_shared<Accessory>(std::move(accessory));
  bool post;
  {
    std::lock_guard lock(mutex_);
    // An id of 0 takes the next free id, while a given id is kept and the counter moves past it.
    // For example, a given 7 with the counter at 3 moves the counter to 8, so later automatic ids
    // never repeat it.
    if (listed->connectionID == 0) listed->connectionID = nextConnectionID_++;
    nextConnectionID_ = std::max(nextConnectionID_, listed->connectionID + 1);
    listed->connected = true;
    // An accessory connecting again under a listed id replaces the old entry and moves to the end.
    std::erase_if(connected_, [&](const auto& a) { return a->connectionID == listed->connectionID; });
    connected_.push_back(listed);
    post = registered_;
  }
  if (post) {
    NotificationCenter::defaultCenter().post(kAccessoryDidConnectNotification, listed, {{kAccessoryKey, listed}});
  }
  return listed;
}

void AccessoryManager::accessoryDisconnected(uint64_t connectionID) {
  std::shared_ptr<Accessory> gone;
  bool post;
  {
    std::lock_guard lock(mutex_);
    auto it = std::ranges::find_if(connected_, [&](const auto& a) { return a->connectionID == connectionID; });
    if (it == connected_.end()) return;
    gone = *it;
    connected_.erase(it);
    // Anyone still holding the shared pointer sees it marked disconnected.
    gone->connected = false;
    post = registered_;
  }
  if (post) {
    NotificationCenter::defaultCenter().post(kAccessoryDidDisconnectNotification, gone, {{kAccessoryKey, gone}});
  }
}

void AccessoryManager::reset() {
  std::lock_guard lock(mutex_);
  connected_.clear();
  registered_ = false;
  // Ids restart at 1 after a reset.
  nextConnectionID_ = 1;
}

}  // namespace kit
