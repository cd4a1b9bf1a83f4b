/*
 * Tests text entry: typing, delegate consultation and the first-responder protocol for text
 * fields, text views and search bars, along with keyboard notifications, confirming buttons, side
 * views and how text is shown when not being edited. FieldDelegate logs every call in order and
 * answers from its flags, refusing changes that fall outside the text or exceed a grapheme limit.
 * KeyboardLog observes the default center's keyboard show and hide notifications and records each
 * end frame. Every fixture resets Responder in both SetUp and TearDown, because the current
 * responder is global state shared across tests. TextEntry puts two fields on a 390 x 844 screen
 * view, giving focus moves and endEditing a tree to work in.
 */
#include <gtest/gtest.h>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"

namespace kit {
namespace {

// Records every delegate call in order, and answers as configured.
struct FieldDelegate : TextFieldDelegate {
  std::vector<std::string> calls;
  bool allowEnd = true;
  bool allowReturn = true;
  // Compared with the grapheme count of the text after the change, so a multi-code-point emoji
  // counts as one.
  size_t limit = SIZE_MAX;  // in user-perceived characters, the way screens limit free text
  std::function<void(TextField&)> onReturn;

  void textFieldDidBeginEditing(TextField&) override { calls.push_back("begin"); }
  bool textFieldShouldEndEditing(TextField&) override {
    calls.push_back("shouldEnd");
    return allowEnd;
  }
  void textFieldDidEndEditing(TextField&) override { calls.push_back("end"); }
  bool textFieldShouldChangeCharacters(TextField& f, TextRange range, const std::string& replacement) override {
    calls.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" +
                    replacement + "'");
    // A range reaching past the text is refused before anything is counted.
    if (!text::contains(f.text(), range)) return false;
    return text::graphemeCount(text::replacing(f.text(), range, replacement)) <= limit;
  }
  bool textFieldShouldReturn(TextField& f) override {
    calls.push_back("return");
    if (onReturn) onReturn(f);
    return allowReturn;
  }
};

struct KeyboardLog {
  struct Event {
    std::string name;
    Rect frame;
  };
  std::vector<Event> events;
  ObserverToken show, hide;
  KeyboardLog() {
    auto record = [this](const Notification& n) {
      // any_cast throws if the end-frame value is not a Rect, failing the test.
      events.push_back({n.name, std::any_cast<Rect>(n.userInfo.at(Responder::keyboardFrameEndKey))});
    };
    show = NotificationCenter::defaultCenter().addObserver(Responder::keyboardWillShowNotification, record);
    hide = NotificationCenter::defaultCenter().addObserver(Responder::keyboardWillHideNotification, record);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Reduces each notification to "show" or "hide", so tests compare short sequences.
    for (const auto& e : events) out.push_back(e.name == Responder::keyboardWillShowNotification ? "show" : "hide");
    return out;
  }
};

class TextEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    Responder::reset();
    screen->addSubview(field);
    screen->addSubview(other);
    field->setDelegate(delegate);
  }
  void TearDown() override { Responder::reset(); }

  std::shared_ptr<View> screen = View::make(Rect{0, 0, 390, 844});
  std::shared_ptr<TextField> field = View::make<TextField>(Rect{20, 100, 350, 34});
  std::shared_ptr<TextField> other = View::make<TextField>(Rect{20, 150, 350, 34});
  std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
};

TEST_F(TextEntry, TypingBeginsEditingAndOffersEachCharacterBeforeApplyingIt) {
  int changed = 0;
  field->addAction(
      "changed", [&] { ++changed; }, ControlEvent::editingChanged);
  // typeText returns how many characters went in. It first makes the field first responder (the
  // "begin" call), then offers each character at the caret, 0+0 and then 1+0, before applying it.
  // editingChanged fires once per applied character.
  EXPECT_EQ(field->typeText("ab"), 2u);
  EXPECT_EQ(field->text(), "ab");
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(Responder::current(), field);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "change 0+0 'a'", "change 1+0 'b'"}));
  EXPECT_EQ(changed, 2);
}

