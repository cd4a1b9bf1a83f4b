/*
 * Tests the input bar: a text view between a left and a right view that grows upward as its text
 * wraps and asks a delegate before each change. Its keyboard observer view posts the keyboard
 * frame with the bar's height added on top. The fixture pins a bar to the screen bottom, attaches
 * the observer and a recording delegate, and subscribes to the observer's notification to collect
 * the reported heights. Responder::reset runs in both SetUp and TearDown, so keyboard state does
 * not carry between tests.
 */
#include "kit/ui/InputBar.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"

namespace kit {
namespace {

// With kit's measurer a character of the bar's 14-point font is 7 wide and a line 16.8 high;
// between a 70-point left view and a 44-point right view a line holds 35 characters.
constexpr double kOneLine = 44;                      // the default height
constexpr double kTwoLines = 6 + 2 * 16.8 + 6 + 12;  // insets, two lines, margins
// Exactly fills one line, so one more character forces the wrap.
const std::string kFullLine(35, 'a');

struct BarDelegate : InputBarDelegate {
  std::vector<std::string> calls;
  void inputBarDidEndEditing(InputBar&) override { calls.push_back("end"); }
  bool inputBarShouldChangeText(InputBar&, TextRange, const std::string& replacement) override {
    calls.push_back("change '" + replacement + "'");
    // Refusing "x" lets a test see a rejected change vanish from the text.
    return replacement != "x";
  }
};

class InputBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Responder::reset();
    bar->setFrame({0, Screen::height - 44, Screen::width, 44});
    bar->setLeftView(View::make(Rect{0, 0, 70, 44}));
    bar->setRightView(View::make(Rect{0, 0, 44, 44}));
    bar->setKeyboardObserver(observer);
    bar->setDelegate(delegate);
    bar->textView()->setPlaceholder("Type here..");
    screen->addSubview(bar);
    bar->layoutIfNeeded();
    // The token is kept as a fixture member for the whole test.
    frames = NotificationCenter::defaultCenter().addObserver(
        KeyboardObserverView::keyboardFrameChangedNotification, [this](const Notification& n) {
          // at() throws if the end-frame key is missing, and any_cast throws if its value is not a
          // Rect.
          posted.push_back(std::any_cast<Rect>(n.userInfo.at(Responder::keyboardFrameEndKey)).height());
        });
  }
  void TearDown() override { Responder::reset(); }

  std::shared_ptr<View> screen = View::make(Screen::bounds());
  std::shared_ptr<InputBar> bar = View::make<InputBar>();
  std::shared_ptr<KeyboardObserverView> observer = View::make<KeyboardObserverView>();
  std::shared_ptr<BarDelegate> delegate = std::make_shared<BarDelegate>();
  std::vector<double> posted;  // keyboard heights the observer reported
  ObserverToken frames;
};

TEST_F(InputBarTest, GrowsUpwardsAsItsTextWrapsAndShrinksWhenCleared) {
  bar->textView()->typeText(kFullLine);
  // 35 characters still fit one line, so the height stays at 44.
  EXPECT_EQ(bar->frame().height(), kOneLine);
  bar->textView()->typeText("b");
  EXPECT_DOUBLE_EQ(bar->frame().height(), kTwoLines);
  // Growth moves the top edge up: y falls by as much as the height rises.
  EXPECT_DOUBLE_EQ(bar->frame().maxY(), Screen::height) << "the bottom edge stays";
  EXPECT_DOUBLE_EQ(observer->frame().height(), kTwoLines);
  bar->layoutIfNeeded();
  // The text view takes the bar's height minus the 12 of margins.
  EXPECT_DOUBLE_EQ(bar->textView()->frame().height(), kTwoLines - 12);
  EXPECT_DOUBLE_EQ(bar->rightView()->frame().maxY(), kTwoLines) << "the buttons stay at the bottom";

  bar->textView()->typeText(std::string(400, 'c'));
  // Text longer than the cap stops growing at InputBar::maxHeight.
  EXPECT_EQ(bar->frame().height(), InputBar::maxHeight);

  bar->textView()->setText("");
  // Telling the bar of the change makes it recompute its height, back to the one-line frame at the
  // bottom.
  bar->textViewDidChange(*bar->textView());
  EXPECT_EQ(bar->frame(), (Rect{0, Screen::height - 44, Screen::width, 44}));
}

TEST_F(InputBarTest, ThePlaceholderShowsOnlyWhileTheTextIsEmpty) {
  EXPECT_FALSE(bar->textView()->placeholderLabel()->isHidden());
  EXPECT_EQ(bar->textView()->placeholder(), "Type here..");
  bar->textView()->typeText("a");
  EXPECT_TRUE(bar->textView()->placeholderLabel()->isHidden());
  bar->textView()->deleteBackward();
  EXPECT_FALSE(bar->textView()->placeholderLabel()->isHidden());
}

TEST_F(InputBarTest, TheDelegateIsAskedBeforeEachChangeAndToldWhenEditingEnds) {
  bar->textView()->typeText("axb");
  EXPECT_EQ(bar->text(), "ab");
  bar->textView()->resignFirstResponder();
  // Each typed character is offered to the delegate separately; the refused "x" is left out of the
  // text.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"change 'a'", "change 'x'", "change 'b'", "end"}));
}

TEST_F(InputBarTest, TheObserverReportsTheKeyboardWithTheBarsRoomOnTopOfIt) {
  // This observer belongs to no editing bar, so it never posts; every entry in posted comes from
  // the bar's observer.
  auto other = View::make<KeyboardObserverView>();  // rides on no keyboard: says nothing
  bar->textView()->typeText(kFullLine);
  EXPECT_EQ(bar->textView()->keyboardFrame().height(), Responder::keyboardHeight + kOneLine);
  bar->textView()->typeText("b");
  bar->textView()->resignFirstResponder();
  // Three posts: on starting to type, after the wrap, and when editing ends, which still carries
  // the two-line height.
  EXPECT_EQ(posted, (std::vector<double>{Responder::keyboardHeight + kOneLine, Responder::keyboardHeight + kTwoLines,
                                         Responder::keyboardHeight + kTwoLines}));
  EXPECT_FALSE(observer->isRiding());
}

}  // namespace
}  // namespace kit
