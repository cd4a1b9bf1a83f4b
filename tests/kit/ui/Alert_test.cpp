#include "kit/ui/AlertController.h"

#include <gtest/gtest.h>

#include "ControllerProbe.h"
#include "kit/foundation/Console.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

using testing::appearances;
using testing::EventLog;
using testing::makeLog;
using testing::probe;
using testing::Probe;
using Events = std::vector<std::string>;

std::shared_ptr<AlertController> logoutAlert(std::vector<std::string>* handled) {
  auto alert = AlertController::make("", "Are you sure!! you want to logout?.", AlertControllerStyle::alert);
  alert->addAction(AlertAction::make("Logout", AlertActionStyle::destructive,
                                     [handled](AlertAction& a) { handled->push_back(a.title()); }));
  alert->addAction(AlertAction::make("Cancel", AlertActionStyle::cancel));
  return alert;
}

// A window showing a navigation stack [home, screen].
class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = probe("home", log);
    screen = probe("screen", log);
    nav = NavigationController::withRootViewController(home);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    nav->pushViewController(screen, false);
    log->clear();
  }
  void TearDown() override { Window::resetKeyWindow(); }

  EventLog log = makeLog();
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<Probe> home;
  std::shared_ptr<Probe> screen;
  std::shared_ptr<NavigationController> nav;
};

TEST_F(PresentationTest, AScreenPresentsThroughTheWindowsRootAndTheAlertCoversTheWindow) {
  std::vector<std::string> handled;
  auto alert = logoutAlert(&handled);
  bool completed = false;
  screen->presentViewController(alert, true, [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_EQ(alert->presentingViewController(), nav);
  EXPECT_EQ(screen->presentedViewController(), alert);
  EXPECT_EQ(nav->visibleViewController(), alert);
  EXPECT_EQ(window->topViewController(), alert);
  EXPECT_EQ(alert->view()->superview(), window);
  EXPECT_EQ(alert->view()->frame(), window->bounds());
  EXPECT_TRUE(alert->isVisible());
  EXPECT_TRUE(appearances(log).empty()) << "an alert does not make the screen under it disappear";
}

TEST_F(PresentationTest, TappingAnActionDismissesTheAlertThenRunsItsHandler) {
  std::vector<std::string> handled;
  auto alert = logoutAlert(&handled);
  screen->presentViewController(alert, true);
  std::shared_ptr<ViewController> presentedDuringHandler = alert;
  alert->addAction(AlertAction::make("Check", AlertActionStyle::defaultStyle, [&](AlertAction&) {
    presentedDuringHandler = screen->presentedViewController();
  }));
  EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"Logout", "Cancel", "Check"}));

  EXPECT_TRUE(alert->tapAction("Check"));
  EXPECT_EQ(presentedDuringHandler, nullptr) << "the handler runs after the dismissal";
  EXPECT_EQ(alert->view()->superview(), nullptr);
  EXPECT_FALSE(alert->tapAction("Logout")) << "a dismissed alert takes no taps";
  EXPECT_TRUE(handled.empty());
}

TEST_F(PresentationTest, TheAlertsButtonsAreItsActionsAndATapOnOneIsATapOnTheAction) {
  std::vector<std::string> handled;
  auto alert = logoutAlert(&handled);
  screen->presentViewController(alert, true);
  EXPECT_EQ(alert->messageLabel()->text(), "Are you sure!! you want to logout?.");
  EXPECT_FALSE(alert->titleLabel()->isHidden()) << "an empty title is still a title";
  ASSERT_EQ(alert->actionButtons().size(), 2u);
  auto logout = alert->actionButtons()[1];  // right of Cancel
  EXPECT_EQ(logout->currentTitle(), "Logout");
  EXPECT_EQ(logout->currentTitleColor(), Color::systemRed());
  EXPECT_TRUE(logout->frame().minY() > alert->messageLabel()->frame().maxY());
  EXPECT_TRUE(logout->tap());
  EXPECT_EQ(handled, (std::vector<std::string>{"Logout"}));
  EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, ActionsAreFoundByTitleAndOnlyWhenEnabled) {
  std::vector<std::string> handled;
  auto alert = logoutAlert(&handled);
  alert->actionTitled("Logout")->setEnabled(false);
  screen->presentViewController(alert, true);
  EXPECT_FALSE(alert->tapAction("Logout"));
  EXPECT_FALSE(alert->tapAction("logout"));
  EXPECT_EQ(screen->presentedViewController(), alert);
  EXPECT_TRUE(alert->tapAction("Cancel")) << "an action without a handler still dismisses";
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_EQ(alert->actionTitled("Cancel")->style(), AlertActionStyle::cancel);
  EXPECT_EQ(alert->actionTitled("Missing"), nullptr);
}