TEST_F(TextEntry, ARefusedChangeLeavesTheTextAlone) {
  delegate->limit = 3;
  field->setText("ab");
  // With a limit of 3 and "ab" already set, "c" makes 3 and passes. "d" or "é" would make 4, so
  // typeText reports 1. Pasting "x" is refused the same way, while deleteBackward shortens the
  // text and is allowed.
  EXPECT_EQ(field->typeText("cdé"), 1u);
  EXPECT_EQ(field->text(), "abc");
  EXPECT_FALSE(field->paste("x"));
  EXPECT_TRUE(field->deleteBackward());
  EXPECT_EQ(field->text(), "ab");
}

TEST_F(TextEntry, CharactersAreUserPerceivedCharacters) {
  delegate->limit = 2;
  // With a limit of 2, "e" with its accent and the toned thumbs up fill both places, so "x" would
  // be a third and is refused.
  field->typeText("e\u0301👍🏽x");  // e + combining accent, thumbs up with skin tone
  EXPECT_EQ(field->text(), "e\u0301👍🏽");
  field->deleteBackward();
  EXPECT_EQ(field->text(), "e\u0301");
  // Ranges are in UTF-8 bytes. Backspace removes from byte 3, after "e" (1 byte) and the combining
  // accent (2 bytes), across 8 bytes: the thumbs up and its skin tone at 4 each.
  EXPECT_EQ(delegate->calls.back(), "change 3+8 ''");
}

TEST_F(TextEntry, SetTextInCodeAsksNothing) {
  // setText in code bypasses the delegate and does not start editing.
  field->setText("typed by code");
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_FALSE(field->isEditing());
}

TEST_F(TextEntry, AChangeOutsideTheTextIsNotApplied) {
  field->setText("abc");
  // Location 2 with length 5 runs past the three-byte text, so the delegate refuses the change.
  EXPECT_FALSE(field->replaceText(TextRange{2, 5}, "x"));
  EXPECT_EQ(field->text(), "abc");
}

TEST_F(TextEntry, ADisabledFieldCannotBeEditedAndANonInteractiveOneCannotBeTyped) {
  field->setEnabled(false);
  // A disabled field refuses both first responder and typing. With interaction off, typing fails
  // the way a user's tap would, but becomeFirstResponder in code still works.
  EXPECT_FALSE(field->becomeFirstResponder());
  EXPECT_EQ(field->typeText("a"), 0u);
  field->setEnabled(true);
  field->setUserInteractionEnabled(false);
  EXPECT_EQ(field->typeText("a"), 0u) << "nobody can tap into it";
  EXPECT_TRUE(field->becomeFirstResponder()) << "code may still start editing";
}

TEST_F(TextEntry, MovingToAnotherFieldEndsTheFirstWithoutHidingTheKeyboard) {
  KeyboardLog keyboard;
  // Moving focus asks the first field shouldEnd and then ends it, and other becomes current. The
  // keyboard posts a second show rather than a hide, and hides only when the last responder
  // resigns.
  field->becomeFirstResponder();
  other->becomeFirstResponder();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "shouldEnd", "end"}));
  EXPECT_EQ(Responder::current(), other);
  EXPECT_EQ(keyboard.names(), (std::vector<std::string>{"show", "show"}));
  other->resignFirstResponder();
  EXPECT_EQ(keyboard.names(), (std::vector<std::string>{"show", "show", "hide"}));
  EXPECT_EQ(Responder::current(), nullptr);
}

TEST_F(TextEntry, AFieldThatRefusesToEndKeepsEditing) {
  delegate->allowEnd = false;
  field->becomeFirstResponder();
  // Refusing to end blocks other's takeover, a plain resign and an unforced endEditing, each
  // logging one "shouldEnd". A forced endEditing ends without asking, so the log shows three asks
  // and one end.
  EXPECT_FALSE(other->becomeFirstResponder());
  EXPECT_FALSE(field->resignFirstResponder());
  EXPECT_FALSE(screen->endEditing(false));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(screen->endEditing(true)) << "forced: not asked";
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "shouldEnd", "shouldEnd", "shouldEnd", "end"}));
}

