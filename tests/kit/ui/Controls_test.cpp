#include <gtest/gtest.h>

#include <cmath>

#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextMeasurer.h"

namespace kit {
namespace {

// Control targets

struct TargetOwner {
  int taps = 0;
};

// The reused cell passes the same owner and key twice, so the second addTarget replaces the first
// closure instead of adding one; one send pushes only row 7.
TEST(ControlTargets, SameOwnerAndKeyAddedAgainSendsOneActionWithTheNewestClosure) {
  auto owner = std::make_shared<TargetOwner>();
  auto button = View::make<Button>();
  std::vector<int> rows;
  // A reused cell wires its button on every configure.
  for (int row : {3, 7}) {
    button->addTarget(
        owner, "btnTickAction", [&rows, row] { rows.push_back(row); }, ControlEvent::touchUpInside);
  }
  EXPECT_EQ(button->targetCount(ControlEvent::touchUpInside), 1u);
  button->sendActions(ControlEvent::touchUpInside);
  EXPECT_EQ(rows, std::vector<int>{7});
}

// Targets differ by owner, key or event. The touchDown registration of first/"a" is a separate
// entry and is not sent on touchUpInside.
TEST(ControlTargets, DifferentKeysOwnersOrEventsAreSeparateTargetsInOrder) {
  auto first = std::make_shared<TargetOwner>();
  auto second = std::make_shared<TargetOwner>();
  auto button = View::make<Button>();
  std::vector<std::string> sent;
  button->addTarget(
      first, "a", [&] { sent.push_back("first a"); }, ControlEvent::touchUpInside);
  button->addTarget(
      first, "b", [&] { sent.push_back("first b"); }, ControlEvent::touchUpInside);
  button->addTarget(
      second, "a", [&] { sent.push_back("second a"); }, ControlEvent::touchUpInside);
  button->addTarget(
      first, "a", [&] { sent.push_back("first a down"); }, ControlEvent::touchDown);
  button->addAction(
      "log", [&](Control& sender) { sent.push_back(sender.className()); }, ControlEvent::touchUpInside);
  button->sendActions(ControlEvent::touchUpInside);
  // Sending follows registration order. The addAction closure receives the sender, so className()
  // adds "Button" last.
  EXPECT_EQ(sent, (std::vector<std::string>{"first a", "first b", "second a", "Button"}));
}

TEST(ControlTargets, ADeadOwnerIsSkippedAndForgotten) {
  auto owner = std::make_shared<TargetOwner>();
  auto button = View::make<Button>();
  int calls = 0;
  button->addTarget(
      owner, "a", [&] { ++calls; }, ControlEvent::touchUpInside);
  // Resetting the only shared_ptr expires the owner; the test expects the count to drop at once,
  // not only at the next send.
  owner.reset();
  EXPECT_EQ(button->targetCount(ControlEvent::touchUpInside), 0u);
  button->sendActions(ControlEvent::touchUpInside);
  EXPECT_EQ(calls, 0);
  // A new owner (perhaps at the same address) with the same key is a new target.
  auto next = std::make_shared<TargetOwner>();
  // The expired entry is already forgotten, so this registers a fresh target, and one send calls
  // it exactly once.
  button->addTarget(
      next, "a", [&] { ++calls; }, ControlEvent::touchUpInside);
  button->sendActions(ControlEvent::touchUpInside);
  EXPECT_EQ(calls, 1);
}

TEST(ControlTargets, RemoveTarget) {
  auto owner = std::make_shared<TargetOwner>();
  auto button = View::make<Button>();
  button->addTarget(
      owner, "a", [] {}, ControlEvent::touchUpInside);
  button->addTarget(
      owner, "b", [] {}, ControlEvent::touchUpInside);
  button->removeTarget(owner.get(), "a", ControlEvent::touchUpInside);
  EXPECT_EQ(button->targetCount(ControlEvent::touchUpInside), 1u);
  // The test expects an empty key to remove every remaining target of that owner for the event.
  button->removeTarget(owner.get(), "", ControlEvent::touchUpInside);
  EXPECT_EQ(button->targetCount(ControlEvent::touchUpInside), 0u);
}

TEST(ControlTargets, AnActionMayRemoveTheControlWhileItRuns) {
  auto parent = View::make();
  auto button = View::make<Button>();
  parent->addSubview(button);
  int calls = 0;
  button->addAction(
      "close",
      [&, weak = std::weak_ptr<Button>(button)] {
        ++calls;
        if (auto b = weak.lock()) b->removeFromSuperview();
      },
      ControlEvent::touchUpInside);
  button->addAction(
      "after", [&] { ++calls; }, ControlEvent::touchUpInside);
  std::weak_ptr<Button> weak = button;
  // From here the parent's subview list is the button's only owner.
  button.reset();
  // The shared_ptr that lock() returns lives until this statement ends. It keeps the button alive
  // while the first action removes it from its superview, and the second action must still run in
  // the same send.
  weak.lock()->tap();
  EXPECT_EQ(calls, 2);
  // Once that temporary is gone, nothing owns the button.
  EXPECT_TRUE(weak.expired());
}

TEST(ControlTargets, TapNeedsAnEnabledVisibleInteractiveControl) {
  struct Case {
    const char* name;
    std::function<void(Button&)> change;
    bool sends;
  };
  // Each case starts from a fresh button. A selected button still taps; a disabled, hidden or
  // non-interactive one does not. tap() returns whether actions were sent.
  const Case cases[] = {
      {"plain", [](Button&) {}, true},
      {"disabled", [](Button& b) { b.setEnabled(false); }, false},
      {"hidden", [](Button& b) { b.setHidden(true); }, false},
      {"not interactive", [](Button& b) { b.setUserInteractionEnabled(false); }, false},
      {"selected", [](Button& b) { b.setSelected(true); }, true},
  };
  for (const auto& c : cases) {
    auto button = View::make<Button>();
    int taps = 0;
    button->addAction(
        "tap", [&] { ++taps; }, ControlEvent::touchUpInside);
    c.change(*button);
    EXPECT_EQ(button->tap(), c.sends) << c.name;
    EXPECT_EQ(taps, c.sends ? 1 : 0) << c.name;
  }
}

// Button look

TEST(ButtonLook, PerStateValuesFallBackToNormal) {
  auto button = View::make<Button>(Rect{0, 0, 100, 40});
  button->setTitle("Accept", ControlState::normal);
  button->setTitleColor(Color::black(), ControlState::normal);
  button->setTitle("Accepted", ControlState::selected);
  button->setImage(Image::named("unchecked.png"), ControlState::normal);
  button->setImage(Image::named("checked.png"), ControlState::selected);

  // Title, label text and image all resolve from the normal state while nothing else is set.
  EXPECT_EQ(button->currentTitle(), "Accept");
  EXPECT_EQ(button->titleLabel()->text(), "Accept");
  EXPECT_EQ(button->imageView()->image()->name, "unchecked.png");

  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "Accepted");
  EXPECT_EQ(button->titleLabel()->text(), "Accepted");
  EXPECT_EQ(button->currentTitleColor(), Color::black()) << "no selected colour: the normal one";
  EXPECT_EQ(button->imageView()->image()->name, "checked.png");

