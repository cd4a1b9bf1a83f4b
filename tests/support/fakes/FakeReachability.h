#pragma once

#include <mutex>
#include <vector>

#include "kit/net/Reachability.h"

namespace kit {

// A settable answer for tests.
class FakeReachability : public Reachability {
 public:
  explicit FakeReachability(bool connected = true) : connected_(connected) {}
  bool isConnected() override;

  void setConnected(bool connected);
  // The next calls answer these, in order; after them the flag answers again.
  void queueAnswers(std::vector<bool> answers);
  int callCount() const;

 private:
  mutable std::mutex mutex_;
  bool connected_;
  std::vector<bool> queued_;
  int calls_ = 0;
};

}  // namespace kit