TEST_F(TextEntry, EndEditingReachesOnlyTheViewsOwnSubtree) {
  auto elsewhere = View::make();
  // endEditing on a view with no editing descendant returns true. A detached view cannot end the
  // screen's field.
  EXPECT_TRUE(elsewhere->endEditing(false));
  field->becomeFirstResponder();
  EXPECT_TRUE(elsewhere->endEditing(false));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(screen->endEditing(false));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "shouldEnd", "end"}));
}

TEST_F(TextEntry, RemovingTheEditedFieldFromTheTreeEndsEditing) {
  KeyboardLog keyboard;
  field->becomeFirstResponder();
  screen->removeFromSuperview();  // not in a tree: nothing happens
  EXPECT_TRUE(field->isFirstResponder());
  auto container = View::make();
  // Once screen has a superview, removing it ends the editing it contains and posts the hide.
  container->addSubview(screen);
  screen->removeFromSuperview();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(delegate->calls.back(), "end");
  EXPECT_EQ(keyboard.names(), (std::vector<std::string>{"show", "hide"}));
}

// A button that confirms what was typed ends the editing as resigning does, asking first; any
// other button leaves it alone. What the action saw of the editing is logged with the calls.
TEST_F(TextEntry, OnlyAConfirmingButtonEndsTheEditingAndItAsksTheFieldFirst) {
  KeyboardLog keyboard;
  auto plain = View::make<Button>(Rect{20, 300, 100, 44});
  auto confirm = View::make<Button>(Rect{140, 300, 100, 44});
  confirm->setConfirmsEditing(true);
  EXPECT_FALSE(plain->confirmsEditing());
  // Both buttons log whether the field is still editing when their action runs. A plain tap leaves
  // the field editing. The confirming tap asks shouldEnd and ends the editing before its action,
  // so it logs plain "action".
  for (const auto& button : {plain, confirm}) {
    screen->addSubview(button);
    button->addAction(
        "log", [this] { delegate->calls.push_back(field->isEditing() ? "action, editing" : "action"); },
        ControlEvent::touchUpInside);
  }
  field->typeText("4");
  ASSERT_TRUE(plain->tap());
  EXPECT_TRUE(field->isFirstResponder()) << "the keyboard stays up under a plain button";
  ASSERT_TRUE(confirm->tap());
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"begin", "change 0+0 '4'", "action, editing", "shouldEnd", "end", "action"}));
  EXPECT_EQ(keyboard.names(), (std::vector<std::string>{"show", "hide"}));

  // A field that refuses to end keeps editing; the action runs all the same.
  delegate->calls.clear();
  delegate->allowEnd = false;
  field->becomeFirstResponder();
  // When the end is refused, the confirming tap still runs its action, which sees the field still
  // editing.
  ASSERT_TRUE(confirm->tap());
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "shouldEnd", "action, editing"}));

  // Nothing being edited: the action alone.
  delegate->allowEnd = true;
  field->resignFirstResponder();
  delegate->calls.clear();
  // With nothing being edited, the confirming tap only runs its action.
  ASSERT_TRUE(confirm->tap());
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"action"}));
}

TEST_F(TextEntry, AConfirmingButtonEndsTheEditingOfItsOwnScreenOnly) {
  // Two screens side by side in one window-like container: the button on the first, the field
  // being edited on the second.
  auto container = View::make(Rect{0, 0, 780, 844});
  auto first = ViewController::make();
  auto firstView = View::make(Rect{0, 0, 390, 844});
  first->setView(firstView);
  container->addSubview(firstView);
  auto second = ViewController::make();
  second->setView(screen);
  container->addSubview(screen);
  auto confirm = View::make<Button>(Rect{20, 300, 100, 44});
  confirm->setConfirmsEditing(true);
  firstView->addSubview(confirm);
  field->becomeFirstResponder();
  // The button is on the first controller's view and the field is on the second's, so the tap
  // leaves the field editing. Moved into a card on the field's own screen, the same button ends
  // it.
  ASSERT_TRUE(confirm->tap());
  EXPECT_TRUE(field->isFirstResponder());
  // The same button on the field's screen, inside a card, ends it.
  auto card = View::make(Rect{0, 400, 390, 200});
  screen->addSubview(card);
  card->addSubview(confirm);
  ASSERT_TRUE(confirm->tap());
  EXPECT_FALSE(field->isFirstResponder());
}