  button->setEnabled(false);
  // state() reports disabled alone, not combined with selected. Lookups for disabled find nothing
  // and fall back to normal, so the title returns to "Accept".
  EXPECT_EQ(button->state(), ControlState::disabled);
  EXPECT_EQ(button->currentTitle(), "Accept") << "disabled wins over selected and falls back to normal";

  // With the normal image cleared no state has an image, so currentImage is null and the image
  // view is hidden.
  button->setImage(nullptr, ControlState::normal);
  EXPECT_EQ(button->currentImage(), nullptr);
  EXPECT_TRUE(button->imageView()->isHidden());
}

TEST(ButtonLook, ANamedImageWithAnEmptyNameIsNoImage) {
  auto button = View::make<Button>();
  button->setImage(Image::named(""), ControlState::normal);
  EXPECT_EQ(button->currentImage(), nullptr);
}

TEST(ButtonLook, TitleAndImageAreSubviewsLaidOutByAlignmentAndInsets) {
  auto button = View::make<Button>(Rect{0, 0, 200, 40});
  button->setTitle("Files", ControlState::normal);  // 5 characters of 18 pt: 45 wide
  button->titleLabel()->setFont(Font::system(18));
  EXPECT_EQ(button->titleLabel()->superview(), button);

  button->layoutIfNeeded();
  // Centred by default: (200 − 45) / 2 = 77.5.
  EXPECT_EQ(button->titleLabel()->frame().x(), (200 - 45) / 2.0);

  button->setContentHorizontalAlignment(ContentHorizontalAlignment::left);
  // The second inset is the left one: with left alignment the title starts 8 in.
  button->setTitleEdgeInsets(EdgeInsets{0, 8, 0, 0});
  button->layoutIfNeeded();
  EXPECT_EQ(button->titleLabel()->frame().x(), 8);

  button->setImage(Image::named("attach.png"), ControlState::normal);  // 24 x 24
  button->layoutIfNeeded();
  // The 24×24 image sits at the left edge and is centred vertically, (40 − 24) / 2 = 8. The title
  // follows at 24 + 8 = 32.
  EXPECT_EQ(button->imageView()->frame(), (Rect{0, 8, 24, 24}));
  EXPECT_EQ(button->titleLabel()->frame().x(), 32);
}

// A button's image keeps its own size while it fits the content, and shrinks with its
// proportions kept until it does: a photo never spreads over what lies around the button.
struct FitCase {
  const char* name;
  Size image;
  Rect button;
  EdgeInsets content;
  Rect imageFrame;
};
// Worked cases. The tall photo scales by 64 / 2048 to 32×64 at x (90 − 32) / 2 = 29. The wide
// photo scales by 100 / 1600 to 100×50 at y (80 − 50) / 2 = 15. With insets the content area is
// 60×32 at (20, 10), so 512×512 becomes 32×32 at x 20 + 14 = 34.
const FitCase kFits[] = {
    {"a small icon keeps its size", {24, 24}, {0, 0, 90, 80}, {}, {33, 28, 24, 24}},
    {"a tall photo fits the height", {1024, 2048}, {0, 0, 90, 64}, {}, {29, 0, 32, 64}},
    {"a wide photo fits the width", {1600, 800}, {0, 0, 100, 80}, {}, {0, 15, 100, 50}},
    {"the content insets count", {512, 512}, {0, 0, 100, 52}, {10, 20, 10, 20}, {34, 10, 32, 32}},
    {"no room shows nothing", {400, 300}, {0, 0, 0, 0}, {}, {0, 0, 0, 0}},
};

TEST(ButtonLook, AnImageLargerThanTheButtonIsFittedInsideIt) {
  for (const auto& fit : kFits) {
    SCOPED_TRACE(fit.name);
    auto button = View::make<Button>(fit.button);
    button->setContentEdgeInsets(fit.content);
    // The buffer is sized width × height × 4 to match the dimensions given; only those dimensions
    // matter to the frame.
    auto image = Image::pixels(static_cast<int>(fit.image.width), static_cast<int>(fit.image.height),
                               std::vector<uint8_t>(size_t(fit.image.width * fit.image.height * 4), 200));
    button->setImage(image, ControlState::normal);
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), fit.imageFrame);
  }
}

