#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "kit/maps/MapServices.h"
#include "kit/ui/Responder.h"
#include "model/SessionKeys.h"
#include "session/LoginVC.h"
#include "support/AppHarness.h"

using testsupport::AppHarness;

struct LaunchCase {
  const char* name;
  std::optional<nlohmann::json> loggedin;  // nothing: the key is absent
  bool home;
};

class LaunchByStoredSession : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchByStoredSession, ChoosesTheNavigationOnlyForExactlyYES) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC");  // the launch, not the dashboard's first request
  if (GetParam().loggedin) app.defaults().setObject(SessionKey::loggedin, *GetParam().loggedin);
  app.launch();
  ASSERT_NE(app.navigation(), nullptr);
  EXPECT_TRUE(app.window().isKeyWindow());
  if (GetParam().home) {
    EXPECT_EQ(app.stackNames(), std::vector<std::string>{"HomeVC"});
  } else {
    EXPECT_EQ(app.stackNames(), std::vector<std::string>{"LoginVC"});
    EXPECT_TRUE(app.top<LoginVC>().isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(StoredValues, LaunchByStoredSession,
                         ::testing::Values(LaunchCase{"YES", nlohmann::json("YES"), true},
                                           LaunchCase{"no", nlohmann::json("no"), false},
                                           LaunchCase{"lowerCaseYes", nlohmann::json("yes"), false},
                                           LaunchCase{"YESWithBlank", nlohmann::json("YES "), false},
                                           LaunchCase{"emptyText", nlohmann::json(""), false},
                                           LaunchCase{"booleanTrue", nlohmann::json(true), false},
                                           LaunchCase{"absent", std::nullopt, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Launch, ConfiguresThePlatformKitsAndTheLightAppearance) {
  AppHarness app;
  app.launchSignedOut();
  EXPECT_TRUE(kit::KeyboardAvoidance::isEnabled());
  EXPECT_EQ(kit::PlacesClient::apiKey(), "test-map-service-key");
  EXPECT_EQ(kit::MapServices::apiKey(), "test-map-service-key");
  EXPECT_EQ(app.window().overrideUserInterfaceStyle(), kit::UserInterfaceStyle::light);
  EXPECT_FALSE(app.consoleContains("test-map-service-key"));
}