// The same for a text view: its delegate is asked too.
TEST(ConfirmingButton, EndsATextViewsEditingAskingItsDelegate) {
  struct Notes : TextViewDelegate {
    std::vector<std::string> calls;
    bool textViewShouldEndEditing(TextView&) override {
      calls.push_back("shouldEnd");
      return true;
    }
    void textViewDidEndEditing(TextView&) override { calls.push_back("end"); }
  };
  Responder::reset();
  auto screen = View::make(Rect{0, 0, 390, 844});
  auto notes = View::make<TextView>(Rect{20, 100, 350, 90});
  auto delegate = std::make_shared<Notes>();
  notes->setDelegate(delegate);
  auto submit = View::make<Button>(Rect{20, 300, 100, 44});
  submit->setConfirmsEditing(true);
  submit->addAction(
      "log", [&] { delegate->calls.push_back("action"); }, ControlEvent::touchUpInside);
  screen->addSubview(notes);
  screen->addSubview(submit);
  notes->typeText("cooler 2");
  // typeText started editing. The confirming tap asks the view's delegate shouldEnd, ends, and
  // only then runs the action.
  ASSERT_TRUE(submit->tap());
  EXPECT_FALSE(notes->isFirstResponder());
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldEnd", "end", "action"}));
  Responder::reset();
}

TEST_F(TextEntry, KeyboardFrameFollowsTheInputViews) {
  KeyboardLog keyboard;
  field->becomeFirstResponder();
  // A plain keyboard is 336 high at the screen's bottom. With a 216-point input view and a
  // 44-point accessory, it is 216 + 44 = 260. On resign, the hide notification reports the same
  // 260-high frame.
  EXPECT_EQ(keyboard.events.back().frame, (Rect{0, Screen::height - 336, Screen::width, 336}));
  auto picker = View::make<PickerView>(Rect{0, 0, Screen::width, 216});
  auto toolbar = View::make(Rect{0, 0, Screen::width, 44});
  other->setInputView(picker);
  other->setInputAccessoryView(toolbar);
  other->becomeFirstResponder();
  EXPECT_EQ(keyboard.events.back().frame, (Rect{0, Screen::height - 260, Screen::width, 260}));
  other->resignFirstResponder();
  EXPECT_EQ(keyboard.events.back().frame, (Rect{0, Screen::height - 260, Screen::width, 260}));
}

TEST_F(TextEntry, AnInputViewInstalledWhenEditingBeginsIsInTheKeyboardFrame) {
  KeyboardLog keyboard;
  struct Installs : TextFieldDelegate {
    // The input view is set during the begin call, yet the show notification reports 216. So the
    // frame is computed after the delegate's begin call.
    void textFieldDidBeginEditing(TextField& f) override { f.setInputView(View::make(Rect{0, 0, 390, 216})); }
  };
  auto installs = std::make_shared<Installs>();
  field->setDelegate(installs);
  field->becomeFirstResponder();
  EXPECT_EQ(keyboard.events.back().frame.height(), 216);
}