TEST(ButtonLook, BackgroundImageAndTypes) {
  auto button = View::make<Button>();
  button->setBackgroundImage(Image::named("location"), ControlState::normal);
  EXPECT_EQ(button->currentBackgroundImage()->name, "location");
  EXPECT_EQ(button->currentTitleColor(), Color::white()) << "a custom button's default title colour";
  auto system = View::make<Button>(ButtonType::system);
  // A system button's title colour follows its tint colour.
  EXPECT_EQ(system->currentTitleColor(), system->tintColor());
  auto disclosure = View::make<Button>(ButtonType::detailDisclosure);
  EXPECT_NE(disclosure->currentImage(), nullptr);
}

// Label and measuring

TEST(TextMeasuring, DefaultMeasurerIsDeterministic) {
  const auto& m = TextMeasurer::current();
  EXPECT_EQ(m.lineSize("Hello", Font::system(10)), (Size{25, 12}));
  EXPECT_EQ(m.lineSize("", Font::system(10)), (Size{0, 0}));
  // "é" and the toned thumb are two user-perceived characters, 2 × 5 = 10, although the second is
  // several code points.
  EXPECT_EQ(m.lineSize("é👍🏽", Font::system(10)).width, 10) << "user-perceived characters";
  // 10 pt: 5 per character, 4 per line at width 20; "\n" starts a paragraph.
  EXPECT_DOUBLE_EQ(m.heightForWidth("abcdefghi", Font::system(10), 20), 3 * 12);
  // The paragraphs are "ab", an empty one and "cd": 3 lines.
  EXPECT_DOUBLE_EQ(m.heightForWidth("ab\n\ncd", Font::system(10), 20), 3 * 12);
  EXPECT_DOUBLE_EQ(m.heightForWidth("", Font::system(10), 20), 0);
  // Plain text and text with other characters count alike: "\r\n" is one break, a lone "\r" a character.
  for (const char* tail : {"", "\xC3\xA9"}) {
    SCOPED_TRACE(tail);
    const std::string t = tail;
    // lineSize measures everything as one line. "\r\n" adds no width, so "ab\r\ncd" is 4
    // characters, 20 wide.
    EXPECT_EQ(m.lineSize("ab\r\ncd" + t, Font::system(10)).width, 20 + 5 * (t.empty() ? 0 : 1));
    // The lone "\r" counts as a character and the final "\n" adds nothing: 5 characters, 25 wide.
    EXPECT_EQ(m.lineSize("ab\rcd\n" + t, Font::system(10)).width, 25 + 5 * (t.empty() ? 0 : 1));
    EXPECT_DOUBLE_EQ(m.heightForWidth("abcd\r\nabcd\r" + t, Font::system(10), 20), 4 * 12);  // "abcd\r" twice
  }
}

