// The building blocks screens are made of: wiring, the notes behaviour and the pop-up column.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ManualClockTest.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TextView.h"
#include "ui/Controls.h"
#include "ui/Notes.h"
#include "ui/PopUpLayout.h"
#include "ui/Wiring.h"

namespace {

using kit::ControlEvent;
using kit::Rect;

// It is a View, so View::make and weakSelf can produce it as a shared owner for the wiring.
class Counting : public kit::View {
 public:
  void tapped() { ++taps; }
  // It takes the sender, so it checks that wire accepts both signatures.
  void tappedBy(kit::Control&) { ++senderTaps; }
  int taps = 0;
  int senderTaps = 0;
};

// It is derived so the test can wire a member pointer of the base against a derived owner.
class CountingMore : public Counting {
 public:
  void swiped(kit::GestureRecognizer&) { ++swipes; }
  int swipes = 0;
};

// ---- wiring

TEST(Wiring, WiringAMethodAgainReplacesItsTargetAndADeadOwnerIsNotCalled) {
  auto owner = kit::View::make<CountingMore>();
  auto button = kit::View::make<kit::Button>();
  // As a reused cell's configure does: the same methods, wired on every pass.
  for (int pass = 0; pass < 3; ++pass) {
    // The two methods are wired three times over, yet the count below is 2. Wiring the same method
    // again replaces its target and does not add one.
    wire(*button, *owner, &Counting::tapped);  // inherited from the base
    wire(*button, *owner, &CountingMore::tappedBy);
  }
  EXPECT_EQ(button->targetCount(ControlEvent::touchUpInside), 2u);
  // Each wired method runs once for one send: one call to the plain method and one to the method
  // that takes the sender.
  button->sendActions(ControlEvent::touchUpInside);
  EXPECT_EQ(owner->taps, 1);
  EXPECT_EQ(owner->senderTaps, 1);

  // This wires the same method for a second event. It adds a target there and leaves touchUpInside
  // alone.
  wire(*button, *owner, &Counting::tapped, ControlEvent::valueChanged);
  button->sendActions(ControlEvent::valueChanged);
  EXPECT_EQ(owner->taps, 2) << "each event keeps its own targets";

  auto host = kit::View::make();
  auto gesture = std::make_shared<kit::TapGestureRecognizer>();
  // The host keeps the recogniser attached, so recognize() has a view to act for.
  host->addGestureRecognizer(gesture);
  wire(*gesture, *owner, &CountingMore::swiped);
  gesture->recognize();
  EXPECT_EQ(owner->swipes, 1);

  // weakSelf yields a weak pointer to the very owner that make gave.
  std::weak_ptr<CountingMore> weak = weakSelf(*owner);
  EXPECT_EQ(weak.lock(), owner);
  owner.reset();
  EXPECT_TRUE(weak.expired()) << "the control does not keep its owner alive";
  // Both sends go to an owner that has been released. They must call nothing, and afterwards the
  // button lists no touchUpInside targets.
  button->sendActions(ControlEvent::touchUpInside);
  gesture->recognize();
  EXPECT_EQ(button->targetCount(ControlEvent::touchUpInside), 0u);
}

// ---- notes

class NotesTest : public ManualClockTest {
 protected:
  // The text view goes onto a screen first, then the behaviour is attached. Attaching puts the
  // grey placeholder in.
  void SetUp() override {
    ManualClockTest::SetUp();
    screen->addSubview(textView);
    // This is the only pointer the fixture keeps. The next test shows that the text view keeps the
    // behaviour alive as well.
    notes = NotesBehaviour::attach(*textView, "Notes", kit::Color::darkGray());
  }
  std::shared_ptr<kit::View> screen = kit::View::make(Rect{0, 0, 390, 844});
  std::shared_ptr<kit::TextView> textView = makeNotesTextView(Rect{16, 100, 300, 110});
  std::shared_ptr<NotesBehaviour> notes;
};

TEST_F(NotesTest, PlaceholderShowsUntilEditingBeginsAndAnUntouchedOneGoesOutEmpty) {
  EXPECT_EQ(textView->text(), "Notes");
  EXPECT_EQ(textView->textColor(), kit::Color::darkGray());
  EXPECT_EQ(textView->layer().borderWidth, 1);
  EXPECT_EQ(textView->layer().borderColor, kit::Color::lightGray());
  // While the placeholder shows, nothing is sent.
  EXPECT_EQ(notes->textToSend(), "");

  // Typing replaces the placeholder rather than appending to it.
  textView->typeText("ab");
  EXPECT_TRUE(notes->touched());
  EXPECT_EQ(textView->text(), "ab");
  textView->deleteBackward();
  textView->deleteBackward();
  EXPECT_EQ(textView->text(), "") << "the placeholder does not come back";
  // The same text as the placeholder counts because the view was touched.
  textView->typeText("Notes");
  EXPECT_EQ(notes->textToSend(), "Notes") << "typed by the technician, so sent";
}

TEST_F(NotesTest, HoldsTwoHundredCharactersAsSeenAndLivesAsLongAsItsTextView) {
  std::weak_ptr<NotesBehaviour> weak = notes;
  notes.reset();
  ASSERT_FALSE(weak.expired()) << "the text view keeps its behaviour";
  ASSERT_TRUE(textView->becomeFirstResponder());                     // clears the placeholder
  // 199 one-byte characters plus one of two bytes makes 200 characters and 201 bytes. The bound
  // counts characters, while size() below counts bytes.
  EXPECT_TRUE(textView->paste(std::string(199, 'a') + "\xC3\xA9"));  // 200 characters, one of two bytes
  EXPECT_FALSE(textView->paste("b"));
  EXPECT_EQ(weak.lock()->textToSend().size(), 201u);
  // Leaving the screen and dropping this pointer releases the text view, and the behaviour goes
  // with it.
  textView->removeFromSuperview();
  textView.reset();
  EXPECT_TRUE(weak.expired());
}

// ---- pop-up column

TEST(PopUpColumn, StacksRowsAtTheMarginAndSplitsTheFootBetweenTwoButtons) {
  auto title = kit::View::make();
  auto hidden = kit::View::make();
  auto notes = kit::View::make();
  auto cancel = kit::View::make();
  auto submit = kit::View::make();
  // The card is 350 wide. Rows sit 16 in from each side, so each is 318 wide, and the first starts
  // at y 20.
  PopUpColumn column(350, 20);
  column.row(*title, 24, 8);
  // A row of height 0 with a gap of 0 takes no room, so the next row starts at the same y, 52,
  // which is 20 + 24 + 8.
  column.row(*hidden, 0, 0);
  column.row(*notes, 110, 16);
  // The buttons start at 52 + 110 + 16 = 178 and are 44 high. Each is (318 − 16) / 2 = 151 wide,
  // and Submit starts at 16 + 151 + 16 = 183.
  column.buttonPair(*cancel, *submit);
  EXPECT_EQ(title->frame(), (Rect{16, 20, 318, 24}));
  EXPECT_EQ(hidden->frame(), (Rect{16, 52, 318, 0}));
  EXPECT_EQ(notes->frame(), (Rect{16, 52, 318, 110}));
  EXPECT_EQ(cancel->frame(), (Rect{16, 178, 151, 44}));
  EXPECT_EQ(submit->frame(), (Rect{183, 178, 151, 44}));
  EXPECT_EQ(column.y(), 222);

  // The card is centred: x = (390 − 350) / 2 = 20 and y = (844 − 244) / 2 = 300.
  EXPECT_EQ(centredCard(Rect{0, 0, 390, 844}, 20, 350, 244), (Rect{20, 300, 350, 244}));
  // Here (300 − 400) / 2 would give −50, so the margin of 20 holds instead.
  EXPECT_EQ(centredCard(Rect{0, 0, 390, 300}, 20, 350, 400), (Rect{20, 20, 350, 400})) << "never above 20";
}

}  // namespace
