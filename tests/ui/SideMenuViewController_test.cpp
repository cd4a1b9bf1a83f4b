#include "ui/SideMenuViewController.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScreenFixture.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TableView.h"
#include "model/SharedState.h"
#include "session/LoginVC.h"
#include "ui/SidemenuuTableViewCell.h"

namespace {

using kit::Rect;

constexpr double W = 390;
constexpr double H = 844;
// The panel is three quarters of the width, 292.5, and sits fully left of the window while closed,
// at x −292.5.
const Rect kClosedPanel{-W * 0.75, 0, W * 0.75, H};
const Rect kOpenPanel{0, 0, W * 0.75, H};
// The dim strip is the quarter to the right of the open panel, starting at x 292.5 and 97.5 wide.
// It is 100 taller than the window.
const Rect kDimStrip{W * 0.75, 0, W * 0.25, H + 100};

// Signed in, on the dashboard stand-in at the bottom of the stack.
class SideMenuTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    screen = launchOnDashboard();
  }
  // The left bar button item is the menu button that the loaded screen puts there.
  void tapMenuItem(SideMenuViewController& s) { app.tap(*s.navigationItem().leftBarButtonItem()); }
  // The wait of 0.3 lets the opening animation end, so the dim has shrunk to the strip.
  void openMenu() {
    tapMenuItem(*screen);
    app.advance(0.3);
  }
  // A person's tap on a row of the open panel.
  void selectRow(SideMenuViewController& s, int row) { app.selectRow(*s.sidebarView->TableView, row); }
  // Closed means all three together: the panel is back off-screen, the dim is hidden, and the dim
  // is sized to the screen's bounds again.
  bool menuIsClosed(const SideMenuViewController& s) const {
    return s.sidebarView->frame() == kClosedPanel && s.blackScreen->isHidden() &&
           s.blackScreen->frame() == s.viewIfLoaded()->bounds();
  }

  std::shared_ptr<MenuScreen> screen;
};

TEST_F(SideMenuTest, LoadingReplacesTheBackArrowAndBuildsTheClosedMenuInTheNavigationControllersView) {
  EXPECT_EQ(screen->title(), "");
  ASSERT_NE(screen->btnMenu, nullptr);
  EXPECT_EQ(screen->navigationItem().leftBarButtonItem(), screen->btnMenu);
  EXPECT_EQ(screen->btnMenu->image()->name, "menu");
  EXPECT_EQ(screen->btnMenu->tintColor(), kit::Color::white());
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->image()->name, "dot-bg") << "the settings item stays";
  // The 44 comes only with a navigation controller. Without one, further down, the height is 47.
  EXPECT_EQ(screen->topbbarHeight, 47 + 44);

  const auto& nav = app.navigation()->view();
  // The panel, dim and hide button go into the navigation controller's view, not the screen's own
  // view. That way they cover the bar, and they stay behind when the screen is popped.
  EXPECT_EQ(screen->sidebarView->superview(), nav);
  EXPECT_EQ(screen->blackScreen->superview(), nav);
  EXPECT_EQ(screen->Hidebutton->superview(), nav);
  EXPECT_EQ(screen->sidebarView->frame(), kClosedPanel);
  // The panel's 100 sits above the dim's 99, so the panel takes the touches on its own area.
  EXPECT_EQ(screen->sidebarView->layer().zPosition, 100);
  EXPECT_EQ(screen->blackScreen->layer().zPosition, 99);
  EXPECT_EQ(screen->sidebarView->backgroundColor(), kit::Color::clear());
  EXPECT_TRUE(screen->blackScreen->isHidden());
  EXPECT_EQ(screen->blackScreen->backgroundColor(), kit::Color::black().withAlpha(0.5));
  EXPECT_TRUE(screen->Hidebutton->isHidden());
  EXPECT_EQ(screen->Hidebutton->backgroundColor(), kit::Color::black().withAlpha(0.6));
  // The panel's delegate is weak, and it points at the screen seen as its SidebarViewDelegate.
  EXPECT_EQ(screen->sidebarView->delegate.lock().get(), static_cast<SidebarViewDelegate*>(screen.get()));
  EXPECT_FALSE(screen->Sidemenushowing);
}