TEST(TextMeasuring, AnInstalledMeasurerIsUsedUntilRemoved) {
  struct Fixed : TextMeasurer {
    Size lineSize(const std::string&, const Font&) const override { return {7, 7}; }
    double heightForWidth(const std::string&, const Font&, double) const override { return 70; }
  };
  // install returns a handle; restore() puts the earlier measurer back.
  auto installed = TextMeasurer::install(std::make_shared<Fixed>());
  auto label = View::make<Label>();
  label->setText("anything");
  EXPECT_EQ(label->sizeThatFits({}), (Size{7, 7}));
  installed.restore();
  // Back on the default measurer. 68 is 8 characters × 8.5, the rule's width for a 17-point font.
  // 21 is the 20.4 line of that font rounded up.
  EXPECT_EQ(label->sizeThatFits({}), (Size{68, 21}));
}

TEST(LabelSizing, OneLineOrWrappedToTheWidthAndLimitedByNumberOfLines) {
  auto label = View::make<Label>(Rect{0, 0, 100, 10});
  label->setFont(Font::system(10));
  label->setText("abcdefghijklmnopqrstuvwxyz");  // 130 wide on one line
  // With the single-line default the width passed in is ignored: 26 × 5 = 130 wide, one 12-point
  // line.
  EXPECT_EQ(label->sizeThatFits({100, 0}), (Size{130, 12}));
  label->setNumberOfLines(0);
  // numberOfLines 0 means no limit: 20 characters fit in 100, so the text takes two lines, 24
  // high.
  EXPECT_EQ(label->sizeThatFits({100, 0}), (Size{100, 24}));
  label->setNumberOfLines(0);
  label->setText("Line one\nTwo");
  // A zero width asks for the natural size: "Line one" is 8 × 5 = 40 wide, two lines high.
  EXPECT_EQ(label->sizeThatFits({0, 0}), (Size{40, 24})) << "natural width: the longest line";
  label->setText("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
  label->setNumberOfLines(2);
  // The 52 characters would need three lines of 20; the limit of two caps the height at 24.
  EXPECT_EQ(label->sizeThatFits({100, 0}).height, 24);
  label->sizeToFit();
  // sizeToFit measures against the frame's current width of 100.
  EXPECT_EQ(label->frame().size, (Size{100, 24}));
}

// A shrinking label goes down to a readable least size: half its font or 9 points, or its own
// minimum scale when larger; never above its font. There the text that is still too wide is cut.
TEST(LabelSizing, AdjustsFontSizeToFitWidthShrinksTheDrawnFontToAReadableLeastSize) {
  struct Case {
    double font;
    double scale;  // minimumScaleFactor
    double width;  // the text is 20 characters: 10 × font wide
    double least;
    double shown;
  };
  // Worked case: at 30 points and scale 0 the least size is max(30 / 2, 9) = 15. Fitting 20
  // characters into 100 needs 10 points, which is below 15, so the label shows 15 points and cuts
  // the text.
  const Case cases[] = {
      {30, 0, 200, 15, 20},    // fits at 20, above the least size
      {30, 0, 100, 15, 15},    // half the font
      {30, 0.8, 100, 24, 24},  // its own scale is larger
      {30, 0.3, 100, 15, 15},  // its own scale is smaller
      {12, 0, 50, 9, 9},       // 9 points
      {8, 0, 50, 8, 8},        // a font under 9 points keeps its size
      {10, 0, 200, 9, 10},     // fits: not shrunk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.font << " pt, scale " << c.scale << ", " << c.width << " wide");
    auto label = View::make<Label>(Rect{0, 0, c.width, 40});
    label->setFont(Font::system(c.font));
    label->setText("abcdefghijklmnopqrst");
    label->setMinimumScaleFactor(c.scale);
    EXPECT_EQ(label->displayFont().pointSize, c.font) << "not shrinking";
    label->setAdjustsFontSizeToFitWidth(true);
    // smallestFontSize is never above the font itself, so an 8-point font keeps a least size of 8.
    EXPECT_DOUBLE_EQ(label->smallestFontSize(), c.least);
    EXPECT_DOUBLE_EQ(label->displayFont().pointSize, c.shown);
    EXPECT_EQ(label->font().pointSize, c.font) << "the label's own font is kept";
    // At the shown size the 20 characters are 10 × size wide. Whenever that exceeds the label, the
    // displayed text must end in the ellipsis.
    const bool cut = 10 * c.shown > c.width;
    EXPECT_EQ(label->displayedText().ends_with("…"), cut) << label->displayedText();
    // Even after the cut, the drawn text fits the label's width.
    EXPECT_LE(TextMeasurer::current().lineSize(label->displayedText(), label->displayFont()).width, c.width);
  }
}

// Natural alignment follows the text: a right-to-left name lies against the right edge.
TEST(LabelSizing, NaturalAlignmentResolvesToTheSideTheTextStartsFrom) {
  auto label = View::make<Label>(Rect{0, 0, 100, 20});
  const struct {
    const char* text;
    TextAlignment set;
    TextAlignment resolved;
  } cases[] = {
      {"Riverside", TextAlignment::natural, TextAlignment::left},
      {"مختبر الشفاء", TextAlignment::natural, TextAlignment::right},
      {"12 מעבדה", TextAlignment::natural, TextAlignment::right},
      {"Lab 7 مختبر", TextAlignment::natural, TextAlignment::left},
      {"مختبر الشفاء", TextAlignment::left, TextAlignment::left},
      {"Riverside", TextAlignment::center, TextAlignment::center},
  };
  for (const auto& c : cases) {
    label->setText(c.text);
    label->setTextAlignment(c.set);
    EXPECT_EQ(label->resolvedTextAlignment(), c.resolved) << c.text;
  }
}

// Every character is 5 points wide in 10-point text: a width of N × 5 holds N characters, the
// "…" among them. The cut falls between user-perceived characters in every script.
TEST(TruncatedTail, KeepsAsMuchOfTheStartAsFitsWithTheEllipsis) {
  struct Case {
    const char* text;
    double width;
    const char* shown;
  };
  // Worked case: a width of 100 holds 20 characters, 19 of text plus "…". At 62 there are 12
  // slots, but the trailing blank is dropped, leaving 10 characters plus "…". A newline is shown
  // as a blank. At width 4 only "…" comes back, though it is itself 5 wide.
  const Case cases[] = {
      {"Oyelaran", 40, "Oyelaran"},
      {"Dispatch — Marguerite Oyelaran", 100, "Dispatch — Margueri…"},
      {"Dispatch — Marguerite Oyelaran", 62, "Dispatch —…"},  // no blank before the "…"
      {"東京都立墨東病院", 30, "東京都立墨…"},
      {"مختبر الشفاء", 30, "مختبر…"},
      {"מעבדה 12 הדסה", 45, "מעבדה 12…"},                         // the reading order's start, whichever way it runs
      {"अखिल भारतीय", 25, "अखिल…"},                               // "खि" is one character: never split
      {"👩🏽‍⚕️ Équipe", 15, "👩🏽‍⚕️…"},  // nor a joined emoji
      {"Line one\nTwo", 100, "Line one Two"},
      {"Oyelaran", 4, "…"},
  };
  const Font font = Font::system(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(truncatedTail(c.text, font, c.width), c.shown);
  }
}

TEST(TruncatedTail, AOneLineLabelShowsItsCutAtTheFontItShrankTo) {
  auto label = View::make<Label>(Rect{0, 0, 100, 30});
  label->setFont(Font::system(20));
  label->setText("abcdefghijklmnopqrst");  // 200 wide
  // At 20 points a character is 10 wide, so 100 holds 10 slots: 9 letters plus "…".
  EXPECT_EQ(label->displayedText(), "abcdefghi…");
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.8);  // 16 points: 8 a character
  // At 16 points, 100 / 8 = 12.5 gives 12 slots: 11 letters plus "…".
  EXPECT_EQ(label->displayedText(), "abcdefghijk…");
  label->setMinimumScaleFactor(0.5);
  // A scale of 0.5 allows 10 points, where the 20 letters measure exactly 100 and fit.
  EXPECT_EQ(label->displayedText(), "abcdefghijklmnopqrst") << "shrunk enough to show it whole";
  label->setAdjustsFontSizeToFitWidth(false);
  label->setNumberOfLines(2);
  EXPECT_EQ(label->displayedText(), "abcdefghijklmnopqrst") << "wrapped lines are the drawing's";
  label->setNumberOfLines(1);
  label->setLineBreakMode(LineBreakMode::byClipping);
  // Clipping draws the whole text without an ellipsis.
  EXPECT_EQ(label->displayedText(), "abcdefghijklmnopqrst");
}

