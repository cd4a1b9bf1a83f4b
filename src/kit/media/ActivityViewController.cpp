#include "kit/media/ActivityViewController.h"

#include <mutex>

namespace kit {
namespace {

struct ShareLog {
  std::mutex mutex;
  std::vector<std::vector<URL>> shares;
};

ShareLog& shareLog() {
  static ShareLog* log = new ShareLog();
  return *log;
}

}  // namespace

void ActivityViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  if (recorded_) return;
  recorded_ = true;
  auto& log = shareLog();
  std::lock_guard lock(log.mutex);
  log.shares.push_back(items_);
}

void ActivityViewController::complete(std::optional<std::string> activityType, bool completed) {
  auto keepAlive = shared_from_this();
  dismissViewController(true);
  if (completion_) completion_(activityType, completed);
}

std::vector<std::vector<URL>> ActivityViewController::sharedItems() {
  auto& log = shareLog();
  std::lock_guard lock(log.mutex);
  return log.shares;
}

void ActivityViewController::clearSharedItems() {
  auto& log = shareLog();
  std::lock_guard lock(log.mutex);
  log.shares.clear();
}

}  // namespace kit
