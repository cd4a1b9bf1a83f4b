/*
 * Queued answers are returned first, oldest first, then the settable flag once the queue is empty;
 * every call, queued or not, counts toward callCount.
 */
#include "support/fakes/FakeReachability.h"

namespace kit {

bool FakeReachability::isConnected() {
  std::lock_guard lock(mutex_);
  ++calls_;
  if (!queued_.empty()) {
    const bool answer = queued_.front();
    queued_.erase(queued_.begin());
    return answer;
  }
  return connected_;
}

void FakeReachability::setConnected(bool connected) {
  std::lock_guard lock(mutex_);
  connected_ = connected;
}

void FakeReachability::queueAnswers(std::vector<bool> answers) {
  std::lock_guard lock(mutex_);
  // Appending keeps answers queued earlier ahead of these.
  queued_.insert(queued_.end(), answers.begin(), answers.end());
}

int FakeReachability::callCount() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace kit
