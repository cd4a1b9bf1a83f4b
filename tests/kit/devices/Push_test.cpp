/*
 * Tests PushKit against FakePushKit: initialisation, the permission prompt, subscription observers
 * and logging. The fixture creates the fake and installs it into PushKit before each test body.
 * Each test then drives the fake to answer prompts or report subscription states. Answers and
 * changes are delivered on the main queue, so every check after a fake call follows runUntilIdle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "kit/foundation/Console.h"
#include "support/fakes/FakePushKit.h"

namespace kit::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct ChangeRecorder : SubscriptionObserver {
  void onSubscriptionChange(const SubscriptionStateChange& change) override { changes.push_back(change); }
  std::vector<SubscriptionStateChange> changes;
};

class PushTest : public DeviceTest {
 protected:
  // Declared before installed, so the fake exists when install runs during member initialisation;
  // installed keeps the ServiceInstall for the fixture's lifetime.
  std::shared_ptr<FakePushKit> push = std::make_shared<FakePushKit>();
  ServiceInstall installed = PushKit::install(push);
};

TEST_F(PushTest, LaunchPromptThenSubscriptionChangeReachesTheObserver) {
  ConsoleCapture console;
  const std::string appId = "5eb5a37e-b458-11e3-ac11-000c2940e62c";
  auto& kit = PushKit::shared();
  kit.setLogLevel(PushLogLevel::verbose, PushLogLevel::none);
  // These settings turn the automatic prompt off, so no prompt is pending until one is asked for.
  kit.initialize(appId, PushSettings{false, false});
  kit.setInFocusDisplayType(InFocusDisplayType::notification);
  EXPECT_EQ(push->pendingPrompts(), 0u) << "automatic prompt is off";

  std::vector<bool> answers;
  kit.promptForPushNotifications([&](bool accepted) { answers.push_back(accepted); });
  EXPECT_EQ(push->pendingPrompts(), 1u);
  // The fake answers the queued prompt, but the callback has not run yet.
  push->answerPrompts(true);
  EXPECT_THAT(answers, IsEmpty()) << "the answer comes on the main queue";
  runUntilIdle();
  EXPECT_THAT(answers, ElementsAre(true));
  EXPECT_FALSE(kit.subscriptionState().has_value()) << "no subscription before the service reports one";

  auto observer = std::make_shared<ChangeRecorder>();
  kit.addSubscriptionObserver(observer);
  // The single change counted below shows the duplicate registration was ignored.
  kit.addSubscriptionObserver(observer);  // once is enough
  // The first reported state is compared with an unsubscribed state holding no ids, as the "from"
  // side of the description shows.
  push->reportSubscription(SubscriptionState{"player-1", "token-1", true});
  runUntilIdle();
  ASSERT_EQ(observer->changes.size(), 1u);
  const auto& change = observer->changes[0];
  EXPECT_FALSE(change.from.subscribed);
  EXPECT_TRUE(change.to.subscribed);
  EXPECT_EQ(change.to.userId, "player-1");
  EXPECT_EQ(change.description(),
            "from: {subscribed: false, userId: none, pushToken: none}\n"
            "to: {subscribed: true, userId: player-1, pushToken: token-1}");
  EXPECT_EQ(kit.subscriptionState()->userId, "player-1");

  EXPECT_EQ(kit.inFocusDisplayType(), InFocusDisplayType::notification);
  EXPECT_EQ(kit.settings(), (PushSettings{false, false}));
  EXPECT_EQ(push->initializedAppId(), appId);
  EXPECT_TRUE(console.contains("PushKit: initialized")) << "verbose logging is on";
  // Even with verbose logging, the id itself must not appear in the captured console output.
  EXPECT_FALSE(console.contains(appId)) << "the application id is never printed";
}

TEST_F(PushTest, ObserversAreWeakAndAnUnsubscribeIsAChangeToo) {
  auto kept = std::make_shared<ChangeRecorder>();
  auto dropped = std::make_shared<ChangeRecorder>();
  PushKit::shared().addSubscriptionObserver(dropped);
  PushKit::shared().addSubscriptionObserver(kept);
  std::weak_ptr<ChangeRecorder> weak = dropped;
  // Only the kit could still hold dropped now, so its expiry shows the kit keeps a weak reference.
  dropped.reset();
  EXPECT_TRUE(weak.expired()) << "the kit does not keep its observers alive";

  // Two reports give two changes. The second goes from subscribed to unsubscribed, so losing a
  // subscription is reported too.
  push->reportSubscription(SubscriptionState{"player-1", std::nullopt, true});
  push->reportSubscription(SubscriptionState{"player-1", std::nullopt, false});
  runUntilIdle();
  ASSERT_EQ(kept->changes.size(), 2u);
  EXPECT_TRUE(kept->changes[1].from.subscribed);
  EXPECT_FALSE(kept->changes[1].to.subscribed);
}

TEST_F(DeviceTest, WithoutAPushServiceThePromptIsDeclined) {
  // A null service is installed for this test only. The prompt is still answered, with false, on
  // the main queue.
  auto installed = PushKit::install(nullptr);
  std::optional<bool> answer;
  PushKit::shared().promptForPushNotifications([&](bool accepted) { answer = accepted; });
  runUntilIdle();
  EXPECT_EQ(answer, false);
  EXPECT_FALSE(PushKit::shared().subscriptionState().has_value());
}

}  // namespace
}  // namespace kit::testing