TEST_F(SideMenuTest, MenuItemSlidesThePanelInAndDimsOnlyTheStripBesideItOnceTheAnimationEnds) {
  tapMenuItem(*screen);
  EXPECT_TRUE(screen->Sidemenushowing);
  EXPECT_FALSE(screen->blackScreen->isHidden());
  EXPECT_EQ(screen->sidebarView->frame(), kOpenPanel);
  EXPECT_EQ(screen->sidebarView->lastAnimation()->duration, 0.3);
  EXPECT_EQ(screen->sidebarView->backgroundColor(), kit::Color::patternImageNamed("background-bg"));
  // The dim covers the whole screen while the panel slides in.
  EXPECT_EQ(screen->blackScreen->frame(), (Rect{0, 0, W, H})) << "the whole screen until the animation ends";

  // The dim is still full-screen at 0.29 s. It becomes the strip exactly when the 0.3 s animation
  // completes.
  app.advance(0.29);
  EXPECT_EQ(screen->blackScreen->frame(), (Rect{0, 0, W, H}));
  app.advance(0.01);
  EXPECT_EQ(screen->blackScreen->frame(), kDimStrip);
  EXPECT_EQ(viewAt({W * 0.75 + 20, 400}), screen->blackScreen) << "the strip catches touches";
  EXPECT_TRUE(isInside(viewAt({100, 500}), *screen->sidebarView->TableView)) << "the panel takes its own";
}

TEST_F(SideMenuTest, RightActionOpensTheMenuWithoutThePatternBackground) {
  // This path opens the same menu but keeps the panel's background clear instead of the pattern
  // image.
  screen->btnRightAction();
  app.advance(0.3);
  EXPECT_EQ(screen->sidebarView->frame(), kOpenPanel);
  EXPECT_EQ(screen->sidebarView->backgroundColor(), kit::Color::clear());
  EXPECT_EQ(screen->blackScreen->frame(), kDimStrip);
}

// A screen with a menu button of its own, as the dashboard has.
class WhiteMenuScreen : public MenuScreen {
 public:
  // This is the subclass's own way of opening, passing the panel colour itself.
  void ownMenuButton() { openSideMenu(kit::Color::white()); }
};

TEST_F(SideMenuTest, ASubclassOpensTheSameMenuWithAWhitePanelThatEveryGestureCloses) {
  auto own = std::make_shared<WhiteMenuScreen>();
  app.navigation()->pushViewController(own, false);
  own->ownMenuButton();
  EXPECT_TRUE(own->Sidemenushowing);
  EXPECT_EQ(own->sidebarView->backgroundColor(), kit::Color::white());
  app.advance(0.3);
  EXPECT_EQ(own->blackScreen->frame(), kDimStrip);
  // The panel's own recogniser catches a swipe that starts on the panel.
  EXPECT_TRUE(swipeAt({100, 500}, kit::SwipeDirection::left));
  EXPECT_TRUE(menuIsClosed(*own));
}

TEST_F(SideMenuTest, TapOnTheDimStripClosesTheMenu) {
  openMenu();
  EXPECT_TRUE(tapAt({W * 0.75 + 20, 400}));
  EXPECT_TRUE(menuIsClosed(*screen));
  EXPECT_EQ(screen->sidebarView->lastAnimation()->duration, 0.3);
  // Closing by tap leaves the showing flag set.
  EXPECT_TRUE(screen->Sidemenushowing) << "only the swipe clears the flag";
  EXPECT_EQ(app.topController(), screen);
}

