/*
 * Tests the toast and the shared progress overlay against a manual clock, so every timeout is
 * reached by advancing time by hand instead of waiting. ToastClockTest installs the clock and
 * clears any current toast and the overlay before and after each test; on teardown it also empties
 * the main queue and puts back the clock that was there before. Toasts adds a window with a
 * full-size screen subview to host the toasts. Overlay uses the base fixture alone.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/Toast.h"

namespace kit {
namespace {

class ToastClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The install result is kept so TearDown can undo exactly this install.
    installed = Clock::install(clock);
    Toast::hideCurrent();
    ProgressOverlay::shared().reset();
  }
  void TearDown() override {
    Toast::hideCurrent();
    ProgressOverlay::shared().reset();
    // Work queued during a test is dropped here so it cannot run in the next one.
    MainQueue::main().clear();
    installed.restore();
  }
  // Starts at rest; only advance moves time, and pendingCount shows the timers still waiting on
  // it.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  ServiceInstall installed;
};

class Toasts : public ToastClockTest {
 protected:
  void SetUp() override {
    ToastClockTest::SetUp();
    window->addSubview(screen);
  }
  // A 390 by 844 window at the origin, so the centre values below are half of these: 195 across,
  // 422 down.
  std::shared_ptr<View> window = View::make(Rect{0, 0, 390, 844});
  std::shared_ptr<View> screen = View::make(Rect{0, 0, 390, 844});
};

TEST_F(Toasts, ShowsOverItsHostWithTheAmberLookAndDefaults) {
  auto toast = Toast::show(screen, "Please Enter Email");
  ASSERT_EQ(Toast::current(), toast);
  EXPECT_EQ(toast->message(), "Please Enter Email");
  EXPECT_EQ(toast->duration(), 3.0);
  EXPECT_EQ(toast->position(), ToastPosition::centre);
  EXPECT_EQ(toast->hostView(), screen);
  // The toast keeps its host only as a reference and is not added under it.
  EXPECT_EQ(toast->view()->superview(), nullptr) << "drawn above the whole window, in no view's tree";
  EXPECT_EQ(toast->view()->backgroundColor(), Color::rgb(239, 187, 60));
  // The message label is expected as the last subview of the toast's view.
  auto label = std::dynamic_pointer_cast<Label>(toast->view()->subviews().back());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Please Enter Email");
  EXPECT_EQ(label->textColor(), Color::white());
  EXPECT_DOUBLE_EQ(toast->view()->center().y, 422) << "centred";
}

TEST_F(Toasts, BottomToastsSitNearTheBottomEdge) {
  auto toast = Toast::show(screen, "Saved", 0.8, ToastPosition::bottom);
  // The bottom edge rests bottomMargin above the host's 844-point height.
  EXPECT_DOUBLE_EQ(toast->view()->frame().maxY(), 844 - Toast::bottomMargin);
  EXPECT_DOUBLE_EQ(toast->view()->center().x, 195);
}

TEST_F(Toasts, LastsItsDurationOnTheClock) {
  auto toast = Toast::show(screen, "hi", 0.6);
  // 0.59 plus 0.01 reaches exactly the 0.6 duration, so the toast is still up just before and gone
  // just at it.
  clock->advance(0.59);
  EXPECT_NE(Toast::current(), nullptr);
  clock->advance(0.01);
  EXPECT_EQ(Toast::current(), nullptr);
  EXPECT_FALSE(toast->isVisible());
}

TEST_F(Toasts, ANewToastReplacesTheOldAtOnceAndTheOldTimerDoesNotCutTheNewOneShort) {
  auto first = Toast::show(screen, "first", 0.8);
  // The first toast is due at 0.8; the second, shown at 0.5 for 0.8, is due at 1.3.
  clock->advance(0.5);
  auto second = Toast::show(screen, "second", 0.8);
  EXPECT_EQ(Toast::current(), second);
  EXPECT_FALSE(first->isVisible());
  clock->advance(0.3);  // the first toast's time is up
  EXPECT_EQ(Toast::current(), second);
  // Now at 1.3, the second toast's own end.
  clock->advance(0.5);
  EXPECT_EQ(Toast::current(), nullptr);
}

TEST_F(Toasts, ATapTakesItAway) {
  auto toast = Toast::show(screen, "tap me");
  toast->tap();
  EXPECT_EQ(Toast::current(), nullptr);
  clock->advance(3);  // the pending timer finds nothing to do
  EXPECT_EQ(clock->pendingCount(), 0u);
}

// Over its host wherever the host lies on screen, and no touch stops at it: what lies under the
// toast (a pop-up's field, under its dim) still takes the finger.
TEST_F(Toasts, LiesOverItsHostOnScreenAndTakesNoTouches) {
  // A host placed inside a full-screen dim, with a field filling the host, for each position.
  struct Case {
    const char* what;
    Rect card;  // the host, inside the screen
    ToastPosition position;
    Point centre;  // where the toast is drawn, in window coordinates
  };
  // For the pop-up, the centre is 30 + 330 / 2 = 195 across and 200 + 300 / 2 = 350 down. The
  // bottom case's centre y is not read; its bottom edge is checked as 300 + 300 - bottomMargin.
  const Case cases[] = {
      {"a whole-screen host, centred", {0, 0, 390, 844}, ToastPosition::centre, {195, 422}},
      {"a pop-up's card, centred", {30, 200, 330, 300}, ToastPosition::centre, {195, 350}},
      {"a card moved down, at its bottom", {30, 300, 330, 300}, ToastPosition::bottom, {195, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dim = View::make(Rect{0, 0, 390, 844});
    auto card = View::make(c.card);
    // The field covers the whole card, so a hit at the toast's centre lands on it unless the toast
    // takes the touch.
    auto field = View::make(Rect{0, 0, c.card.width(), c.card.height()});
    screen->addSubview(dim);
    dim->addSubview(card);
    card->addSubview(field);
    auto toast = Toast::show(card, "please select technician", 0.8, c.position);
    Rect drawn = toast->view()->frame();
    if (c.position == ToastPosition::centre) {
      EXPECT_DOUBLE_EQ(drawn.midY(), c.centre.y);
    } else {
      EXPECT_DOUBLE_EQ(drawn.maxY(), c.card.maxY() - Toast::bottomMargin);
    }
    EXPECT_DOUBLE_EQ(drawn.midX(), c.centre.x);
    EXPECT_EQ(window->hitTest(drawn.center()), field) << "the touch goes through the toast";
    EXPECT_TRUE(toast->isVisible());
    // Removing the dim takes the card off screen before the next case builds its own.
    dim->removeFromSuperview();
  }
}

TEST_F(Toasts, LeavesWithAPopUpViewRemovedFromTheScreen) {
  auto popUp = View::make(Rect{0, 0, 390, 844});
  screen->addSubview(popUp);
  Toast::show(popUp, "Please select reason", 0.8);
  // 0.25 is well inside the 0.8 duration, so removal, not the timer, is what ends the toast.
  clock->advance(0.25);
  popUp->removeFromSuperview();
  EXPECT_EQ(Toast::current(), nullptr);
}

TEST_F(Toasts, LeavesWhenItsHostDies) {
  auto popUp = View::make(Rect{0, 0, 390, 844});
  // The pop-up is never added to a tree; dropping the only pointer destroys it, which must end the
  // toast, so the toast does not keep its host alive.
  Toast::show(popUp, "bye");
  popUp.reset();
  EXPECT_EQ(Toast::current(), nullptr);
}

TEST_F(Toasts, NothingWithoutAHost) {
  // With no host, no toast is made and no earlier current toast is set.
  EXPECT_EQ(Toast::show(nullptr, "lost"), nullptr);
  EXPECT_EQ(Toast::current(), nullptr);
}

using Overlay = ToastClockTest;

TEST_F(Overlay, StopHidesItAtOnceWithNoCompletionMarkAndNothingLeftPending) {
  auto& overlay = ProgressOverlay::shared();
  overlay.stop();
  EXPECT_FALSE(overlay.isVisible()) << "a stop with nothing shown does nothing";
  overlay.start();
  overlay.start();  // two requests
  EXPECT_EQ(overlay.state(), ProgressOverlay::State::spinning);
  // The delay argument does not defer hiding, and two starts do not need two stops.
  overlay.stop(2.0);  // the first reply ends it, whoever started it
  EXPECT_EQ(overlay.state(), ProgressOverlay::State::hidden);
  EXPECT_EQ(clock->pendingCount(), 0u);
  // A second stop is harmless, and start after it spins again from hidden.
  overlay.stop();
  overlay.start();
  EXPECT_EQ(overlay.state(), ProgressOverlay::State::spinning);
}

TEST_F(Overlay, ProgressShowsTheFractionWithinZeroAndOne) {
  auto& overlay = ProgressOverlay::shared();
  overlay.start();
  // Setting a fraction moves the overlay from spinning to showing progress.
  overlay.setProgress(0.25);
  EXPECT_EQ(overlay.state(), ProgressOverlay::State::progress);
  EXPECT_EQ(overlay.progress(), 0.25);
  // Values above one are clamped to 1.
  overlay.setProgress(7);
  EXPECT_EQ(overlay.progress(), 1);
  overlay.stop(0.5);
  EXPECT_FALSE(overlay.isVisible());
}

}  // namespace
}  // namespace kit
