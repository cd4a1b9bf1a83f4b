// Screens that slide and pop-ups that close take their time in the window: the motion is drawn,
// the window redraws only while something moves, and clicks meanwhile go nowhere.

#include <gtest/gtest.h>

#include "ShellHarness.h"
#include "kit/foundation/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Transition.h"

namespace shell::testing {
namespace {

// Two such buttons at the same place, one on each screen, show by their counts which screen a
// click reached.
std::shared_ptr<kit::Button> counter(kit::Rect frame, std::function<void()> onTap) {
  auto button = std::make_shared<kit::Button>(frame);
  button->setBackgroundColor(kit::Color::lightGray());
  button->addAction("tap", std::move(onTap), kit::ControlEvent::touchUpInside);
  return button;
}

TEST(Transitions, ADoubleClickOpensOneScreenAndItsSecondClickDoesNotReachThatScreen) {
  KitScene scene;
  auto list = kit::ViewController::make();
  auto nav = kit::NavigationController::withRootViewController(list);
  scene.window()->setRootViewController(nav);
  auto next = kit::ViewController::make();
  const kit::Rect rowArea{0, 300, 390, 60};
  int opened = 0, tappedOnNext = 0;
  list->view()->addSubview(counter(rowArea, [&] {
    ++opened;
    nav->pushViewController(next, true);
  }));
  next->view()->addSubview(counter(rowArea, [&] { ++tappedOnNext; }));
  // Lets the first screen lay out before any click, so the first click lands on its row.
  scene.settle(20);

  const QPointF row(195, 330);
  // The first click pushes with animation, and the window ignores touches while the slide runs, so
  // the second click is dropped.
  scene.doubleClick(row);
  EXPECT_EQ(opened, 1);
  // The pushed screen is already the top one while it is still sliding in.
  EXPECT_EQ(nav->topViewController(), next);
  EXPECT_EQ(tappedOnNext, 0) << "the second click went on to the screen the first one opened";

  // Once the slide is over, the new screen takes clicks.
  EXPECT_TRUE(scene.waitUntil([&] { return !scene.window()->isIgnoringTouches(); }, 2000));
  scene.click(row);
  EXPECT_EQ(tappedOnNext, 1);
  // Puts the scene's own root back in the window before the test ends.
  scene.window()->setRootViewController(scene.root());
}

TEST(Transitions, ASecondClickOnAClosingPopUpDoesNotLandOnTheScreenBelow) {
  KitScene scene;
  const kit::Rect buttonArea{95, 400, 200, 50};
  int below = 0, closes = 0;
  scene.view()->addSubview(counter(buttonArea, [&] { ++below; }));
  auto popUp = kit::View::make(scene.view()->bounds());
  popUp->setBackgroundColor(kit::Color::black().withAlpha(0.6));
  // The button's action is held by a subview of popUp; capturing popUp strongly would make it keep
  // itself alive.
  std::weak_ptr<kit::View> weakPopUp = popUp;
  popUp->addSubview(counter(buttonArea, [&closes, weakPopUp] {
    ++closes;
    // Only the fade's completion removes the pop-up, so for 0.25 it still covers the button below
    // and could take a second click.
    kit::View::animate(
        0.25, [weakPopUp] { weakPopUp.lock()->setAlpha(0); },
        [weakPopUp](bool) {
          if (auto closing = weakPopUp.lock()) closing->removeFromSuperview();
        });
  }));
  scene.view()->addSubview(popUp);
  scene.settle(20);

  const QPointF at(195, 425);
  scene.doubleClick(at);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(below, 0) << "the second click fell through the fading pop-up";

  // Once the completion has removed the pop-up, a click at the same point reaches the button
  // below.
  EXPECT_TRUE(scene.waitUntil([&] { return popUp->superview() == nullptr; }, 2000));
  scene.click(at);
  EXPECT_EQ(below, 1);
}

TEST(Transitions, APushIsDrawnSlidingInFromTheRightAndTheWindowRedrawsOnlyWhileItMoves) {
  KitScene scene;
  // With the manual clock installed, the slide moves only when advance() is called, so each
  // screenshot catches an exact point in it.
  auto clock = std::make_shared<kit::ManualClock>(kit::Clock::current().now());
  auto manualTime = kit::Clock::install(clock);
  auto first = kit::ViewController::make();
  first->view()->setBackgroundColor(kit::Color::rgb(0, 0, 255));
  auto second = kit::ViewController::make();
  second->view()->setBackgroundColor(kit::Color::systemRed());
  auto nav = kit::NavigationController::withRootViewController(first);
  scene.window()->setRootViewController(nav);
  // Repainting first lets movingArea() report on a frame that was actually drawn.
  scene.widget().repaint();
  EXPECT_TRUE(scene.widget().movingArea().isEmpty()) << "nothing moves, so no frame follows";

  nav->pushViewController(second, true);
  // Half the duration: the red screen has come in from the right and covers the middle, while the
  // blue one still shows at x = 10.
  clock->advance(kit::kNavigationTransitionDuration / 2);
  QImage midway = scene.screenshotNow("transition-push-midway");
  // The new screen has come most of the way in; the old one still shows at the left edge.
  const QPointF left(10, 500), middle(200, 500);
  EXPECT_GT(pixelAt(midway, left).blue(), pixelAt(midway, left).red());
  EXPECT_GT(pixelAt(midway, middle).red(), pixelAt(midway, middle).blue());
  scene.widget().repaint();
  EXPECT_FALSE(scene.widget().movingArea().isEmpty()) << "a frame follows while the screen slides";

  // The second half ends the slide, so red now fills even the left edge.
  clock->advance(kit::kNavigationTransitionDuration / 2);
  QImage settled = scene.screenshotNow("transition-push-settled");
  EXPECT_GT(pixelAt(settled, left).red(), pixelAt(settled, left).blue());
  scene.widget().repaint();
  EXPECT_TRUE(scene.widget().movingArea().isEmpty()) << "once the slide is over the window is idle again";
  scene.window()->setRootViewController(scene.root());
}

}  // namespace
}  // namespace shell::testing