// Fonts set in whole pixel sizes, as the desktop's are: 9.52 points draws at 10, as wide as the
// size it was meant to shrink from.
TEST(LabelSizing, AShrunkFontStepsDownUntilTheMeasurerFitsTheText) {
  struct WholePixels : TextMeasurer {
    Size lineSize(const std::string& s, const Font& f) const override {
      // Width uses the point size rounded to a whole number, so 9.52 points measures as if it were
      // 10.
      return {double(s.size()) * std::round(f.pointSize) / 2, f.lineHeight()};
    }
    double heightForWidth(const std::string&, const Font& f, double) const override { return f.lineHeight(); }
  };
  auto installed = TextMeasurer::install(std::make_shared<WholePixels>());
  auto label = View::make<Label>(Rect{0, 0, 100, 20});
  label->setFont(Font::system(10));
  label->setText("abcdefghijklmnopqrstu");  // 105 wide at 10 and at 9.52
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5);
  // Shrinking goes on until this measurer reports at most 100. That needs a size that rounds to 9:
  // 21 × 9 / 2 = 94.5.
  EXPECT_LE(TextMeasurer::current().lineSize(label->text(), label->displayFont()).width, 100);
  // The lower bound shows shrinking stops at the first size that rounds to 9.
  EXPECT_GT(label->displayFont().pointSize, 8.5) << "one step, no more";
  label->setMinimumScaleFactor(0.95);
  // Scale 0.95 sets the least size at 9.5. std::round takes 9.5 to 10, so the text stays 105 wide
  // and is cut instead.
  EXPECT_DOUBLE_EQ(label->displayFont().pointSize, 9.5) << "never below the smallest size allowed";
  EXPECT_TRUE(label->displayedText().ends_with("…"));
}

