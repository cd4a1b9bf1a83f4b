/*
 * Tests the toast and progress-overlay helpers against a manual clock, so a toast disappears only
 * when the test advances time and never because real time passes. Each test either shows toasts on
 * a screen-sized view or drives the shared progress overlay. TearDown resets that shared overlay
 * before the clock fixture tears down, so one test's overlay state cannot leak into the next.
 */
#include "ui/ToastAndOverlay.h"

#include <gtest/gtest.h>

#include "ManualClockTest.h"
#include "kit/ui/ProgressOverlay.h"

namespace {

class ToastAndOverlayTest : public ManualClockTest {
 protected:
  void TearDown() override {
    // The overlay is reached through shared(), so it outlives each test unless it is reset here.
    kit::ProgressOverlay::shared().reset();
    ManualClockTest::TearDown();
  }
  std::shared_ptr<kit::View> screen = kit::View::make(kit::Rect{0, 0, 390, 844});
};

TEST_F(ToastAndOverlayTest, ToastDefaultsToThreeSecondsInTheCentreInAmberWithWhiteText) {
  showToast(screen, "Please Enter Email");
  auto toast = kit::Toast::current();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->message(), "Please Enter Email");
  EXPECT_EQ(toast->position(), kit::ToastPosition::centre);
  EXPECT_EQ(toast->style().backgroundColor, kit::Color::rgb(239, 187, 60));
  EXPECT_EQ(toast->style().messageColor, kit::Color::white());
  // Advancing 2.99 and then 0.01 brackets the three-second default: the toast is still visible
  // just before 3.0 and gone at exactly 3.0.
  clock->advance(2.99);
  EXPECT_TRUE(toast->isVisible());
  clock->advance(0.01);
  EXPECT_FALSE(toast->isVisible());
}

TEST_F(ToastAndOverlayTest, ANewToastReplacesTheOneOnScreenAtOnce) {
  auto first = showToast(screen, "first", 1.3);
  auto second = showToast(screen, "second", 0.8, kit::ToastPosition::bottom);
  // The first toast is hidden at once, without waiting out its own 1.3 seconds.
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(kit::Toast::current(), second);
  EXPECT_EQ(second->position(), kit::ToastPosition::bottom);
  // Only the second toast's 0.8 seconds count, after which no toast is current.
  clock->advance(0.8);
  EXPECT_EQ(kit::Toast::current(), nullptr);
}

TEST_F(ToastAndOverlayTest, OverlayShowsProgressAndLeavesAtTheStopWithNoCompletionMark) {
  progressOverlay::start();
  progressOverlay::showProgress(0.4);
  EXPECT_EQ(kit::ProgressOverlay::shared().state(), kit::ProgressOverlay::State::progress);
  EXPECT_EQ(kit::ProgressOverlay::shared().progress(), 0.4);
  progressOverlay::stop();
  // Stopping hides the overlay straight away, with no completion state shown in between.
  EXPECT_FALSE(kit::ProgressOverlay::shared().isVisible()) << "nothing stands over the message that follows";
}

}  // namespace