TEST_F(SideMenuTest, LeftSwipeOnTheStripOrThePanelClosesTheMenuAndARightSwipeDoesNot) {
  openMenu();
  // A right swipe is not handled at all, so the call returns false.
  EXPECT_FALSE(swipeAt({W * 0.75 + 20, 400}, kit::SwipeDirection::right));
  EXPECT_FALSE(menuIsClosed(*screen));

  EXPECT_TRUE(swipeAt({W * 0.75 + 20, 400}, kit::SwipeDirection::left));
  EXPECT_TRUE(menuIsClosed(*screen));
  EXPECT_FALSE(screen->Sidemenushowing);

  openMenu();
  // The recogniser is attached when the menu opens, so a swipe on the panel is heard only while
  // the menu is open.
  EXPECT_TRUE(swipeAt({100, 500}, kit::SwipeDirection::left)) << "the panel's own recogniser, attached on opening";
  EXPECT_TRUE(menuIsClosed(*screen));
  EXPECT_FALSE(screen->Sidemenushowing);
}

TEST_F(SideMenuTest, SwipeDoesNothingOnceTheFlagIsClearedEvenWithTheMenuOpen) {
  openMenu();
  screen->Sidemenushowing = false;  // as a subclass that manages the menu itself may leave it
  // The swipe is still handled, but with the flag cleared it leaves the panel where it is.
  EXPECT_TRUE(swipeAt({W * 0.75 + 20, 400}, kit::SwipeDirection::left));
  EXPECT_EQ(screen->sidebarView->frame(), kOpenPanel);
}

TEST_F(SideMenuTest, ProfileTapOnTheNameOrATouchOnTheUserImageClosesTheMenu) {
  openMenu();
  app.tap(*screen->sidebarView->UserNameLabel);
  EXPECT_TRUE(menuIsClosed(*screen));

  openMenu();
  auto& panel = *screen->sidebarView;
  const auto image = panel.userImageView->frame();
  panel.touchesBegan({image.x() + 5, image.y() + 5});
  EXPECT_TRUE(menuIsClosed(*screen));

  openMenu();
  // The point near the panel's bottom lies on the table, not on the image, so the touch leaves the
  // menu open.
  panel.touchesBegan({20, H - 5});  // on the table, not the image
  EXPECT_FALSE(menuIsClosed(*screen));
}

// ---- the items

struct ItemCase {
  const char* name;
  int row;
  // The flags are strings, "" or "1". They are set on the shared globals before the menu opens.
  const char* homeFlag;
  const char* collectedFlag;
  // The top screen's class name is compared, so the case cannot tell a new dashboard from the old
  // one. The stack size check below can.
  const char* top;  // the screen on top afterwards
  const char* homeFlagAfter;
  const char* collectedFlagAfter;
};

// Some traced cases: with both flags "1", Home pushes a new HomeVC and clears only the home flag.
// Collected Clients instead clears only the collected flag and pushes nothing. Row 5 maps to no
// item, so it only closes the menu and leaves both flags as they were.
const ItemCase kItems[] = {
    {"Home from the dashboard", 0, "", "", "HomeVC", "", ""},
    {"Home from collected clients", 0, "1", "1", "HomeVC", "", "1"},
    {"Collected Clients from the dashboard", 1, "", "", "CollectedVC", "", ""},
    {"Collected Clients from collected clients", 1, "1", "1", "HomeVC", "1", ""},
    {"Supply Hubs Nearby", 2, "1", "1", "NearByViewController", "1", "1"},
    {"Messages", 3, "", "", "MessageVC", "", ""},
    {"a row past the items", 5, "1", "", "HomeVC", "1", ""},
};

