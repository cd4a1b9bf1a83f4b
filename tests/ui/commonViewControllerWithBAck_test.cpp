#include "ui/commonViewControllerWithBAck.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScreenFixture.h"
#include "kit/ui/NavigationItem.h"
#include "model/SharedState.h"

namespace {

using kit::Rect;

// A screen of the base class pushed on a stack whose root is a plain screen.
class CommonScreenTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    showInNavigation(std::make_shared<StandInScreen>("root"));
    navigation->pushViewController(screen, false);
  }
  void tapSettingsItem() { screen->navigationItem().rightBarButtonItem()->sendAction(); }
  bool panelIsClosed() const {
    return screen->settingPopup->isHidden() && screen->settingPopup->alpha() == 0 &&
           screen->settingPopup->frame() == commonViewControllerWithBAck::closedSettingPopupFrame() &&
           screen->hideSettingPopUpButton->isHidden();
  }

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

  EXPECT_EQ(screen->settingPopup->superview(), navigation->view()) << "not the screen's own view";
  EXPECT_EQ(screen->hideSettingPopUpButton->superview(), navigation->view());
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
  const Case cases[] = {
      {"yes", "yes", 47 + 44},           {"no", "no", 25},       {"other text", "YES", 25},
      {"a number", 1, 25},               {"a boolean", true, 25}, {"nothing", std::nullopt, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    userDefaults().removeObject("isfirsttime");
    if (c.stored) userDefaults().setObject("isfirsttime", *c.stored);
    tapSettingsItem();
    EXPECT_EQ(screen->settingPopup->frame(), (Rect{215, c.y, 165, 84.4}));
    EXPECT_FALSE(screen->settingPopup->isHidden());
    EXPECT_EQ(screen->settingPopup->alpha(), 1);
    EXPECT_FALSE(screen->hideSettingPopUpButton->isHidden());
    EXPECT_EQ(screen->settingPopup->lastAnimation()->duration, 0.3);
    screen->hideSettingPopUpButtonAction();
    clock->advance(0.3);
  }
}

TEST_F(CommonScreenTest, SettingsOnlyClosesThePanel) {
  userDefaults().setString("loggedin", "YES");
  tapSettingsItem();
  EXPECT_TRUE(screen->settingPopupButton->tap());
  EXPECT_TRUE(panelIsClosed());
  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(userDefaults().stringForKey("loggedin"), "YES");
}

TEST_F(CommonScreenTest, ATapAnywhereOutsideTheOpenPanelLandsOnTheFullScreenButtonAndClosesIt) {
  tapSettingsItem();
  EXPECT_EQ(viewAt({240, 60}), screen->settingPopupButton) << "the panel itself takes its own taps";
  EXPECT_EQ(viewAt({60, 20}), screen->hideSettingPopUpButton) << "over the navigation bar too";
  EXPECT_TRUE(tapAt({60, 600}));
  EXPECT_TRUE(panelIsClosed());
  EXPECT_NE(viewAt({60, 600}), screen->hideSettingPopUpButton) << "the screen takes taps again";
}

TEST_F(CommonScreenTest, ConfirmedLogoutStoresNoUnderBothKeysAndLeavesTheUserOnTheScreen) {
  userDefaults().setString("loggedin", "YES");
  userDefaults().setString("Tech_USER_ID", "42");
  tapSettingsItem();
  screen->logoutPopupButton->tap();
  EXPECT_TRUE(panelIsClosed());
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->alertTitle(), "");
  EXPECT_EQ(alert()->message(), "Are you sure!! you want to logout?.");
  ASSERT_EQ(alert()->actions().size(), 2u);
  EXPECT_EQ(alert()->actions()[0]->title(), "Logout");
  EXPECT_EQ(alert()->actions()[0]->style(), kit::AlertActionStyle::destructive);
  EXPECT_EQ(alert()->actions()[1]->title(), "Cancel");
  EXPECT_EQ(alert()->actions()[1]->style(), kit::AlertActionStyle::cancel);

  EXPECT_TRUE(alert()->tapAction("Logout"));
  EXPECT_EQ(userDefaults().stringForKey("loggedin"), "no");
  EXPECT_EQ(userDefaults().stringForKey("isfirsttime"), "no");
  EXPECT_EQ(userDefaults().stringForKey("Tech_USER_ID"), "42") << "no key is removed";
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(alert(), nullptr);
}

TEST_F(CommonScreenTest, CancelledLogoutChangesNothingButTheClosedPanel) {
  userDefaults().setString("loggedin", "YES");
  tapSettingsItem();
  screen->logoutPopupButton->tap();
  EXPECT_TRUE(alert()->tapAction("Cancel"));
  EXPECT_EQ(userDefaults().stringForKey("loggedin"), "YES");
  EXPECT_EQ(userDefaults().stringForKey("isfirsttime"), std::nullopt);
  EXPECT_TRUE(panelIsClosed());
  EXPECT_EQ(alert(), nullptr);
}

TEST_F(CommonScreenTest, TheBackArrowPopsTheScreen) {
  screen->navigationItem().leftBarButtonItem()->sendAction();
  EXPECT_EQ(topName(), "root");
  EXPECT_EQ(screen->navigationController(), nullptr);
}

TEST_F(CommonScreenTest, APoppedScreenIsNotKeptAliveByThePanelItLeftBehind) {
  tapSettingsItem();
  navigation->popViewController(false);
  std::weak_ptr<commonViewControllerWithBAck> weak = screen;
  auto panel = screen->settingPopup;
  auto button = screen->hideSettingPopUpButton;
  screen.reset();
  clock->advance(0.3);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(panel->superview(), navigation->view()) << "nothing removes the panel";
  button->sendActions(kit::ControlEvent::touchUpInside);  // a tap with no screen left does nothing
}

TEST_F(ScreenFixture, CommonScreenWithoutNavigationControllerBuildsThePanelButAddsItNowhere) {
  auto screen = std::make_shared<commonViewControllerWithBAck>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  ASSERT_NE(screen->settingPopup, nullptr);
  ASSERT_NE(screen->hideSettingPopUpButton, nullptr);
  EXPECT_EQ(screen->settingPopup->superview(), nullptr);
  EXPECT_EQ(screen->hideSettingPopUpButton->superview(), nullptr);
  screen->navigationItem().leftBarButtonItem()->sendAction();  // back does nothing
  screen->navigationItem().rightBarButtonItem()->sendAction();
  EXPECT_EQ(screen->settingPopup->window(), nullptr) << "opened, it still appears nowhere";
  EXPECT_EQ(window->rootViewController(), screen);
}

}  // namespace