TEST(Fonts, NamedFontsFallBackWhenMissing) {
  // A name with no matching font yields no value rather than a fallback font.
  EXPECT_FALSE(Font::named("Halvetica", 14).has_value());
  ASSERT_TRUE(Font::named("Helvetica-Bold", 14).has_value());
  EXPECT_TRUE(Font::named("Helvetica-Bold", 14)->bold);
}

// Small views

TEST(SmallViews, ActivityIndicatorShowsOnlyWhileAnimating) {
  auto spinner = View::make<ActivityIndicator>(ActivityIndicatorStyle::gray);
  // A new spinner is hidden because it hides when stopped.
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_FALSE(spinner->isHidden());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  spinner->setHidesWhenStopped(false);
  // Turning hidesWhenStopped off shows a stopped spinner at once.
  EXPECT_FALSE(spinner->isHidden());
  EXPECT_EQ(spinner->color(), Color::gray());
}

TEST(SmallViews, ProgressIsKeptBetweenZeroAndOne) {
  auto bar = View::make<ProgressView>(ProgressViewStyle::bar);
  bar->setProgress(1.5, true);
  // 1.5 is clamped to 1; lastChangeAnimated records the flag passed with the change.
  EXPECT_EQ(bar->progress(), 1);
  EXPECT_TRUE(bar->lastChangeAnimated());
  bar->setProgress(-1);
  EXPECT_EQ(bar->progress(), 0);
}