TEST_F(TextEntry, ReturnKeyAsksTheDelegateWhichMayMoveToTheNextField) {
  field->setReturnKeyType(ReturnKeyType::next);
  delegate->onReturn = [this](TextField&) { other->becomeFirstResponder(); };
  int exits = 0;
  field->addAction(
      "exit", [&] { ++exits; }, ControlEvent::editingDidEndOnExit);
  // When not editing, pressReturn returns false. Typing "\n" presses return: the delegate moves
  // focus to other, and editingDidEndOnExit fires once.
  EXPECT_FALSE(field->pressReturn()) << "not editing: no return key";
  field->typeText("a\n");
  EXPECT_EQ(Responder::current(), other);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(field->returnKeyType(), ReturnKeyType::next);
}

TEST_F(TextEntry, ADeadDelegateIsNotCalled) {
  // With its delegate gone, the field still takes typing and resigns without anyone being asked.
  delegate.reset();
  EXPECT_EQ(field->typeText("ok"), 2u);
  EXPECT_TRUE(field->resignFirstResponder());
}

TEST_F(TextEntry, LeftViewFollowsItsModeAndNarrowsTheText) {
  auto padding = View::make(Rect{0, 0, 10, field->frame().height()});
  field->setLeftView(padding);
  // The left-view mode defaults to never. always shows the view and narrows the text rect by its
  // 10 points: 350 - 10 = 340. whileEditing hides it until the field becomes first responder.
  EXPECT_FALSE(field->isLeftViewShown()) << "never, by default";
  field->setLeftViewMode(TextFieldViewMode::always);
  EXPECT_TRUE(field->isLeftViewShown());
  EXPECT_EQ(padding->superview(), field);
  EXPECT_FALSE(padding->isHidden());
  EXPECT_EQ(field->textRect(), (Rect{10, 0, 340, 34}));
  field->setLeftViewMode(TextFieldViewMode::whileEditing);
  EXPECT_TRUE(padding->isHidden());
  field->becomeFirstResponder();
  EXPECT_FALSE(padding->isHidden());
}

TEST(TextFieldSideViews, SideViewsStayCentredWhenTheFieldIsResized) {
  auto field = View::make<TextField>(Rect{0, 0, 200, 30});
  auto icon = View::make(Rect{0, 0, 20, 20});
  field->setRightView(icon);
  field->setRightViewMode(TextFieldViewMode::always);
  // The right view sits at the right edge, centred vertically: x 200 - 20 = 180, y (30 - 20) / 2 =
  // 5. At 300 x 50 this becomes x 280, y 15, and the text rect is 280 wide.
  EXPECT_EQ(icon->frame(), (Rect{180, 5, 20, 20}));
  field->setFrame(Rect{0, 0, 300, 50});
  field->layoutIfNeeded();
  EXPECT_EQ(icon->frame(), (Rect{280, 15, 20, 20}));
  EXPECT_EQ(field->textRect(), (Rect{0, 0, 280, 50}));
}

TEST_F(TextEntry, AttributedPlaceholderColour) {
  field->setPlaceholder("Email");
  // A plain placeholder carries no colour; the attributed setter sets both the text and the
  // colour.
  EXPECT_FALSE(field->hasAttributedPlaceholderColor());
  field->setAttributedPlaceholder("Search", Color::white());
  EXPECT_EQ(field->placeholder(), "Search");
  EXPECT_EQ(field->placeholderColor(), Color::white());
}

