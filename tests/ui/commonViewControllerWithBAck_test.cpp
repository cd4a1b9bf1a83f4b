/*
 * Tests of the screen with a back arrow and a settings item. Each test pushes one such screen over
 * the dashboard and drives it through the app harness. The tests cover the two bar items and the
 * settings panel, which is added to the navigation controller's view rather than the screen's own
 * view. They cover how the panel opens and closes through a full-screen hide button, the logout
 * confirmation, and the back arrow. They also check the screen's lifetime after it is popped and
 * what happens when it has no navigation controller.
 */
#include "ui/commonViewControllerWithBAck.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScreenFixture.h"
#include "kit/ui/NavigationItem.h"
#include "model/SharedState.h"

namespace {

using kit::Rect;

// A screen of the base class pushed over the dashboard.
class CommonScreenTest : public ScreenTest {
 protected:
  // The dashboard is launched first so the screen is pushed onto a real navigation stack with
  // something beneath it. Settling afterwards means every test starts from a finished push rather
  // than one in progress.
  void SetUp() override {
    ScreenTest::SetUp();
    launchOnDashboard();
    app.navigation()->pushViewController(screen, false);
    app.settle();
  }
  void tapSettingsItem() { app.tap(*screen->navigationItem().rightBarButtonItem()); }
  // All four conditions must hold together. The closed frame is read from the class itself, so a
  // change to it does not break this check.
  bool panelIsClosed() const {
    return screen->settingPopup->isHidden() && screen->settingPopup->alpha() == 0 &&
           screen->settingPopup->frame() == commonViewControllerWithBAck::closedSettingPopupFrame() &&
           screen->hideSettingPopUpButton->isHidden();
  }

  // A shared pointer is used so the lifetime test can reset it and watch a weak pointer expire.
  std::shared_ptr<commonViewControllerWithBAck> screen = std::make_shared<commonViewControllerWithBAck>();
};

TEST_F(CommonScreenTest, LoadingPutsBackAndSettingsItemsInTheBarAndThePanelOffScreenOverTheBar) {
  const auto& left = screen->navigationItem().leftBarButtonItem();
  const auto& right = screen->navigationItem().rightBarButtonItem();
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->image()->name, "back_aro");
  EXPECT_EQ(right->image()->name, "dot-bg");
  EXPECT_EQ(left->tintColor(), kit::Color::white());
  EXPECT_EQ(right->tintColor(), kit::Color::white());

  EXPECT_EQ(screen->settingPopup->superview(), app.navigation()->view()) << "not the screen's own view";
  EXPECT_EQ(screen->hideSettingPopUpButton->superview(), app.navigation()->view());
  // With a screen 390 wide (the hide button's frame), x = 390 places the panel just past the right
  // edge. Opened, it sits at x = 215, so 215 + 165 = 380 leaves a 10-point margin.
  EXPECT_EQ(screen->settingPopup->frame(), (Rect{390, 15, 165, 84.4})) << "just beyond the right edge";
  EXPECT_FALSE(screen->settingPopup->isHidden());
  EXPECT_TRUE(screen->hideSettingPopUpButton->isHidden());
  EXPECT_EQ(screen->hideSettingPopUpButton->frame(), (Rect{0, 0, 390, 844}));
  EXPECT_EQ(screen->settingPopupButton->currentTitle(), "Settings");
  EXPECT_EQ(screen->logoutPopupButton->currentTitle(), "Logout");
  EXPECT_EQ(screen->settingPopupButton->frame(), (Rect{8, 4, 149, 34.2}));
  EXPECT_EQ(screen->logoutPopupButton->frame(), (Rect{8, 42.2, 149, 34.2}));
}

