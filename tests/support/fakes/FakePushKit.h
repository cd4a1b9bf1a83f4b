#pragma once

// A push kit that tests drive: prompts wait until the test answers them, and the test reports
// subscription changes as the push service would.
//
//   auto push = std::make_shared<kit::FakePushKit>();
//   auto installed = kit::PushKit::install(push);
//   ... the application prompts ...
//   push->answerPrompts(true);
//   push->reportSubscription({"player-1", std::nullopt, true});
//   clock->runUntilIdle();

#include <functional>
#include <vector>

#include "kit/push/PushKit.h"

namespace kit {

class FakePushKit : public PushKit {
 public:
  size_t pendingPrompts() const;
  // Answers every waiting prompt (their completions run on the main queue).
  void answerPrompts(bool accepted);
  // The service reports a new subscription state.
  void reportSubscription(SubscriptionState to) { changeSubscription(std::move(to)); }
  // The id the kit was initialised with, for assertions (the kit never prints it).
  std::string initializedAppId() const { return appId(); }

 protected:
  void prompt(std::function<void(bool)> completion) override;

 private:
  mutable std::mutex promptMutex_;
  std::vector<std::function<void(bool)>> prompts_;
};

}  // namespace kit