// Not being edited, a field shows its text as a label would: in the direction of its first strong
// character, against the side it starts from when aligned naturally, and cut at its tail between
// characters when wider than its text rect (10-point text: 5 points a character; a 50-point rect
// holds nine and the "…"). A placeholder is cut so too; secure text is a row of bullets.
TEST_F(TextEntry, ANotEditedFieldShowsItsTextAsALabelInItsDirectionCutAtItsTail) {
  struct Case {
    const char* text;
    const char* placeholder;
    TextAlignment alignment;
    bool secure;
    const char* shown;
    WritingDirection direction;
    TextAlignment resolved;
  };
  using enum TextAlignment;
  constexpr auto ltr = WritingDirection::leftToRight;
  constexpr auto rtl = WritingDirection::rightToLeft;
  // Direction follows the first strong character, skipping digits and dashes, so "12 —" still runs
  // right to left. Natural alignment resolves to the start side, while explicit center and left
  // are kept. Secure text shows one bullet per character and runs left to right: eight fit whole,
  // and a seventeen-character secret is cut after nine.
  const Case cases[] = {
      {"Central Reference Laboratory", "", natural, false, "Central R…", ltr, left},
      {"مختبر الشفاء للتحاليل", "", natural, false, "مختبر الش…", rtl, right},
      {"12 — מעבדת הדסה", "", natural, false, "12 — מעבד…", rtl, right},  // digits first: still the Hebrew's
      {"Lab 7 — مختبر الشفاء", "", natural, false, "Lab 7 — م…", ltr, left},
      {"مختبر", "", natural, false, "مختبر", rtl, right},  // fits: whole
      {"مختبر الشفاء للتحاليل", "", center, false, "مختبر الش…", rtl, center},
      {"مختبر الشفاء للتحاليل", "", left, false, "مختبر الش…", rtl, left},
      {"", "اختر المختبر من القائمة", natural, false, "اختر المخ…", rtl, right},
      {"", "Select Laboratory", natural, false, "Select La…", ltr, left},
      {"سر مختوم", "", natural, true, "••••••••", ltr, left},
      {"كلمة السر الطويلة", "", natural, true, "•••••••••…", ltr, left},
  };
  field->setFrame(Rect{20, 100, 50, 34});
  field->setFont(Font::system(10));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text[0] ? c.text : c.placeholder);
    field->setText(c.text);
    field->setPlaceholder(c.placeholder);
    field->setTextAlignment(c.alignment);
    field->setSecureTextEntry(c.secure);
    EXPECT_EQ(field->displayedText(), c.shown);
    EXPECT_EQ(field->writingDirection(), c.direction);
    EXPECT_EQ(field->resolvedTextAlignment(), c.resolved);
  }
  // While editing, the whole text, which the field scrolls to show the caret; a placeholder,
  // which is never edited, stays cut.
  field->setSecureTextEntry(false);
  field->setText("مختبر الشفاء للتحاليل");
  field->becomeFirstResponder();
  // While editing, the whole text is shown; an empty field still shows its placeholder cut.
  EXPECT_EQ(field->displayedText(), "مختبر الشفاء للتحاليل");
  field->setText("");
  field->setPlaceholder("Select Laboratory");
  EXPECT_EQ(field->displayedText(), "Select La…");
}

// A border keeps the text off its edges: the text rect, and with it the cut, is narrower.
TEST_F(TextEntry, ABorderedFieldsTextRectKeepsOffTheBorder) {
  field->setFrame(Rect{20, 100, 64, 34});
  field->setFont(Font::system(10));
  field->setText("مختبر الشفاء للتحاليل");
  EXPECT_EQ(field->textRect(), (Rect{0, 0, 64, 34}));
  // Unbordered, 64 points hold eleven characters and "…". A rounded border narrows the rect by
  // kBorderTextInset on each side, leaving room for only nine.
  EXPECT_EQ(field->displayedText(), "مختبر الشفا…");
  field->setBorderStyle(TextBorderStyle::roundedRect);
  EXPECT_EQ(field->textRect(), (Rect{TextField::kBorderTextInset, 0, 64 - 2 * TextField::kBorderTextInset, 34}));
  EXPECT_EQ(field->displayedText(), "مختبر الش…");
}

// Text view

struct ViewDelegate : TextViewDelegate {
  std::vector<std::string> calls;
  bool refuseNewline = false;
  void textViewDidBeginEditing(TextView&) override { calls.push_back("begin"); }
  void textViewDidEndEditing(TextView&) override { calls.push_back("end"); }
  bool textViewShouldChangeText(TextView& v, TextRange, const std::string& replacement) override {
    calls.push_back("change '" + replacement + "'");
    if (refuseNewline && replacement == "\n") {
      // Resigns first, so editing ends before the newline is refused.
      v.resignFirstResponder();
      return false;
    }
    return true;
  }
  void textViewDidChange(TextView& v) override { calls.push_back("did change '" + v.text() + "'"); }
};

class TextViewEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    Responder::reset();
    textView->setDelegate(delegate);
  }
  void TearDown() override { Responder::reset(); }
  std::shared_ptr<TextView> textView = View::make<TextView>(Rect{0, 0, 300, 100});
  std::shared_ptr<ViewDelegate> delegate = std::make_shared<ViewDelegate>();
};

TEST_F(TextViewEntry, TypingAsksThenAppliesThenTells) {
  textView->typeText("a\nb");
  EXPECT_EQ(textView->text(), "a\nb");
  // Each typed character is asked about, applied, then reported, with the full text after it.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "change 'a'", "did change 'a'", "change '\n'",
                                                       "did change 'a\n'", "change 'b'", "did change 'a\nb'"}));
}

// A placeholder cleared when editing begins must not swallow the first typed character.
TEST_F(TextViewEntry, TypingLandsAfterADelegateThatClearsThePlaceholderOnBegin) {
  struct ClearsPlaceholder : TextViewDelegate {
    void textViewDidBeginEditing(TextView& v) override {
      if (v.text() == "Write Notes") v.setText("");
    }
  };
  auto clears = std::make_shared<ClearsPlaceholder>();
  textView->setDelegate(clears);
  textView->setText("Write Notes");
  // The delegate empties the view when editing begins. Typing then starts from the empty text, so
  // nothing of the old text or the first typed character is lost. The field behaves the same.
  textView->typeText("abc");
  EXPECT_EQ(textView->text(), "abc");

  auto field = View::make<TextField>(Rect{0, 0, 200, 30});
  struct ClearsField : TextFieldDelegate {
    void textFieldDidBeginEditing(TextField& f) override { f.setText(""); }
  };
  auto clearsField = std::make_shared<ClearsField>();
  field->setDelegate(clearsField);
  field->setText("old");
  field->typeText("xy");
  EXPECT_EQ(field->text(), "xy");
}

TEST_F(TextViewEntry, ADelegateMayEndEditingOnReturnAndRefuseIt) {
  delegate->refuseNewline = true;
  textView->typeText("hi\n");
  // The newline is refused after the delegate resigned, so the text stays "hi" and the last call
  // is "end".
  EXPECT_EQ(textView->text(), "hi");
  EXPECT_FALSE(textView->isFirstResponder());
  EXPECT_EQ(delegate->calls.back(), "end");
}

TEST_F(TextViewEntry, SetTextTellsNothingAndANonEditableViewIsNotTyped) {
  textView->setText("Notes");
  EXPECT_TRUE(delegate->calls.empty());
  textView->setEditable(false);
  // A non-editable view takes no typing and will not become first responder.
  EXPECT_EQ(textView->typeText("x"), 0u);
  EXPECT_FALSE(textView->becomeFirstResponder());
}

TEST_F(TextViewEntry, BoundsChangeHookRunsAfterEachChange) {
  std::vector<Rect> seen;
  textView->setBoundsChangeHandler([&](TextView& v) { seen.push_back(v.bounds()); });
  textView->setFrame(Rect{0, 0, 300, 100});    // unchanged
  textView->setFrame(Rect{10, 10, 300, 100});  // moved only: the bounds are the same
  textView->setFrame(Rect{10, 10, 200, 100});
  textView->setContentOffset({0, 5});
  // Only changes to bounds call the handler. The same frame, and a move that keeps the size, do
  // not. The narrower frame does, and so does the offset, which moves the bounds origin to (0, 5).
  EXPECT_EQ(seen, (std::vector<Rect>{{0, 0, 200, 100}, {0, 5, 200, 100}}));
}

TEST_F(TextViewEntry, ContainerDefaultsAndSettings) {
  // Defaults: an 8-point top and bottom inset and 5 points of line fragment padding.
  EXPECT_EQ(textView->textContainerInset(), (EdgeInsets{8, 0, 8, 0}));
  EXPECT_EQ(textView->lineFragmentPadding(), 5);
  textView->setTextContainerInset({3, 8, 4, 5});
  textView->setLineFragmentPadding(0);
  EXPECT_EQ(textView->textContainerInset(), (EdgeInsets{3, 8, 4, 5}));
  EXPECT_EQ(textView->lineFragmentPadding(), 0);
}

