// The bubble's widths and frames for the width of its text, on the phone's screen.

#include <gtest/gtest.h>

#include "messaging/MessageBubbleCell.h"

namespace {

// One phone screen size, used by every layout here; widths below are fractions of W and heights
// fractions of H.
constexpr double W = 390;
constexpr double H = 844;
constexpr kit::Size kScreen{W, H};

// Text up to W/3 wide gets a W/3 label, and text up to 3W/4 gets a W/2 label. Past 3W/4 a sent
// label grows to 3W/4 - 10 while a received label stays W/2. The bubble adds 10 or 16 to the label
// width, and which one depends on the side and the band, as the cases list.
TEST(BubbleLayout, TheTextsWidthPicksTheBubblesWidthOnEachSide) {
  struct Case {
    double oneLineWidth;
    double sentLabel, sentBubble;
    double receivedLabel, receivedBubble;
  };
  const Case cases[] = {
      {0, W / 3, W / 3 + 10, W / 3, W / 3 + 16},
      {W / 3, W / 3, W / 3 + 10, W / 3, W / 3 + 16},
      {W / 3 + 0.5, W / 2, W / 2 + 16, W / 2, W / 2 + 10},
      {W / 2, W / 2, W / 2 + 16, W / 2, W / 2 + 10},
      {W / 2 + 0.5, W / 2, W / 2 + 16, W / 2, W / 2 + 16},
      {3 * W / 4, W / 2, W / 2 + 16, W / 2, W / 2 + 16},
      {3 * W / 4 + 0.5, 3 * W / 4 - 10, 3 * W / 4, W / 2, W / 2 + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oneLineWidth);
    const BubbleLayout sent = bubbleLayout(BubbleSide::sent, c.oneLineWidth, 30, kScreen);
    EXPECT_DOUBLE_EQ(sent.labelWidth, c.sentLabel);
    EXPECT_DOUBLE_EQ(sent.bubbleWidth, c.sentBubble);
    const BubbleLayout received = bubbleLayout(BubbleSide::received, c.oneLineWidth, 30, kScreen);
    EXPECT_DOUBLE_EQ(received.labelWidth, c.receivedLabel);
    EXPECT_DOUBLE_EQ(received.bubbleWidth, c.receivedBubble);
  }
}

// t is the message height and s the square button's side. A sent bubble sits 10 from the right
// edge, and its parts stack from (5, 4): sender, message, then the date 1 below. The row is 10
// taller than the bubble.
TEST(BubbleLayout, PartsStackInsideTheBubbleAndTheButtonSitsOutsideIt) {
  const double t = 28.8;
  const double s = H / 22;
  const BubbleLayout sent = bubbleLayout(BubbleSide::sent, W / 2, t, kScreen);
  EXPECT_EQ(sent.bubble, (kit::Rect{W - (W / 2 + 16) - 10, 5, W / 2 + 16, t + H / 26 + H / 30 + 12}));
  EXPECT_EQ(sent.sender, (kit::Rect{5, 4, W / 2, H / 26}));
  EXPECT_EQ(sent.message, (kit::Rect{5, 4 + H / 26, W / 2, t}));
  EXPECT_EQ(sent.dateTime, (kit::Rect{5, 4 + H / 26 + t + 1, W / 3, H / 30}));
  EXPECT_EQ(sent.downloadButton, (kit::Rect{sent.bubble.x() - s - 5, 5, s, s}));
  EXPECT_DOUBLE_EQ(sent.rowHeight, t + H / 26 + H / 30 + 22);

  const BubbleLayout received = bubbleLayout(BubbleSide::received, W / 2, t, kScreen);
  EXPECT_EQ(received.bubble.x(), 10);
  // The received bubble here is W/2 + 10 wide from x = 10, so the button sits 5 past its right
  // edge.
  EXPECT_EQ(received.downloadButton, (kit::Rect{10 + W / 2 + 10 + 5, 5, s, s}));

  // No text: the short bubble, and a row of the sender and the date alone.
  EXPECT_DOUBLE_EQ(bubbleLayout(BubbleSide::received, 0, 0, kScreen).rowHeight, H / 26 + H / 30 + 22);
}

}  // namespace
