// The push device identifier: from the push kit's subscription changes into "Player_ID", and
// from there into the next login.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "model/SessionKeys.h"
#include "session/LoginVC.h"
#include "support/AppHarness.h"

using testsupport::AppHarness;

TEST(Push, LaunchStartsThePushKitWithoutItsOwnPromptThenAsksForPermission) {
  AppHarness app;
  app.launchSignedOut();
  EXPECT_TRUE(app.push().isInitialized());
  EXPECT_EQ(app.push().initializedAppId(), "00000000-0000-4000-8000-000000000000");
  // Both settings are off.
  EXPECT_EQ(app.push().settings(), (kit::PushSettings{false, false}));
  EXPECT_EQ(app.push().consoleLogLevel(), kit::PushLogLevel::verbose);
  EXPECT_EQ(app.push().visualLogLevel(), kit::PushLogLevel::none);
  EXPECT_EQ(app.push().inFocusDisplayType(), kit::InFocusDisplayType::notification);
  // Exactly one permission prompt is pending after launch.
  EXPECT_EQ(app.push().pendingPrompts(), 1u);
}

TEST(Push, EveryNewDeviceIdReplacesPlayerIDAndTheNextLoginSendsTheNewest) {
  AppHarness app;
  app.launchSignedOut();
  // The first field is the device identifier. A report made before the prompt is answered stores
  // nothing.
  app.push().reportSubscription({"before-answer", std::nullopt, true});
  app.settle();
  EXPECT_FALSE(app.defaults().objectForKey(SessionKey::playerId)) << "nobody observes before the answer";

  // Even a declined answer starts the observing of subscription changes.
  app.push().answerPrompts(false);
  app.settle();
  EXPECT_TRUE(app.consoleContains("User accepted notifications: false"));
  app.push().reportSubscription({"player-1", std::nullopt, true});
  app.settle();
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::playerId), "player-1");
  EXPECT_TRUE(app.consoleContains("Current playerId player-1"));
  app.push().reportSubscription({"player-2", std::nullopt, true});
  // A report with no identifier leaves the stored "player-2" in place.
  app.push().reportSubscription({std::nullopt, std::nullopt, false});  // no id: nothing stored
  app.settle();
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::playerId), "player-2");

  auto& login = app.top<LoginVC>();
  app.type(*login.txtFieldEmail, "dana@lab.example");
  app.type(*login.txtFieldPwsd, "secret");
  app.tap(*login.btnLogin);
  // The login request carries the newest stored identifier.
  EXPECT_EQ(app.nextRequest("checklogin").field("player_id"), "player-2");
  // A failing reply closes the login request, so nothing is left unanswered.
  app.reply({{"status", "Fail"}, {"message", "Invalid"}});
}