// Search bar

struct SearchDelegate : SearchBarDelegate {
  std::vector<std::string> calls;
  void searchBarTextDidBeginEditing(SearchBar& bar) override {
    calls.push_back("begin");
    // Shows the cancel button, animated, when editing begins; the end handler hides it, animated.
    bar.setShowsCancelButton(true, true);
  }
  void searchBarTextDidEndEditing(SearchBar& bar) override {
    calls.push_back("end");
    bar.setShowsCancelButton(false, true);
  }
  void searchBarTextDidChange(SearchBar&, const std::string& text) override { calls.push_back("text '" + text + "'"); }
  void searchBarSearchButtonClicked(SearchBar& bar) override {
    calls.push_back("search");
    bar.resignFirstResponder();
  }
  void searchBarCancelButtonClicked(SearchBar& bar) override {
    calls.push_back("cancel");
    bar.setText("");
    bar.setShowsCancelButton(false, false);
    bar.resignFirstResponder();
  }
};

class SearchEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    Responder::reset();
    bar->setDelegate(delegate);
  }
  void TearDown() override { Responder::reset(); }
  std::shared_ptr<SearchBar> bar = View::make<SearchBar>();
  std::shared_ptr<SearchDelegate> delegate = std::make_shared<SearchDelegate>();
};

TEST_F(SearchEntry, TypingReportsEachChangeAndTheSearchKey) {
  bar->typeText("Jo\n");
  bar->clear();
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"begin", "text 'J'", "text 'Jo'", "search", "end", "begin", "text ''"}));
  // "\n" presses search, whose delegate resigns and so ends editing. clear then begins editing
  // again and reports the empty text. The last cancel-button change, hiding it at end, was
  // animated.
  EXPECT_TRUE(bar->lastCancelButtonChangeAnimated());
}

// A search bar's text, or its placeholder while it is empty, runs and lies as a naturally aligned
// label's.
TEST_F(SearchEntry, ItsTextOrPlaceholderRunsInItsOwnDirectionAndLiesWhereItStarts) {
  const struct {
    const char* text;
    const char* placeholder;
    WritingDirection direction;
    TextAlignment resolved;
  } cases[] = {
      {"", "Search", WritingDirection::leftToRight, TextAlignment::left},
      {"", "بحث", WritingDirection::rightToLeft, TextAlignment::right},
      {"מעבדה 12", "Search", WritingDirection::rightToLeft, TextAlignment::right},
      {"12 مختبر", "Search", WritingDirection::rightToLeft, TextAlignment::right},
      {"ORD-808 مختبر", "بحث", WritingDirection::leftToRight, TextAlignment::left},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    bar->setText(c.text);
    bar->setPlaceholder(c.placeholder);
    EXPECT_EQ(bar->writingDirection(), c.direction);
    EXPECT_EQ(bar->resolvedTextAlignment(), c.resolved);
  }
}

TEST_F(SearchEntry, CancelOnlyWhileShownAndSetTextReportsNothing) {
  // Cancel fails until the button shows, which typing arranges through the delegate. The cancel
  // handler clears the text without a "text ''" report, hides the button unanimated, and resigns,
  // which logs "end".
  EXPECT_FALSE(bar->clickCancelButton());
  bar->typeText("x");
  EXPECT_TRUE(bar->showsCancelButton());
  EXPECT_TRUE(bar->clickCancelButton());
  EXPECT_EQ(bar->text(), "");
  EXPECT_FALSE(bar->showsCancelButton());
  EXPECT_FALSE(bar->lastCancelButtonChangeAnimated()) << "hidden without animation on cancel";
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "text 'x'", "cancel", "end"}));
}

}  // namespace
}  // namespace kit
