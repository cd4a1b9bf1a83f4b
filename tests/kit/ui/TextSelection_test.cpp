// The caret and selection of the three text inputs: every change acts at the selection and is
// offered to the delegate first, with the range it will replace.

#include <gtest/gtest.h>

#include <functional>

#include "kit/ui/Responder.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace kit {
namespace {

// One delegate for every kind of input: records each change offered, refuses when told to.
struct Vetting : TextFieldDelegate, TextViewDelegate, SearchBarDelegate {
  std::vector<std::pair<TextRange, std::string>> offered;
  bool refuse = false;
  std::vector<TextRange> selectionWhenTold;

  bool offer(TextRange range, const std::string& replacement) {
    offered.emplace_back(range, replacement);
    return !refuse;
  }
  bool textFieldShouldChangeCharacters(TextField&, TextRange r, const std::string& s) override { return offer(r, s); }
  bool textViewShouldChangeText(TextView&, TextRange r, const std::string& s) override { return offer(r, s); }
  bool searchBarShouldChangeText(SearchBar&, TextRange r, const std::string& s) override { return offer(r, s); }
  void textViewDidChange(TextView& v) override { selectionWhenTold.push_back(v.selectedRange()); }
};

struct Input {
  std::string kind;
  std::shared_ptr<View> view;
  TextEditing* editing;
};

std::vector<Input> inputs(const std::shared_ptr<Vetting>& delegate) {
  auto field = View::make<TextField>(Rect{0, 0, 300, 34});
  field->setDelegate(delegate);
  auto textView = View::make<TextView>(Rect{0, 0, 300, 100});
  textView->setDelegate(delegate);
  auto bar = View::make<SearchBar>();
  bar->setDelegate(delegate);
  return {{"text view", textView, textView.get()}, {"search bar", bar, bar.get()}, {"text field", field, field.get()}};
}

// "a", "é" as e and a combining accent (3 bytes), a thumbs-up with a skin tone (8 bytes), "b".
const std::string kMixed = "ae\u0301\U0001F44D\U0001F3FDb";

struct EditCase {
  const char* what;
  std::string text;
  TextRange selection;
  std::function<bool(TextEditing&)> act;
  std::string after;
  TextRange selectionAfter;
  std::optional<TextRange> offered;  // what the delegate was asked to replace
};

const std::vector<EditCase> kCases = {
    {"backward over a combined character",
     kMixed,
     {4, 0},
     [](TextEditing& e) { return e.deleteBackward(); },
     "a\U0001F44D\U0001F3FDb",
     {1, 0},
     TextRange{1, 3}},
    {"forward over an emoji with its modifier",
     kMixed,
     {4, 0},
     [](TextEditing& e) { return e.deleteForward(); },
     "ae\u0301b",
     {4, 0},
     TextRange{4, 8}},
    {"typing replaces the selection",
     kMixed,
     {1, 11},
     [](TextEditing& e) { return e.typeText("xy") == 2; },
     "axyb",
     {3, 0},
     TextRange{1, 11}},
    {"paste at the caret, as one change",
     "ab",
     {1, 0},
     [](TextEditing& e) { return e.paste("\u00e9t\u00e9"); },
     "a\u00e9t\u00e9b",
     {6, 0},
     TextRange{1, 0}},
    {"delete a selection",
     "Maple Grove",
     {0, 6},
     [](TextEditing& e) { return e.deleteBackward(); },
     "Grove",
     {0, 0},
     TextRange{0, 6}},
    {"replace a range away from the caret",
     "Maple Grove",
     {11, 0},
     [](TextEditing& e) {
       return e.replaceText({0, 5}, "Oak");
     },
     "Oak Grove",
     {3, 0},
     TextRange{0, 5}},
    {"backward at the start offers an empty change",
     "ab",
     {0, 0},
     [](TextEditing& e) { return e.deleteBackward(); },
     "ab",
     {0, 0},
     TextRange{0, 0}},
    {"forward at the end offers an empty change",
     "ab",
     {2, 0},
     [](TextEditing& e) { return e.deleteForward(); },
     "ab",
     {2, 0},
     TextRange{2, 0}},
    {"a range outside the text is not applied",
     "ab",
     {1, 0},
     [](TextEditing& e) {
       return !e.replaceText({1, 5}, "x");
     },
     "ab",
     {1, 0},
     TextRange{1, 5}},
};

class TextSelection : public ::testing::Test {
 protected:
  void SetUp() override { Responder::reset(); }
  void TearDown() override { Responder::reset(); }
};

TEST_F(TextSelection, EachChangeActsAtTheSelectionAndIsOfferedWithItsRange) {
  for (const EditCase& c : kCases) {
    auto delegate = std::make_shared<Vetting>();
    for (const Input& input : inputs(delegate)) {
      SCOPED_TRACE(input.kind + ": " + c.what);
      delegate->offered.clear();
      input.view->becomeFirstResponder();
      static_cast<void>(input.editing->replaceText({0, input.editing->text().size()}, c.text));
      input.editing->setSelectedRange(c.selection);
      delegate->offered.clear();
      EXPECT_TRUE(c.act(*input.editing));
      EXPECT_EQ(input.editing->text(), c.after);
      EXPECT_EQ(input.editing->selectedRange(), c.selectionAfter);
      ASSERT_FALSE(delegate->offered.empty());
      EXPECT_EQ(delegate->offered.front().first, *c.offered);
      input.view->resignFirstResponder();
    }
  }
}

TEST_F(TextSelection, ARefusedChangeLeavesTextAndSelectionAlone) {
  auto delegate = std::make_shared<Vetting>();
  for (const Input& input : inputs(delegate)) {
    SCOPED_TRACE(input.kind);
    input.editing->typeText("Maple");
    input.editing->setSelectedRange({1, 3});
    delegate->refuse = true;
    EXPECT_EQ(input.editing->typeText("x"), 0u);
    EXPECT_FALSE(input.editing->paste("yz"));
    EXPECT_FALSE(input.editing->deleteBackward());
    EXPECT_FALSE(input.editing->deleteForward());
    EXPECT_EQ(input.editing->text(), "Maple");
    EXPECT_EQ(input.editing->selectedRange(), (TextRange{1, 3}));
    EXPECT_EQ(delegate->offered.back(), (std::pair<TextRange, std::string>{{1, 3}, ""}));
    delegate->refuse = false;
    input.view->resignFirstResponder();
  }
}

TEST_F(TextSelection, EditingBeginsWithTheCaretAtTheEndAndNewTextPutsItThere) {
  auto delegate = std::make_shared<Vetting>();
  for (const Input& input : inputs(delegate)) {
    SCOPED_TRACE(input.kind);
    auto* view = dynamic_cast<TextView*>(input.view.get());
    auto* bar = dynamic_cast<SearchBar*>(input.view.get());
    auto* field = dynamic_cast<TextField*>(input.view.get());
    auto setText = [&](std::string t) {
      if (view) view->setText(std::move(t));
      if (bar) bar->setText(std::move(t));
      if (field) field->setText(std::move(t));
    };
    setText("Notes");
    input.editing->setSelectedRange({0, 2});
    input.view->becomeFirstResponder();
    EXPECT_EQ(input.editing->selectedRange(), (TextRange{5, 0}));
    input.editing->setSelectedRange({1, 99});
    EXPECT_EQ(input.editing->selectedRange(), (TextRange{1, 4})) << "clamped to the text";
    setText("Hi");
    EXPECT_EQ(input.editing->selectedRange(), (TextRange{2, 0}));
    EXPECT_TRUE(delegate->offered.empty()) << "text from code asks nothing";
    input.view->resignFirstResponder();
  }
}

// A text view's delegate, told of a change, sees the caret already after what was put in: a
// growing input bar scrolls to it from there.
TEST_F(TextSelection, ATextViewsDelegateSeesTheCaretWhereTheChangeLeftIt) {
  auto delegate = std::make_shared<Vetting>();
  auto view = View::make<TextView>(Rect{0, 0, 300, 100});
  view->setDelegate(delegate);
  view->setText("ac");
  view->becomeFirstResponder();
  view->setSelectedRange({1, 0});
  view->typeText("b\n");
  EXPECT_EQ(view->text(), "ab\nc");
  EXPECT_EQ(delegate->selectionWhenTold, (std::vector<TextRange>{{2, 0}, {3, 0}}));
}

}  // namespace
}  // namespace kit