TEST_F(SideMenuTest, EachItemClosesTheMenuThenOpensItsScreenAsTheFlagsSay) {
  for (const auto& c : kItems) {
    SCOPED_TRACE(c.name);
    // The stack goes back to the dashboard on each pass, while the flags are reset right after.
    app.navigation()->popToRootViewController(false);
    menuHomeFromCollected = c.homeFlag;
    menuCollectedFromCollected = c.collectedFlag;
    openMenu();
    // Rows 0 to 4 are in the table. Row 5 is not, so the delegate is called with what
    // sidebarItemForRow gives for it.
    if (c.row < 5) {
      selectRow(*screen, c.row);
    } else {
      screen->sidebarDidSelect(sidebarItemForRow(c.row));
    }
    EXPECT_TRUE(menuIsClosed(*screen));
    EXPECT_EQ(topName(), c.top);
    const bool pushed = app.topController() != screen;
    EXPECT_EQ(app.stack().size(), pushed ? 2u : 1u) << "pushed on top, nothing popped";
    EXPECT_EQ(menuHomeFromCollected, c.homeFlagAfter);
    EXPECT_EQ(menuCollectedFromCollected, c.collectedFlagAfter);
    // None of these rows raises an alert. Row 4, Log out, is tested on its own.
    EXPECT_EQ(app.alertSeen(), std::nullopt);
  }
}

TEST_F(SideMenuTest, AfterHomeFromCollectedClientsTheNewDashboardsFirstCollectedClientsOnlyClosesTheMenu) {
  menuHomeFromCollected = "1";
  menuCollectedFromCollected = "1";
  openMenu();
  selectRow(*screen, 0);
  auto dashboard = std::dynamic_pointer_cast<MenuScreen>(app.topController());
  ASSERT_NE(dashboard, nullptr);
  ASSERT_NE(dashboard, screen);

  // The row is chosen without waiting for the opening animation.
  tapMenuItem(*dashboard);
  selectRow(*dashboard, 1);
  // The first selection clears the collected flag and pushes nothing, so the next one pushes
  // CollectedVC.
  EXPECT_EQ(app.topController(), dashboard) << "the flag left by the collected-clients screen";
  EXPECT_EQ(menuCollectedFromCollected, "");

  tapMenuItem(*dashboard);
  selectRow(*dashboard, 1);
  EXPECT_EQ(topName(), "CollectedVC");

  // The home flag was already used up on the first dashboard, so Home here only closes the menu.
  dashboard->sidebarDidSelect(SidebarItem::home);
  EXPECT_EQ(topName(), "CollectedVC") << "a second Home only closes the menu";
}

TEST_F(SideMenuTest, LogOutThenCancelLeavesEverythingButTheClosedMenu) {
  app.defaults().setString("loggedin", "YES");
  openMenu();
  // Row 4 is Log out. It closes the menu before the alert shows.
  selectRow(*screen, 4);
  EXPECT_TRUE(menuIsClosed(*screen));
  EXPECT_EQ(app.alertSeen(), (testsupport::AlertSeen{"", "Are you sure!! you want to logout?.", {"Logout", "Cancel"}}));
  EXPECT_EQ(app.alert()->actions()[0]->style(), kit::AlertActionStyle::destructive);
  EXPECT_EQ(app.alert()->actions()[1]->style(), kit::AlertActionStyle::cancel);

  // Cancel dismisses the alert and writes nothing to the defaults.
  app.tapAlertAction("Cancel");
  EXPECT_EQ(app.alertSeen(), std::nullopt);
  EXPECT_EQ(app.topController(), screen);
  EXPECT_EQ(app.defaults().stringForKey("loggedin"), "YES");
  EXPECT_EQ(app.defaults().stringForKey("isfirsttime"), std::nullopt);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC"}));
}

TEST_F(SideMenuTest, LogOutThenLogoutStoresNoUnderBothKeysAndTheLoginScreenReplacesTheStack) {
  app.defaults().setString("loggedin", "YES");
  app.defaults().setString("User_Name", "Ada Byron");
  openMenu();
  selectRow(*screen, 4);
  // Logout writes "no" under two keys and changes no other key. The login screen then becomes the
  // whole stack, with no request sent.
  app.tapAlertAction("Logout");
  EXPECT_EQ(app.defaults().stringForKey("loggedin"), "no");
  EXPECT_EQ(app.defaults().stringForKey("isfirsttime"), "no");
  EXPECT_EQ(app.defaults().stringForKey("User_Name"), "Ada Byron") << "no key is removed";
  EXPECT_TRUE(app.topIs<LoginVC>());
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC"})) << "no Back into the signed-in screens";
  EXPECT_TRUE(app.requests().empty()) << "no server request";
}

