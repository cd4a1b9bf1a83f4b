// Pushes, pops, presentations and dismissals take their time on screen: the change itself is
// made at once, the window keeps the motion for the shell to draw, and touches wait it out.

#include "kit/ui/Transition.h"

#include <gtest/gtest.h>

#include "ControllerProbe.h"
#include "kit/foundation/ManualTime.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

using testing::EventLog;
using testing::makeLog;
using testing::probe;
using testing::Probe;
using Events = std::vector<std::string>;

// A shown window whose root is a navigation stack [root], on the manual clock.
class TransitionTest : public ManualTime {
 protected:
  // ManualTime is set up before anything is built, and the log is cleared last so the root's own
  // appearance, caused by showing the window, is part of no test's expectations.
  void SetUp() override {
    ManualTime::SetUp();
    root = probe("root", log);
    nav = NavigationController::withRootViewController(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    log->clear();
  }
  void TearDown() override {
    // The key window is cleared before the clock fixture is torn down, so the next test starts
    // with no key window.
    Window::resetKeyWindow();
    ManualTime::TearDown();
  }

  EventLog log = makeLog();
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<Probe> root;
  std::shared_ptr<NavigationController> nav;
};

TEST_F(TransitionTest, APushAndAPopSlideForTheNavigationDurationWhileTouchesWait) {
  auto next = probe("next", log);
  nav->pushViewController(next, true);
  // The screen has changed, with its appearance in the usual order, before anything has moved.
  EXPECT_EQ(nav->topViewController(), next);
  EXPECT_EQ(testing::appearances(log),
            (Events{"root.willDisappear", "next.willAppear", "root.didDisappear", "next.didAppear"}));
  // The transition is read through a pointer from the window; once the clock runs past its end the
  // window reports none, so this pointer is only read before advancing.
  const Transition* push = window->transition();
  ASSERT_TRUE(push);
  EXPECT_EQ(push->kind, TransitionKind::push);
  EXPECT_EQ(push->duration, kNavigationTransitionDuration);
  EXPECT_EQ(push->container.lock(), nav->view());
  EXPECT_EQ(push->arriving.lock(), next->view());
  EXPECT_EQ(push->leaving, root->view()) << "the covered screen is kept to be drawn sliding away";
  EXPECT_TRUE(window->isIgnoringTouches());

  // Touch blocking counts down from the navigation duration: 0.34 in, 0.01 is left, and the next
  // 0.01 ends both the wait and the transition, so the test expects that duration to be 0.35.
  clock->advance(0.34);
  EXPECT_TRUE(window->isIgnoringTouches());
  EXPECT_NEAR(window->touchesIgnoredFor(), 0.01, 1e-6);
  clock->advance(0.01);
  EXPECT_FALSE(window->isIgnoringTouches());
  EXPECT_FALSE(window->transition());

  // The popped screen's view outlives its controller only as long as it is drawn leaving.
  std::weak_ptr<View> poppedView = next->view();
  nav->popViewController(true);
  // With the controller gone, the transition's leaving pointer keeps the view alive; it is
  // compared directly below rather than locked.
  next.reset();
  const Transition* pop = window->transition();
  ASSERT_TRUE(pop);
  EXPECT_EQ(pop->kind, TransitionKind::pop);
  EXPECT_EQ(pop->arriving.lock(), root->view());
  EXPECT_EQ(pop->leaving, poppedView.lock());
  // Ending the transition drops its hold on the leaving view, so the weak pointer then expires.
  clock->advance(kNavigationTransitionDuration);
  EXPECT_FALSE(window->transition());
  EXPECT_TRUE(poppedView.expired());

  // Without animation, or off screen, nothing moves.
  nav->pushViewController(probe("quiet", log), false);
  EXPECT_FALSE(window->transition());
  EXPECT_FALSE(window->isIgnoringTouches());
  // This stack's view is loaded but never put in a window, so its animated push starts no
  // transition on the test window.
  auto offScreen = NavigationController::withRootViewController(probe("other", log));
  offScreen->view();
  offScreen->pushViewController(probe("hidden", log), true);
  EXPECT_FALSE(window->transition());
}

TEST_F(TransitionTest, AnAlertFadesAndAFullScreenRisesAndTheCompletionsStillRunAtOnce) {
  auto alert = AlertController::make("", "Sure?", AlertControllerStyle::alert);
  alert->addAction(AlertAction::make("OK", AlertActionStyle::defaultStyle));
  bool presented = false;
  // The completion runs inside the call, before any time passes, while the fade still has its
  // whole duration ahead.
  root->presentViewController(alert, true, [&] { presented = true; });
  EXPECT_TRUE(presented);
  const Transition* in = window->transition();
  ASSERT_TRUE(in);
  EXPECT_EQ(in->kind, TransitionKind::present);
  EXPECT_TRUE(in->fades);
  EXPECT_EQ(in->duration, kAlertTransitionDuration);
  // An alert's transition is held by the window itself, not by the navigation view.
  EXPECT_EQ(in->container.lock(), window);
  EXPECT_EQ(in->arriving.lock(), alert->view());

  // Letting the fade-in finish first means the dismissal starts a transition of its own.
  clock->advance(kAlertTransitionDuration);
  bool dismissed = false;
  root->dismissViewController(true, [&] { dismissed = true; });
  EXPECT_TRUE(dismissed);
  const Transition* out = window->transition();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->kind, TransitionKind::dismiss);
  EXPECT_EQ(out->leaving, alert->view());
  // The alert's view already has no window while it is still kept to be drawn fading out.
  EXPECT_EQ(alert->view()->window(), nullptr);
  clock->advance(kAlertTransitionDuration);

  auto sheet = probe("sheet", log);
  // A full-screen presentation slides rather than fades and takes the modal duration.
  sheet->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
  root->presentViewController(sheet, true);
  ASSERT_TRUE(window->transition());
  EXPECT_FALSE(window->transition()->fades);
  EXPECT_EQ(window->transition()->duration, kModalTransitionDuration);
  clock->advance(kModalTransitionDuration);
  EXPECT_FALSE(window->isIgnoringTouches());
  sheet->dismissViewController(false);
  EXPECT_FALSE(window->transition());
}

TEST_F(TransitionTest, TouchesAlsoWaitWhileAViewInTheWindowAnimates) {
  // The pop-up covers the whole window, inside the root's view.
  auto popUp = View::make(window->bounds());
  root->view()->addSubview(popUp);
  bool removed = false;
  // An animation of a view inside the window blocks touches until its completion has run.
  View::animate(
      0.25, [&] { popUp->setAlpha(0); },
      [&](bool) {
        popUp->removeFromSuperview();
        removed = true;
      });
  EXPECT_TRUE(window->isIgnoringTouches()) << "a closing pop-up takes the touch meant for the screen below";
  clock->advance(0.25);
  EXPECT_TRUE(removed);
  EXPECT_FALSE(window->isIgnoringTouches());

  View::animate(0.25, [] {});  // nothing moves: touches are taken
  EXPECT_FALSE(window->isIgnoringTouches());
}

}  // namespace
}  // namespace kit