TEST_F(CommonScreenTest, PanelOpensBelowTheBarOnlyWhenIsFirstTimeHoldsTheTextYes) {
  struct Case {
    const char* name;
    std::optional<nlohmann::json> stored;
    double y;
  };
  // Only the exact text "yes" opens the panel lower, at 47 + 44 = 91. "YES", a number, a boolean
  // or a missing key all give 25.
  const Case cases[] = {
      {"yes", "yes", 47 + 44}, {"no", "no", 25},        {"other text", "YES", 25},
      {"a number", 1, 25},     {"a boolean", true, 25}, {"nothing", std::nullopt, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is cleared first so the value stored by the previous case cannot carry into this
    // one.
    app.defaults().removeObject("isfirsttime");
    if (c.stored) app.defaults().setObject("isfirsttime", *c.stored);
    tapSettingsItem();
    EXPECT_EQ(screen->settingPopup->frame(), (Rect{215, c.y, 165, 84.4}));
    EXPECT_FALSE(screen->settingPopup->isHidden());
    EXPECT_EQ(screen->settingPopup->alpha(), 1);
    EXPECT_FALSE(screen->hideSettingPopUpButton->isHidden());
    EXPECT_EQ(screen->settingPopup->lastAnimation()->duration, 0.3);
    // The panel is closed and the 0.3-second animation is run out, so the next case opens from a
    // fully closed panel.
    app.tap(*screen->hideSettingPopUpButton);
    app.advance(0.3);
  }
}

TEST_F(CommonScreenTest, SettingsOnlyClosesThePanel) {
  app.defaults().setString("loggedin", "YES");
  tapSettingsItem();
  app.tap(*screen->settingPopupButton);
  EXPECT_TRUE(panelIsClosed());
  EXPECT_EQ(app.alertSeen(), std::nullopt);
  EXPECT_EQ(app.topController(), screen);
  EXPECT_EQ(app.defaults().stringForKey("loggedin"), "YES");
}

TEST_F(CommonScreenTest, ATapAnywhereOutsideTheOpenPanelLandsOnTheFullScreenButtonAndClosesIt) {
  tapSettingsItem();
  // These hit tests show the open panel receives its own touches, while the hide button covers
  // everything else, including the bar.
  EXPECT_EQ(viewAt({240, 60}), screen->settingPopupButton) << "the panel itself takes its own taps";
  EXPECT_EQ(viewAt({60, 20}), screen->hideSettingPopUpButton) << "over the navigation bar too";
  EXPECT_TRUE(tapAt({60, 600}));
  EXPECT_TRUE(panelIsClosed());
  // Once closed, the hidden button no longer wins hit tests, so touches reach the screen again.
  EXPECT_NE(viewAt({60, 600}), screen->hideSettingPopUpButton) << "the screen takes taps again";
}

TEST_F(CommonScreenTest, ConfirmedLogoutStoresNoUnderBothKeysAndLeavesForTheLoginScreen) {
  app.defaults().setString("loggedin", "YES");
  app.defaults().setString("Tech_USER_ID", "42");
  tapSettingsItem();
  app.tap(*screen->logoutPopupButton);
  EXPECT_TRUE(panelIsClosed());
  EXPECT_EQ(app.alertSeen(), (testsupport::AlertSeen{"", "Are you sure!! you want to logout?.", {"Logout", "Cancel"}}));
  EXPECT_EQ(app.alert()->actions()[0]->style(), kit::AlertActionStyle::destructive);
  EXPECT_EQ(app.alert()->actions()[1]->style(), kit::AlertActionStyle::cancel);
  // Cancel has no handler, so choosing it only dismisses the alert.
  EXPECT_FALSE(app.alert()->actions()[1]->hasHandler());

  app.tapAlertAction("Logout");
  EXPECT_EQ(app.defaults().stringForKey("loggedin"), "no");
  EXPECT_EQ(app.defaults().stringForKey("isfirsttime"), "no");
  EXPECT_EQ(app.defaults().stringForKey("Tech_USER_ID"), "42") << "no key is removed";
  // The whole stack is replaced by the login screen, so neither the dashboard nor this screen
  // remains.
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC"})) << "neither screen is reachable";
  EXPECT_EQ(screen->navigationController(), nullptr);
  EXPECT_EQ(app.alertSeen(), std::nullopt);
}

TEST_F(CommonScreenTest, CancelledLogoutChangesNothingButTheClosedPanel) {
  app.defaults().setString("loggedin", "YES");
  tapSettingsItem();
  app.tap(*screen->logoutPopupButton);
  app.tapAlertAction("Cancel");
  EXPECT_EQ(app.defaults().stringForKey("loggedin"), "YES");
  EXPECT_EQ(app.defaults().stringForKey("isfirsttime"), std::nullopt);
  EXPECT_TRUE(panelIsClosed());
  EXPECT_EQ(app.alertSeen(), std::nullopt);
}

TEST_F(CommonScreenTest, TheBackArrowPopsTheScreen) {
  app.tap(*screen->navigationItem().leftBarButtonItem());
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC"}));
  EXPECT_EQ(screen->navigationController(), nullptr);
}

TEST_F(CommonScreenTest, APoppedScreenIsNotKeptAliveByThePanelItLeftBehind) {
  tapSettingsItem();
  app.navigation()->popViewController(false);
  // The weak pointer is taken after the pop. The panel and button are held by the test, so only
  // references the screen leaves behind could keep it alive.
  std::weak_ptr<commonViewControllerWithBAck> weak = screen;
  auto panel = screen->settingPopup;
  auto button = screen->hideSettingPopUpButton;
  screen.reset();
  app.advance(0.3);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(panel->superview(), app.navigation()->view()) << "nothing removes the panel";
  button->sendActions(kit::ControlEvent::touchUpInside);  // a tap with no screen left does nothing
}

// The plain fixture is used here because this screen must never be pushed onto a navigation stack.
TEST_F(ScreenTest, CommonScreenWithoutNavigationControllerBuildsThePanelButAddsItNowhere) {
  auto screen = std::make_shared<commonViewControllerWithBAck>();
  showWithoutNavigation(screen);
  ASSERT_NE(screen->settingPopup, nullptr);
  ASSERT_NE(screen->hideSettingPopUpButton, nullptr);
  EXPECT_EQ(screen->settingPopup->superview(), nullptr);
  EXPECT_EQ(screen->hideSettingPopUpButton->superview(), nullptr);
  // With no navigation bar the items are on no screen: their actions run as the bar would.
  screen->navigationItem().leftBarButtonItem()->sendAction();  // back does nothing
  // This opens the panel even though there is no navigation view to show it in.
  screen->navigationItem().rightBarButtonItem()->sendAction();
  app.settle();
  EXPECT_EQ(screen->settingPopup->window(), nullptr) << "opened, it still appears nowhere";
  EXPECT_EQ(app.window().rootViewController(), screen);
}

}  // namespace
