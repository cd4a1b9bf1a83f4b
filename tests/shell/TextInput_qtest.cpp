// The desktop's editing keys and the mouse in the multi-line and search inputs: the caret goes
// where the person clicks, Up and Down follow the lines as drawn, and every change is offered to
// the input's delegate.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "Renderer.h"
#include "ShellHarness.h"
#include "TextLayout.h"
#include "kit/ui/InputBar.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace shell::testing {
namespace {

struct NotesDelegate : kit::TextViewDelegate {
  std::vector<std::pair<kit::TextRange, std::string>> offered;
  bool textViewShouldChangeText(kit::TextView&, kit::TextRange range, const std::string& replacement) override {
    offered.emplace_back(range, replacement);
    return true;
  }
};

struct TextViewScene : KitScene {
  std::shared_ptr<kit::TextView> notes = std::make_shared<kit::TextView>(kit::Rect{20, 120, 240, 200});
  std::shared_ptr<NotesDelegate> delegate = std::make_shared<NotesDelegate>();
  TextViewScene() {
    notes->setFont(kit::Font::system(17));
    notes->setDelegate(delegate);
    view()->addSubview(notes);
  }
  // Where byte `offset` of the notes is drawn, mid-line.
  QPointF drawnOffset(size_t offset) {
    const draw::ViewText laid = draw::viewText(*notes);
    double x = draw::viewOffsetX(laid, notes->text(), offset);
    double y = laid.top + (double(draw::viewLineOf(laid, offset)) + 0.5) * laid.lineHeight();
    return drawnAt(*notes, {x, y});
  }
};

TEST(TextInput, AClickInATextViewPlacesTheCaretAndTypingInsertsThere) {
  TextViewScene scene;
  scene.notes->setText("Gate code 41\nBack door");
  scene.click(scene.drawnOffset(5));  // between "Gate " and "code"
  ASSERT_TRUE(scene.notes->isFirstResponder());
  EXPECT_EQ(scene.notes->selectedRange(), (kit::TextRange{5, 0}));
  scene.type("new ");
  EXPECT_EQ(scene.notes->text(), "Gate new code 41\nBack door");
  EXPECT_EQ(scene.delegate->offered.front(), (std::pair<kit::TextRange, std::string>{{5, 0}, "n"}));

  // On the second line, after "Back": Shift+Home selects back to the line's start, Delete clears it.
  scene.click(scene.drawnOffset(21));
  EXPECT_EQ(scene.notes->selectedRange(), (kit::TextRange{21, 0}));
  scene.key(Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(scene.notes->selectedRange(), (kit::TextRange{17, 4}));
  scene.screenshot("text-view-selection");
  scene.key(Qt::Key_Delete);
  EXPECT_EQ(scene.notes->text(), "Gate new code 41\n door");
  EXPECT_EQ(scene.delegate->offered.back(), (std::pair<kit::TextRange, std::string>{{17, 4}, ""}));
  scene.key(Qt::Key_End);
  scene.type("s");
  EXPECT_EQ(scene.notes->text(), "Gate new code 41\n doors");
  // A blank typed at the end moves the caret on, though the line as drawn ends before it.
  scene.type(" ");
  const draw::ViewText laid = draw::viewText(*scene.notes);
  EXPECT_GT(draw::viewOffsetX(laid, scene.notes->text(), 24), draw::viewOffsetX(laid, scene.notes->text(), 23));
}

TEST(TextInput, ADragOrAShiftClickInTheEditedTextViewSelects) {
  TextViewScene scene;
  scene.notes->setText("Gate code 41\nBack door");
  scene.tap(*scene.notes);
  scene.drag(scene.drawnOffset(5), scene.drawnOffset(18));  // from "code" into the second line
  EXPECT_EQ(scene.notes->selectedRange(), (kit::TextRange{5, 13}));
  EXPECT_EQ(scene.notes->contentOffset(), (kit::Point{0, 0})) << "selecting, not scrolling";
  scene.click(scene.drawnOffset(10), Qt::ShiftModifier);  // the far end comes back to "41"
  EXPECT_EQ(scene.notes->selectedRange(), (kit::TextRange{5, 5}));
  scene.type("no ");
  EXPECT_EQ(scene.notes->text(), "Gate no 41\nBack door");
}

TEST(TextInput, CtrlAThenBackspaceClearsATextViewWithOneKey) {
  TextViewScene scene;
  scene.notes->setText("Ring twice, dog in the yard");
  scene.tap(*scene.notes);
  scene.key(Qt::Key_A, Qt::ControlModifier);
  scene.key(Qt::Key_C, Qt::ControlModifier);
  scene.key(Qt::Key_Backspace);
  EXPECT_EQ(scene.notes->text(), "");
  ASSERT_EQ(scene.delegate->offered.size(), 1u);
  EXPECT_EQ(scene.delegate->offered.front().first, (kit::TextRange{0, 27}));
  scene.key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(scene.notes->text(), "Ring twice, dog in the yard");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Ring twice, dog in the yard"));
}

TEST(TextInput, UpAndDownFollowTheWrappedLinesAsDrawn) {
  TextViewScene scene;
  scene.notes->setText("Leave the samples with the front desk nurse, never at the loading dock after six");
  scene.tap(*scene.notes);
  const std::string& text = scene.notes->text();
  draw::ViewText laid = draw::viewText(*scene.notes);
  ASSERT_GE(laid.lines.size(), 3u) << "the text wraps";
  // From the end of the last line, Up goes to the line above at about the same x.
  const double endX = draw::viewOffsetX(laid, text, text.size());
  scene.key(Qt::Key_End);
  scene.key(Qt::Key_Up);
  size_t caret = scene.notes->selectedRange().location;
  EXPECT_EQ(draw::viewLineOf(laid, caret), laid.lines.size() - 2);
  scene.key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(draw::viewLineOf(laid, scene.notes->selectedRange().location), laid.lines.size() - 3);
  EXPECT_EQ(scene.notes->selectedRange().end(), caret) << "Shift+Up selects from where the caret was";
  scene.key(Qt::Key_Down);
  scene.key(Qt::Key_Down);
  EXPECT_EQ(scene.notes->selectedRange(), (kit::TextRange{text.size(), 0})) << "back on the last line, at its end";
  EXPECT_NEAR(draw::viewOffsetX(laid, text, scene.notes->selectedRange().location), endX, 1);
  // Home and End go to the ends of the line as drawn, not of the text.
  scene.key(Qt::Key_Up);
  scene.key(Qt::Key_Home);
  const draw::ViewLine& line = laid.lines[laid.lines.size() - 2];
  EXPECT_EQ(scene.notes->selectedRange().location, line.start);
  scene.key(Qt::Key_End);
  EXPECT_EQ(scene.notes->selectedRange().location, line.end);
  EXPECT_EQ(line.caretEnd, line.end) << "a wrapped line";
  // Down from the last line goes to the end, Up from the first to the start.
  scene.key(Qt::Key_Down);
  scene.key(Qt::Key_Down);
  EXPECT_EQ(scene.notes->selectedRange().location, text.size());
  for (size_t i = 0; i < laid.lines.size(); ++i) scene.key(Qt::Key_Up);
  EXPECT_EQ(scene.notes->selectedRange().location, 0u);
}

TEST(TextInput, TypingAndTheCaretKeysKeepTheCaretsLineInSight) {
  TextViewScene scene;
  scene.notes->setFrame(kit::Rect{20, 120, 240, 80});  // room for three lines
  scene.tap(*scene.notes);
  for (const char* line : {"one", "two", "three", "four"}) {
    scene.type(line);
    scene.key(Qt::Key_Return);
  }
  scene.type("five");
  auto caretLineShown = [&] {
    const draw::ViewText laid = draw::viewText(*scene.notes);
    double top = laid.top + double(draw::viewLineOf(laid, scene.notes->selectedRange().location)) * laid.lineHeight();
    double y = scene.notes->contentOffset().y;
    return top >= y && top + laid.lineHeight() <= y + scene.notes->bounds().height();
  };
  EXPECT_GT(scene.notes->contentOffset().y, 0);
  EXPECT_TRUE(caretLineShown());
  for (int i = 0; i < 4; ++i) scene.key(Qt::Key_Up);
  EXPECT_EQ(scene.notes->contentOffset().y, 0);
  EXPECT_TRUE(caretLineShown());
  scene.key(Qt::Key_Down);
  scene.key(Qt::Key_Down);
  scene.key(Qt::Key_Down);
  EXPECT_TRUE(caretLineShown());
}

// A chat's input bar grows with its text first; only past its greatest height does the text scroll.
TEST(TextInput, TheWheelScrollsATextLongerThanItsViewAndStopsAtItsEnd) {
  TextViewScene scene;
  std::string text;
  for (int line = 1; line <= 30; ++line) text += "Note line " + std::to_string(line) + "\n";
  scene.notes->setText(text);
  scene.screenshotNow("text-view-long");  // drawn, as the person sees it before turning the wheel
  ASSERT_GT(scene.notes->contentSize().height, scene.notes->bounds().height());

  scene.wheel(scene.drawnCentre(*scene.notes), 2);
  EXPECT_GT(scene.notes->contentOffset().y, 0);
  scene.wheel(scene.drawnCentre(*scene.notes), 100);
  EXPECT_DOUBLE_EQ(scene.notes->contentOffset().y, scene.notes->contentSize().height - scene.notes->bounds().height());
  EXPECT_FALSE(scene.notes->isFirstResponder());  // reading it is not editing it
}

TEST(TextInput, AGrowingInputBarScrollsItsTextOnlyOnceItStopsGrowing) {
  KitScene scene;
  auto bar = std::make_shared<kit::InputBar>();
  bar->setFrame(kit::Rect{0, 600, 390, kit::InputBar::defaultHeight});
  scene.view()->addSubview(bar);
  auto text = bar->textView();
  scene.tap(*text);
  for (int i = 0; i < 3; ++i) {
    scene.type("line");
    scene.key(Qt::Key_Return);
  }
  EXPECT_GT(bar->frame().height(), kit::InputBar::defaultHeight);
  EXPECT_EQ(text->contentOffset().y, 0) << "grown, not scrolled";
  for (int i = 0; i < 8; ++i) {
    scene.type("more");
    scene.key(Qt::Key_Return);
  }
  EXPECT_EQ(bar->frame().height(), kit::InputBar::maxHeight);
  const draw::ViewText laid = draw::viewText(*text);
  const double caretTop = laid.top + double(laid.lines.size() - 1) * laid.lineHeight();
  EXPECT_GT(text->contentOffset().y, 0);
  EXPECT_LE(caretTop + laid.lineHeight(), text->contentOffset().y + text->bounds().height());
  // Deleting lines from the end scrolls back rather than leave a blank below the text.
  for (int i = 0; i < 40; ++i) scene.key(Qt::Key_Backspace);  // the eight "more" lines
  EXPECT_EQ(text->contentOffset().y, 0);
}

// A right-to-left text is edited where it lies: against the field's right edge, as before its
// editing began and after it ends, with the caret after what was typed at the text's left, where
// its reading ends; a click at the left of the text puts the caret at its end, at its right at its
// start; a text longer than the field shows its end, at the left, and its start once the caret
// goes there.
TEST(TextInput, ARightToLeftTextIsEditedWhereItLiesWithTheCaretWhereItsReadingEnds) {
  KitScene scene;
  auto field = std::make_shared<kit::TextField>(kit::Rect{20, 120, 300, 34});
  field->setBorderStyle(kit::TextBorderStyle::roundedRect);
  scene.view()->addSubview(field);
  field->setText("مختبر الشفاء");
  auto rightEdge = [&] {
    const draw::FieldText laid = draw::fieldText(*field);
    return laid.x + laid.width;
  };
  const double resting = rightEdge();
  EXPECT_NEAR(resting, draw::fieldText(*field).area.right(), 0.5) << "against the right edge";

  scene.tap(*field);
  ASSERT_TRUE(field->isFirstResponder());
  scene.key(Qt::Key_End);
  scene.type(QStringLiteral("ية"));
  ASSERT_EQ(field->text(), "مختبر الشفاءية");
  const draw::FieldText laid = draw::fieldText(*field);
  EXPECT_NEAR(rightEdge(), resting, 0.5) << "still against the right edge";
  EXPECT_NEAR(draw::fieldOffsetX(*field, laid, field->text().size()), laid.x, 0.5) << "the end at the left";
  EXPECT_NEAR(draw::fieldOffsetX(*field, laid, 0), laid.x + laid.width, 0.5) << "the start at the right";
  // The caret is drawn there, left of every letter.
  const QImage frame = scene.screenshot("text-field-right-to-left");
  const QPointF caret = scene.drawnAt(*field, {laid.x + 2, field->bounds().midY()});
  EXPECT_GT(pixelAt(frame, caret).blue(), pixelAt(frame, caret).red() + 60) << "the caret's tint";

  scene.click(scene.drawnAt(*field, {laid.x + laid.width - 1, field->bounds().midY()}));
  EXPECT_EQ(field->selectedRange(), (kit::TextRange{0, 0}));
  scene.click(scene.drawnAt(*field, {laid.x + 1, field->bounds().midY()}));
  EXPECT_EQ(field->selectedRange(), (kit::TextRange{field->text().size(), 0}));

  scene.type(QStringLiteral(" للتحاليل الطبية – فرع مدينة الملك عبد العزيز"));
  auto caretShown = [&] {
    const draw::FieldText now = draw::fieldText(*field);
    double x = draw::fieldOffsetX(*field, now, field->selectedRange().location);
    return x >= now.area.left() && x <= now.area.right();
  };
  EXPECT_TRUE(caretShown());
  EXPECT_NEAR(draw::fieldOffsetX(*field, draw::fieldText(*field), field->text().size()),
              draw::fieldText(*field).area.left() + 3, 0.5)
      << "the end shown, at the left";
  scene.key(Qt::Key_Home);
  EXPECT_TRUE(caretShown());
  field->resignFirstResponder();
  EXPECT_TRUE(field->displayedText().ends_with("…"));
  EXPECT_NEAR(rightEdge(), resting, 0.5);
}

struct Search : kit::SearchBarDelegate {
  std::vector<std::string> texts;
  void searchBarTextDidChange(kit::SearchBar&, const std::string& text) override { texts.push_back(text); }
};

TEST(TextInput, ASearchBarTakesTheClickAndTheEditingKeys) {
  KitScene scene;
  auto bar = std::make_shared<kit::SearchBar>(kit::Rect{0, 100, 390, 56});
  auto search = std::make_shared<Search>();
  bar->setDelegate(search);
  scene.view()->addSubview(bar);
  bar->setText("Hill Street");
  const draw::FieldText laid = draw::searchText(*bar);
  scene.click(scene.drawnAt(*bar, {draw::lineOffsetX(laid, bar->text(), 4), laid.area.center().y()}));
  EXPECT_EQ(bar->selectedRange(), (kit::TextRange{4, 0}));
  scene.type("s");
  EXPECT_EQ(bar->text(), "Hills Street");
  scene.key(Qt::Key_End);
  scene.key(Qt::Key_Left, Qt::ShiftModifier);
  scene.key(Qt::Key_Left, Qt::ShiftModifier);
  scene.key(Qt::Key_Delete);
  EXPECT_EQ(bar->text(), "Hills Stre");
  scene.key(Qt::Key_A, Qt::ControlModifier);
  scene.screenshot("search-bar-selection");
  scene.key(Qt::Key_Backspace);
  EXPECT_EQ(bar->text(), "");
  EXPECT_EQ(search->texts, (std::vector<std::string>{"Hills Street", "Hills Stre", ""}));

  // Text longer than the field shows its end, and its start once the caret goes there.
  scene.type("Northgate Family Clinic, 5120 North High Street");
  auto caretShown = [&] {
    const draw::FieldText now = draw::searchText(*bar);
    double x = draw::lineOffsetX(now, bar->text(), bar->selectedRange().location);
    return x >= now.area.left() && x <= now.area.right();
  };
  EXPECT_TRUE(caretShown());
  scene.key(Qt::Key_Home);
  EXPECT_TRUE(caretShown());
  EXPECT_EQ(draw::lineOffsetX(draw::searchText(*bar), bar->text(), 0), draw::searchText(*bar).area.left() + 1);
}

}  // namespace
}  // namespace shell::testing
