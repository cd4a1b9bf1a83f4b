/*
 * Tests the navigation controller's stack with probe controllers that all write to one shared log.
 * It covers push, pop, pop-to, replacing the stack, refused pushes, the order of views added to
 * its view, the navigation bar's items and back button, and pushing before the stack is on a
 * window. The fixture makes a navigation controller with a "root" probe the root of a visible key
 * window, then clears the log so each test sees only its own events. Bar button items and toolbar
 * layout and tapping are tested at the end.
 */
#include "kit/ui/NavigationController.h"

#include <gtest/gtest.h>

#include "ControllerProbe.h"
#include "kit/foundation/Console.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

using testing::appearances;
using testing::EventLog;
using testing::makeLog;
using testing::probe;
using testing::Probe;
using Events = std::vector<std::string>;

// A navigation controller shown as the root of a visible window, with "root" at the bottom.
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = probe("root", log);
    nav = NavigationController::withRootViewController(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Without this, root's own loading and appearance would lead every expected log.
    log->clear();
  }
  // The key window is shared across tests, so it is reset after each one.
  void TearDown() override { Window::resetKeyWindow(); }

  EventLog log = makeLog();
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<Probe> root;
  std::shared_ptr<NavigationController> nav;
};

TEST_F(NavigationTest, PushLoadsTheNewTopInsideTheStackThenRunsAppearanceInThePlatformsOrder) {
  auto next = probe("next", log);
  next->value = "client 7";
  nav->pushViewController(next, true);
  // willMoveToParent comes before loadView, so the new top is already in the stack when
  // viewDidLoad runs and can see its navigation controller.
  EXPECT_EQ(*log, (Events{"next.willMoveToParent", "next.loadView", "next.viewDidLoad", "root.willDisappear",
                          "next.willAppear", "root.didDisappear", "next.didAppear", "next.didMoveToParent"}));
  EXPECT_EQ(next->valueSeenAtLoad, "client 7");
  EXPECT_TRUE(next->hadNavigationControllerAtLoad);
  EXPECT_EQ(next->navigationController(), nav);
  EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{root, next}));
  EXPECT_EQ(nav->topViewController(), next);
  EXPECT_EQ(next->view()->superview(), nav->view());
  // The covered controller's view is removed from the hierarchy, not only hidden.
  EXPECT_EQ(root->view()->window(), nullptr) << "the covered screen's view leaves the window";
}

TEST_F(NavigationTest, PopRevealsTheScreenBelowWhichAppearsAgainAndThePoppedHasNoNavigationController) {
  auto next = probe("next", log);
  nav->pushViewController(next, true);
  log->clear();

  EXPECT_EQ(nav->popViewController(true), next);
  // Only appearance entries are compared; the popped controller's parent moves are filtered out.
  EXPECT_EQ(appearances(log), (Events{"next.willDisappear", "root.willAppear", "next.didDisappear", "root.didAppear"}));
  EXPECT_EQ(next->navigationController(), nullptr);
  EXPECT_EQ(next->parent(), nullptr);
  EXPECT_EQ(root->view()->superview(), nav->view());
  EXPECT_EQ(next->view()->superview(), nullptr);

  log->clear();
  // With only the root left, popping returns null and logs nothing.
  EXPECT_EQ(nav->popViewController(true), nullptr) << "the root stays";
  EXPECT_TRUE(log->empty());
}

TEST_F(NavigationTest, ChildOfAPushedScreenFindsTheNavigationControllerThroughItsParent) {
  auto screen = probe("screen", log);
  auto popup = probe("popup", log);
  nav->pushViewController(screen, true);
  screen->addChildViewController(popup);
  auto grandChild = ViewController::make();
  popup->addChildViewController(grandChild);
  EXPECT_EQ(popup->navigationController(), nav);
  EXPECT_EQ(grandChild->navigationController(), nav);

  nav->popViewController(true);
  // Lookup goes up through parents, so it fails once the pushed screen has left the stack.
  EXPECT_EQ(popup->navigationController(), nullptr) << "a pop-up of a popped screen belongs to no stack";
  // The window's root has no navigation controller above it.
  EXPECT_EQ(nav->navigationController(), nullptr);
}