TEST_F(SideMenuTest, SettingsLogoutOfAMenuScreenLeavesItForTheLoginScreen) {
  // This path goes through the settings item and its logout button, and it reaches the same alert.
  app.tap(*screen->navigationItem().rightBarButtonItem());
  app.tap(*screen->logoutPopupButton);
  app.tapAlertAction("Logout");
  EXPECT_EQ(app.defaults().stringForKey("loggedin"), "no");
  EXPECT_EQ(app.defaults().stringForKey("isfirsttime"), "no");
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC"}));
}

TEST_F(SideMenuTest, APoppedMenuScreenIsNotKeptAliveByThePanelsItLeftInTheNavigationView) {
  auto pushed = std::make_shared<MenuScreen>();
  app.navigation()->pushViewController(pushed, false);
  tapMenuItem(*pushed);
  auto panel = pushed->sidebarView;
  app.navigation()->popViewController(false);
  std::weak_ptr<MenuScreen> weak = pushed;
  pushed.reset();
  // Advancing lets the opening animation end after the pop. Its completion must not be what keeps
  // the screen alive.
  app.advance(0.3);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(panel->superview(), app.navigation()->view()) << "nothing removes the panel";
  // The panel's delegate was weak, so a row chosen after the screen is gone reaches nothing.
  panel->TableView->selectRow(kit::IndexPath{0, 2});  // no delegate left: nothing happens
  EXPECT_EQ(app.topController(), screen);
}

TEST_F(ScreenTest, MenuScreenWithoutNavigationControllerAddsNothingAndItsPushesDoNothing) {
  auto screen = std::make_shared<MenuScreen>();
  showWithoutNavigation(screen);
  // With no navigation bar the height is 47 alone, and the panels are added to no view.
  EXPECT_EQ(screen->topbbarHeight, 47);
  EXPECT_EQ(screen->sidebarView->superview(), nullptr);
  EXPECT_EQ(screen->blackScreen->superview(), nullptr);
  EXPECT_EQ(screen->Hidebutton->superview(), nullptr);

  menuHomeFromCollected = "1";
  // Opening the menu here shows nothing, and the rows below push nothing. The home flag is still
  // consumed.
  screen->btnMenuAction();
  // The panel is on no screen, so no finger reaches it: its rows are chosen as the panel would.
  for (int row : {0, 1, 2, 3}) screen->sidebarView->TableView->selectRow(kit::IndexPath::forRow(row, 0));
  app.settle();
  EXPECT_EQ(app.window().rootViewController(), screen);
  EXPECT_EQ(app.window().topViewController(), screen);
  EXPECT_EQ(menuHomeFromCollected, "") << "the flag is used up even though nothing could be pushed";
}

// ---- the panel

class SidebarPanelTest : public ScreenTest {};

TEST_F(SidebarPanelTest, ListsTheFiveItemsWithTheirIconsInRowsOfAQuarterOfTheOpenHeightOverTen) {
  auto screen = launchOnDashboard();
  app.tap(*screen->btnMenu);
  auto& table = *screen->sidebarView->TableView;
  table.layoutIfNeeded();
  // There are five items, in this order, each with its own image name.
  ASSERT_EQ(table.numberOfRowsInSection(0), 5);
  const std::pair<const char*, const char*> expected[] = {{"Home", "interface"},
                                                          {"Collected Clients", "signs"},
                                                          {"Supply Hubs Nearby", "mylocationIcon"},
                                                          {"Messages", "(Message)"},
                                                          {"Log out", "multimedia-option"}};
  for (int row = 0; row < 5; ++row) {
    auto cell = std::dynamic_pointer_cast<SidemenuuTableViewCell>(table.cellForRowAtIndexPath({0, row}));
    ASSERT_NE(cell, nullptr) << row;
    EXPECT_EQ(cell->reuseIdentifier(), "SideMenuCell");
    EXPECT_EQ(cell->Namelabel->text(), expected[row].first);
    EXPECT_EQ(cell->Namelabel->textColor(), kit::Color::darkGray());
    EXPECT_EQ(cell->imageview->image()->name, expected[row].second);
    EXPECT_EQ(cell->selectionStyle(), kit::TableViewCellSelectionStyle::none);
    // The row height is H × 0.75 / 10 = 63.3, taken from the window height.
    EXPECT_DOUBLE_EQ(table.rectForRow({0, row}).height(), H * 0.75 / 10);
  }
  // Rows outside 0 to 4 map to no item.
  EXPECT_EQ(sidebarItemForRow(5), std::nullopt);
  EXPECT_EQ(sidebarItemForRow(-1), std::nullopt);
}

