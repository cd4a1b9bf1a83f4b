#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/PlaceholderScreens.h"
#include "model/SessionKeys.h"
#include "session/LoginVC.h"
#include "support/AppHarness.h"

using testsupport::AppHarness;
using testsupport::AlertSeen;
using testsupport::ToastSeen;

namespace {

nlohmann::json loginAccepted() {
  return {{"status", "OK"},
          {"message", "Login successfully"},
          {"device_id", "dev-42"},
          {"tech_details",
           {{"id", "17"},
            {"tech_first_name", "Dana"},
            {"tech_last_name", "Reyes"},
            {"tech_phone", "555-0100"},
            {"tech_image", "https://lab.example.test/img/17.png"}}}};
}

// Types both fields and taps Login.
void signIn(AppHarness& app, const std::string& email, const std::string& password) {
  auto& login = app.top<LoginVC>();
  app.type(*login.txtFieldEmail, email);
  app.type(*login.txtFieldPwsd, password);
  app.tap(*login.btnLogin);
}

}  // namespace

TEST(LoginVC, AcceptedLoginSendsTheFieldsInOrderStoresTheSessionThenPushesTheDashboardOneSecondLater) {
  AppHarness app;
  app.defaults().setString(SessionKey::playerId, "player-1");
  app.launchSignedOut();
  signIn(app, "a b&c@lab.example", "p=w ü");

  auto request = app.nextRequest("checklogin");
  EXPECT_EQ(request.url(), std::string(AppHarness::kBaseURL) + "checklogin");
  EXPECT_EQ(request.method(), "POST");
  EXPECT_EQ(request.headers(), (kit::HTTPHeaders{{"Content-Type", "application/x-www-form-urlencoded"}}));
  EXPECT_EQ(request.timeout(), 60.0);
  EXPECT_EQ(request.body(), "email=a+b%26c%40lab.example&password=p%3Dw+%C3%BC&player_id=player-1");
  EXPECT_TRUE(app.overlayRunning());

  app.reply(loginAccepted());
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Login successfully", 0.6, kit::ToastPosition::centre}));
  EXPECT_EQ(app.defaults().stringForKey("loggedin"), "YES");
  EXPECT_EQ(app.defaults().stringForKey("Tech_USER_ID"), "17");
  EXPECT_EQ(app.defaults().stringForKey("User_Name"), "Dana Reyes");
  EXPECT_EQ(app.defaults().stringForKey("Tech_Contact"), "555-0100");
  EXPECT_EQ(app.defaults().stringForKey("device_id"), "dev-42");

  app.advance(0.99);
  EXPECT_TRUE(app.topIs<LoginVC>());
  app.advance(0.01);
  ASSERT_TRUE(app.topIs<placeholder::HomeVC>());
  EXPECT_EQ(app.top<placeholder::HomeVC>().ProfileImage, "https://lab.example.test/img/17.png");
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC", "HomeVC"}));
}