TEST_F(NavigationTest, PopToViewControllerDropsEverythingAboveWithOneTransition) {
  auto a = probe("a", log), b = probe("b", log), c = probe("c", log);
  for (auto& s : {a, b, c}) nav->pushViewController(s, true);
  log->clear();

  auto popped = nav->popToViewController(*a, true);
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
  // One transition: only the old top c and the new top a run appearance hooks; b, between them,
  // gets none.
  EXPECT_EQ(appearances(log), (Events{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(nav->topViewController(), a);

  auto stranger = ViewController::make();
  // A controller not in the stack pops nothing and leaves the stack as it was.
  EXPECT_TRUE(nav->popToViewController(*stranger, true).empty());
  EXPECT_TRUE(nav->popToViewController(*a, true).empty()) << "already on top";
  // popToRoot returns every controller above the root, here only a.
  EXPECT_EQ(nav->popToRootViewController(true), (std::vector<std::shared_ptr<ViewController>>{a}));
}

TEST_F(NavigationTest, SetViewControllersReplacesTheStack) {
  auto a = probe("a", log), b = probe("b", log);
  nav->pushViewController(a, false);
  log->clear();
  nav->setViewControllers({b, root, b, nullptr}, false);  // duplicates and nulls are dropped
  EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{b, root}));
  // The old top a disappears and the new top root appears; b, below the top, gets no appearance
  // hooks.
  EXPECT_EQ(appearances(log), (Events{"a.willDisappear", "root.willAppear", "a.didDisappear", "root.didAppear"}));
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->navigationController(), nav);
  EXPECT_FALSE(b->isViewLoaded()) << "a controller below the top loads when it is shown";
}

TEST_F(NavigationTest, RefusesToPushTheSameControllerTwiceOrANavigationController) {
  auto a = probe("a", log);
  nav->pushViewController(a, true);
  ConsoleCapture console;
  nav->pushViewController(a, true);
  nav->pushViewController(std::make_shared<NavigationController>(), true);
  nav->pushViewController(nav, true);
  // Pushing a controller already in the stack, another navigation controller or nav itself leaves
  // the stack at root and a.
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(console.lines().size(), 2u);
}

TEST_F(NavigationTest, ViewsAddedToTheNavigationViewStayAboveEachNewTop) {
  // A side-menu screen adds its panels to the navigation controller's view when it loads.
  auto panel = View::make(Rect{-292, 0, 292, 844});
  // The raised zPosition keeps the panel above views added later.
  panel->layer().zPosition = 100;
  nav->view()->addSubview(panel);

  auto next = probe("next", log);
  nav->pushViewController(next, true);
  const auto& children = nav->view()->subviews();
  ASSERT_EQ(children.size(), 3u);
  // The new top is placed at the bottom of the subviews, with the navigation bar over it and the
  // panel above both.
  EXPECT_EQ(children[0], next->view());
  EXPECT_EQ(children[1].get(), &nav->navigationBar());
  EXPECT_EQ(children[2], panel);
  // The top controller's view fills the navigation controller's bounds.
  EXPECT_EQ(next->view()->frame(), nav->view()->bounds());

  nav->popViewController(true);
  EXPECT_EQ(nav->view()->subviews().front(), root->view());
  EXPECT_EQ(nav->view()->subviews().back(), panel);
}

TEST_F(NavigationTest, TheBarShowsTheTopItemAndABackButtonThatPops) {
  root->setTitle("Home");
  auto next = probe("next", log);
  next->navigationItem().setTitle("Client");
  nav->pushViewController(next, true);
  auto& bar = nav->navigationBar();
  EXPECT_EQ(bar.topItem()->title(), "Client");
  // The back item is the item of the controller below, titled from that controller's title.
  EXPECT_EQ(bar.backItem()->title(), "Home");
  EXPECT_TRUE(bar.showsBackButton());

  auto back = BarButtonItem::withImage(Image::named("back_aro"), BarButtonItemStyle::plain);
  next->navigationItem().setLeftBarButtonItem(back);
  EXPECT_FALSE(bar.showsBackButton()) << "a left item replaces the back button";
  // With a custom left item, tapBackButton does not pop.
  nav->tapBackButton();
  EXPECT_EQ(nav->topViewController(), next);

  next->navigationItem().setLeftBarButtonItem(nullptr);
  nav->tapBackButton();
  EXPECT_EQ(nav->topViewController(), root);
  // At the root there is nothing to go back to, so no back button is shown.
  EXPECT_FALSE(bar.showsBackButton());

  nav->setNavigationBarHidden(true, false);
  EXPECT_TRUE(nav->isNavigationBarHidden());
}