TEST_F(SidebarPanelTest, ShowsTheStoredImageAndNameOrTheDefaultsWhenNoTextIsStored) {
  struct Case {
    const char* name;
    // The values are JSON, so a case can store a value that is not a string.
    std::optional<nlohmann::json> image;
    std::optional<nlohmann::json> userName;
    const char* shownImage;
    const char* shownName;
  };
  const Case cases[] = {
      {"both stored", "lab_logo", "Ada Byron", "lab_logo", "Ada Byron"},
      {"nothing stored", std::nullopt, std::nullopt, "Tavu_Laboratories", ""},
      {"values of another kind", 7, true, "Tavu_Laboratories", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both keys are cleared first, so one case's stored values do not carry into the next.
    app.defaults().removeObject("Tavu_Laboratories");
    app.defaults().removeObject("User_Name");
    // Only string values are shown. A number or a bool falls back to the default image and an
    // empty name, as the third case expects.
    if (c.image) app.defaults().setObject("Tavu_Laboratories", *c.image);
    if (c.userName) app.defaults().setObject("User_Name", *c.userName);
    // A new panel is made for each case because the panel reads the defaults when it is made.
    auto panel = SidebarView::make(Rect{0, 0, W * 0.75, H});
    ASSERT_NE(panel->userImageView->image(), nullptr);
    EXPECT_EQ(panel->userImageView->image()->name, c.shownImage);
    EXPECT_EQ(panel->EmailLabel->text(), c.shownName);
    EXPECT_EQ(panel->EmailLabel->font(), kit::Font::system(17));
  }
}

TEST_F(SidebarPanelTest, PartsFollowTheUserImageAndTheTableReachesThePanelsBottom) {
  // The panel is 700 high, yet the image is sized from H = 844: about 234.4 wide and 100.5 high,
  // at y 57. The table's bottom follows the panel's 700 instead.
  auto panel = SidebarView::make(Rect{-W * 0.75, 0, W * 0.75, 700});
  const Rect image = panel->userImageView->frame();
  EXPECT_EQ(image, (Rect{15, 47 + 10, H / 1.8 * 0.5, H / 3 / 2.8}));
  const Rect name = panel->UserNameLabel->frame();
  EXPECT_DOUBLE_EQ(name.y(), image.maxY() + H / 3.8 * 0.5 * 0.125);
  EXPECT_EQ(name.x(), 19);
  EXPECT_DOUBLE_EQ(panel->EmailLabel->frame().y(), name.maxY() + 3);
  const Rect table = panel->TableView->frame();
  // The table starts about 83.1 below the image, which is H / 2.7 × 0.25 + 5.
  EXPECT_DOUBLE_EQ(table.y(), image.maxY() + H / 2.7 * 0.25 + 5);
  EXPECT_DOUBLE_EQ(table.maxY(), 700);

  // When the panel grows to H, the table is laid out again so that its bottom stays at the panel's
  // bottom.
  panel->setFrame(Rect{0, 0, W * 0.75, H});
  EXPECT_DOUBLE_EQ(panel->TableView->frame().maxY(), H) << "the table keeps to the bottom as the panel grows";
}

}  // namespace