TEST_F(PresentationTest, ASecondPresentationWhileOneIsUpIsRefusedWithAWarning) {
  std::vector<std::string> handled;
  auto first = logoutAlert(&handled);
  auto second = AlertController::make("CORVANE", "Please enable location service", AlertControllerStyle::alert);
  screen->presentViewController(first, true);
  ConsoleCapture console;
  bool completed = false;
  home->presentViewController(second, true, [&] { completed = true; });  // off screen: refused too
  screen->presentViewController(second, true, [&] { completed = true; });
  EXPECT_FALSE(completed);
  EXPECT_EQ(screen->presentedViewController(), first);
  EXPECT_EQ(second->presentingViewController(), nullptr);
  ASSERT_EQ(console.lines().size(), 2u);
  EXPECT_NE(console.lines()[0].find("whose view is not in the window hierarchy"), std::string::npos);
  EXPECT_NE(console.lines()[1].find("which is already presenting"), std::string::npos);
  EXPECT_FALSE(second->tapAction("OK"));
}

TEST_F(PresentationTest, AScreenNotInTheWindowCannotPresent) {
  auto offScreen = ViewController::make();
  auto unloaded = ViewController::make();
  ConsoleCapture console;
  offScreen->view();
  offScreen->presentViewController(ViewController::make(), false);
  unloaded->presentViewController(ViewController::make(), false);
  EXPECT_FALSE(unloaded->isViewLoaded()) << "presenting does not load the presenter";
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(console.lines().size(), 2u);
}

TEST_F(PresentationTest, APopUpChildPresentsThroughTheWindowContextButNotOnceItsViewHasGone) {
  auto popup = probe("popup", log);
  screen->addChildViewController(popup);
  screen->view()->addSubview(popup->view());
  popup->didMoveToParentViewController(screen.get());

  auto offline = AlertController::make("", "No internet connection", AlertControllerStyle::alert);
  offline->addAction(AlertAction::make("OK", AlertActionStyle::defaultStyle));
  popup->presentViewController(offline, true);
  EXPECT_EQ(offline->presentingViewController(), nav);
  EXPECT_EQ(popup->presentedViewController(), offline);
  EXPECT_TRUE(offline->tapAction("OK"));

  popup->view()->removeFromSuperview();  // the pop-up closed; the controller stays a child
  ConsoleCapture console;
  auto reminder = AlertController::make(std::nullopt, "Please Remember", AlertControllerStyle::alert);
  popup->presentViewController(reminder, true);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_TRUE(console.contains("not in the window hierarchy"));
  screen->presentViewController(reminder, true);  // the screen under the pop-up can
  EXPECT_EQ(nav->presentedViewController(), reminder);
}

TEST_F(PresentationTest, DismissingWhenNothingIsPresentedDoesNothingButStillCompletes) {
  int completions = 0;
  screen->dismissViewController(true, [&] { ++completions; });
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(nav->topViewController(), screen) << "dismissal never pops";
  EXPECT_TRUE(log->empty());
}

TEST_F(PresentationTest, APresentedControllerGetsAppearanceAndCanDismissItself) {
  auto sheet = probe("sheet", log);
  screen->presentViewController(sheet, true);
  EXPECT_EQ(appearances(log), (Events{"sheet.willAppear", "sheet.didAppear"}));
  log->clear();
  sheet->dismissViewController(true);
  EXPECT_EQ(appearances(log), (Events{"sheet.willDisappear", "sheet.didDisappear"}));
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(sheet->presentingViewController(), nullptr);
}

TEST_F(PresentationTest, AFullScreenPresentationCoversThePresenterUntilDismissed) {
  auto picker = probe("picker", log);
  picker->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
  screen->presentViewController(picker, true);
  EXPECT_EQ(appearances(log),
            (Events{"screen.willDisappear", "picker.willAppear", "screen.didDisappear", "picker.didAppear"}));
  log->clear();
  screen->dismissViewController(true);
  EXPECT_EQ(appearances(log),
            (Events{"picker.willDisappear", "screen.willAppear", "picker.didDisappear", "screen.didAppear"}));
}

TEST_F(PresentationTest, DismissingTakesDownEverythingPresentedAboveAndACoveredAlertTakesNoTap) {
  std::vector<std::string> handled;
  auto lower = logoutAlert(&handled);
  auto upper = AlertController::make("Alert", "Internet Connection not Available!", AlertControllerStyle::alert);
  upper->addAction(AlertAction::make("OK", AlertActionStyle::defaultStyle));
  screen->presentViewController(lower, true);
  lower->presentViewController(upper, true);
  EXPECT_EQ(upper->presentingViewController(), lower);
  EXPECT_EQ(window->topViewController(), upper);
  EXPECT_FALSE(lower->tapAction("Logout"));

  nav->dismissViewController(false);
  EXPECT_EQ(window->topViewController(), nav);
  EXPECT_EQ(upper->view()->superview(), nullptr);
  EXPECT_EQ(lower->presentedViewController(), nullptr);
}