TEST(SmallViews, ImageViewSizesToItsImageAndIgnoresTouches) {
  auto image = View::make<ImageView>(Image::named("pin"));
  EXPECT_EQ(image->frame().size, (Size{24, 24}));
  EXPECT_FALSE(image->isUserInteractionEnabled());
  image->setImage(Image::named("pin")->withTemplateRendering());
  EXPECT_TRUE(image->image()->templateRendering);
}

TEST(SmallViews, ScrollViewClampsOnlyAUsersScroll) {
  struct Delegate : ScrollViewDelegate {
    int scrolls = 0;
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
  };
  auto delegate = std::make_shared<Delegate>();
  auto scroll = View::make<ScrollView>(Rect{0, 0, 100, 100});
  scroll->setDelegate(delegate);
  scroll->setContentSize({100, 300});
  // The largest offset is the content height minus the view height, 300 − 100 = 200, so 500 is
  // clamped.
  scroll->userScrollTo({0, 500});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
  // A programmatic offset is not clamped; −20 is kept.
  scroll->setContentOffset({0, -20});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, -20}));
  scroll->setContentOffset({0, -20});
  // The two reported scrolls are the user scroll and the first −20; the repeated −20 changes
  // nothing.
  EXPECT_EQ(delegate->scrolls, 2) << "a setter that changes nothing tells nothing";
  scroll->scrollRectToVisible(Rect{0, 250, 100, 20});
  // The rect's bottom is 250 + 20 = 270; showing it in a 100-high view needs offset 270 − 100 =
  // 170.
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 170}));
  scroll->setScrollEnabled(false);
  scroll->userScrollTo({0, 0});
  // With scrolling disabled, a user scroll leaves the offset unchanged.
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 170}));
}

TEST(SmallViews, LayoutConstraintMarksItsViewForLayout) {
  struct Counting : View {
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
  };
  auto view = View::make<Counting>();
  // Settles the first layout, so later counts come only from the constraint.
  view->layoutIfNeeded();
  auto height = std::make_shared<LayoutConstraint>(288);
  height->setView(view);
  std::vector<double> seen;
  height->setChangeHandler([&](const LayoutConstraint& c) { seen.push_back(c.constant()); });
  height->setConstant(332);
  height->setConstant(332);
  view->layoutIfNeeded();
  // Two layouts: the first one and one after the constant changed. The repeated 332 calls the
  // handler no second time.
  EXPECT_EQ(view->layouts, 2);
  EXPECT_EQ(seen, std::vector<double>{332});
}

}  // namespace
}  // namespace kit