TEST(NavigationOffScreen, PushingOffScreenRunsNoAppearanceUntilTheWindowShowsTheStack) {
  auto log = makeLog();
  auto root = probe("root", log);
  auto nav = NavigationController::withRootViewController(root);
  auto next = probe("next", log);
  nav->pushViewController(next, false);
  // The navigation controller's view is not loaded, so nothing inside it loads either.
  EXPECT_FALSE(next->isViewLoaded()) << "nothing loads before the navigation controller's view";
  EXPECT_TRUE(appearances(log).empty());

  auto window = std::make_shared<Window>();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // Once shown, only the top controller loads and appears; root is never loaded.
  EXPECT_EQ(appearances(log), (Events{"next.willAppear", "next.didAppear"}));
  EXPECT_TRUE(next->hadNavigationControllerAtLoad);
  EXPECT_FALSE(root->isViewLoaded());
  // No fixture here, so the test resets the key window itself.
  Window::resetKeyWindow();
}

// Bar items and toolbars

TEST(BarButtonItem, SystemItemsCarryTheirTitlesAndSpacesAreNeverTapped) {
  int taps = 0;
  auto done = BarButtonItem::system(BarButtonSystemItem::done, [&] { ++taps; });
  auto cancel = BarButtonItem::system(BarButtonSystemItem::cancel, [&] { ++taps; });
  auto space = BarButtonItem::system(BarButtonSystemItem::flexibleSpace, [&] { ++taps; });
  EXPECT_EQ(done->title(), "Done");
  EXPECT_EQ(done->style(), BarButtonItemStyle::done);
  EXPECT_EQ(cancel->title(), "Cancel");
  EXPECT_TRUE(space->isSpace());
  // A space never sends its action, and neither does a disabled item; only the first done tap
  // counts.
  EXPECT_FALSE(space->sendAction());
  EXPECT_TRUE(done->sendAction());
  done->setEnabled(false);
  EXPECT_FALSE(done->sendAction());
  EXPECT_EQ(taps, 1);
}

TEST(Toolbar, LaysOutItemsWithTheFlexibleSpaceTakingTheRestAndTapsByTitle) {
  std::vector<std::string> tapped;
  auto toolbar = std::make_shared<Toolbar>();
  toolbar->setBarStyle(BarStyle::blackTranslucent);
  toolbar->setTintColor(Color::black());
  toolbar->sizeToFit();
  // sizeToFit gives the toolbar the screen's width and a height of 44.
  EXPECT_EQ(toolbar->frame().size, (Size{Screen::width, 44}));
  toolbar->setItems({BarButtonItem::withTitle("Cancel", BarButtonItemStyle::plain, [&] { tapped.push_back("Cancel"); }),
                     BarButtonItem::system(BarButtonSystemItem::flexibleSpace),
                     BarButtonItem::system(BarButtonSystemItem::done, [&] { tapped.push_back("Done"); })});
  auto frames = toolbar->itemFrames();
  ASSERT_EQ(frames.size(), 3u);
  // Items are inset 16 from each edge.
  EXPECT_DOUBLE_EQ(frames[0].minX(), 16);
  EXPECT_DOUBLE_EQ(frames[2].maxX(), Screen::width - 16) << "the space pushes Done to the right edge";
  // The flexible space takes the width the other items leave.
  EXPECT_GT(frames[1].width(), 200);

  EXPECT_TRUE(toolbar->tapItem("Done"));
  EXPECT_TRUE(toolbar->tapItem("Cancel"));
  // A title that matches no item returns false.
  EXPECT_FALSE(toolbar->tapItem("Save"));
  toolbar->setUserInteractionEnabled(false);
  // With interaction disabled, no item can be tapped.
  EXPECT_FALSE(toolbar->tapItem("Done"));
  EXPECT_EQ(tapped, (std::vector<std::string>{"Done", "Cancel"}));
}

}  // namespace
}  // namespace kit