TEST(AlertController, KeepsTitleMessageStyleAndAContentControllerAsAChild) {
  auto wheel = ViewController::make();
  wheel->setPreferredContentSize(Size{280, 280});
  auto alert = AlertController::make(std::nullopt, "", AlertControllerStyle::alert);
  alert->setContentViewController(wheel);
  alert->addAction(AlertAction::make("Done", AlertActionStyle::defaultStyle));
  alert->addAction(AlertAction::make("Cancel", AlertActionStyle::cancel));
  EXPECT_FALSE(alert->alertTitle().has_value());
  EXPECT_EQ(alert->message(), std::optional<std::string>(""));
  EXPECT_EQ(wheel->parent(), alert);

  alert->view();
  EXPECT_TRUE(wheel->view()->isDescendantOf(*alert->panel()));
  EXPECT_EQ(wheel->view()->frame().size, (Size{280, 280}));
  EXPECT_GE(alert->panel()->frame().height(), 280 + 44);

  auto sheet = AlertController::make("Choose", "", AlertControllerStyle::actionSheet);
  for (const char* title : {"Camera", "Galary", "Document"}) {
    sheet->addAction(AlertAction::make(title, AlertActionStyle::defaultStyle));
  }
  sheet->addAction(AlertAction::make("Cancel", AlertActionStyle::cancel));
  EXPECT_EQ(sheet->preferredStyle(), AlertControllerStyle::actionSheet);
  sheet->view();
  EXPECT_GT(sheet->panel()->frame().minY(), Screen::height / 2) << "an action sheet rises from the bottom";
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

std::vector<std::string> titlesOf(const std::vector<std::shared_ptr<AlertAction>>& actions) {
  std::vector<std::string> titles;
  for (const auto& a : actions) titles.push_back(a->title());
  return titles;
}

TEST(AlertController, ActionsAreDrawnInThePlatformsOrderWhateverTheOrderTheyWereAdded) {
  using S = AlertActionStyle;
  const struct {
    const char* name;
    AlertControllerStyle style;
    std::vector<std::pair<std::string, S>> added;
    std::vector<std::string> drawn;
  } cases[] = {
      {"wheel: cancel added last goes left",
       AlertControllerStyle::alert,
       {{"Done", S::defaultStyle}, {"Cancel", S::cancel}},
       {"Cancel", "Done"}},
      {"cancel added first stays left",
       AlertControllerStyle::alert,
       {{"Cancel", S::cancel}, {"Done", S::defaultStyle}},
       {"Cancel", "Done"}},
      {"logout",
       AlertControllerStyle::alert,
       {{"Logout", S::destructive}, {"Cancel", S::cancel}},
       {"Cancel", "Logout"}},
      {"no cancel style: as added",
       AlertControllerStyle::alert,
       {{"Settings", S::defaultStyle}, {"Cancel", S::defaultStyle}},
       {"Settings", "Cancel"}},
      {"stacked: cancel last",
       AlertControllerStyle::alert,
       {{"Cancel", S::cancel}, {"Retry", S::defaultStyle}, {"Print", S::defaultStyle}},
       {"Retry", "Print", "Cancel"}},
      {"sheet: cancel last",
       AlertControllerStyle::actionSheet,
       {{"Cancel", S::cancel}, {"Camera", S::defaultStyle}, {"Galary", S::defaultStyle}, {"Document", S::defaultStyle}},
       {"Camera", "Galary", "Document", "Cancel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto alert = AlertController::make("", "", c.style);
    std::vector<std::string> added;
    for (const auto& [title, style] : c.added) {
      alert->addAction(AlertAction::make(title, style));
      added.push_back(title);
    }
    EXPECT_EQ(alert->actionTitles(), added) << "actions() keeps the order they were added in";
    EXPECT_EQ(titlesOf(alert->actionsInDisplayOrder()), c.drawn);

    // The buttons are laid out in that order: left to right on one row, or top to bottom.
    alert->view();
    const auto& buttons = alert->actionButtons();
    ASSERT_EQ(buttons.size(), c.drawn.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->currentTitle(), c.drawn[i]);
      if (i == 0) continue;
      Rect before = buttons[i - 1]->frame(), here = buttons[i]->frame();
      if (c.drawn.size() == 2 && c.style == AlertControllerStyle::alert) {
        EXPECT_EQ(here.minY(), before.minY());
        EXPECT_EQ(here.minX(), before.maxX());
      } else {
        bool setApart = c.style == AlertControllerStyle::actionSheet && c.drawn[i] == "Cancel";
        EXPECT_EQ(here.minY() > before.maxY(), setApart);
        EXPECT_GE(here.minY(), before.maxY());
      }
    }
  }
}

}  // namespace
}  // namespace kit
