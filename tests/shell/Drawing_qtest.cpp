// What the renderer draws for kit's plain view state: z order, alpha, corners, borders,
// clipping, transforms, text as kit measured it, and animations between their two states; and
// the route map's lines, kept between frames, where and as the map has them now.

#include <gtest/gtest.h>

#include <QLineF>
#include <algorithm>
#include <functional>

#include "Fonts.h"
#include "MapLayout.h"
#include "ShellHarness.h"
#include "TextLayout.h"
#include "kit/foundation/Clock.h"
#include "kit/maps/MapView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/Toast.h"
#include "support/LongTexts.h"

namespace shell::testing {
namespace {

std::shared_ptr<kit::View> box(kit::View& parent, kit::Rect frame, kit::Color colour) {
  auto v = kit::View::make(frame);
  v->setBackgroundColor(colour);
  parent.addSubview(v);
  return v;
}

struct Probe {
  const char* what;
  QPointF at;
  QColor expected;
};

TEST(Drawing, LayerPropertiesAndStacking) {
  KitScene scene;
  auto& root = *scene.view();
  // Added first but higher: drawn over the later sibling.
  box(root, {20, 100, 100, 100}, kit::Color::red())->layer().zPosition = 1;
  box(root, {60, 140, 100, 100}, kit::Color::blue());
  box(root, {200, 100, 100, 100}, kit::Color::black())->setAlpha(0.5);
  box(root, {20, 260, 100, 100}, kit::Color::green())->layer().cornerRadius = 30;
  auto bordered = box(root, {200, 260, 100, 100}, kit::Color::white());
  bordered->layer().borderWidth = 4;
  bordered->layer().borderColor = kit::Color::black();
  auto clipping = box(root, {20, 400, 100, 100}, kit::Color::white());
  clipping->setClipsToBounds(true);
  box(*clipping, {50, 50, 200, 200}, kit::Color::red());
  box(root, {200, 400, 60, 60}, kit::Color::blue())->setTransform(kit::Transform::scale(2, 2));
  auto hidden = box(root, {20, 560, 100, 100}, kit::Color::red());
  hidden->setHidden(true);
  auto scrolled = box(root, {200, 560, 100, 100}, kit::Color::white());
  scrolled->setClipsToBounds(true);
  scrolled->setBoundsOrigin({0, 50});
  box(*scrolled, {0, 50, 100, 20}, kit::Color::green());

  QImage frame = scene.screenshot("drawing-layers");
  const Probe probes[] = {
      {"higher z position wins", {80, 160}, Qt::red},
      {"lower sibling shows beside it", {150, 230}, Qt::blue},
      {"half alpha blends with white", {250, 150}, QColor(128, 128, 128)},
      {"rounded corner leaves the corner", {22, 262}, Qt::white},
      {"rounded view fills its middle", {70, 310}, Qt::green},
      {"border inside the edge", {202, 310}, Qt::black},
      {"inside the border", {250, 310}, Qt::white},
      {"child inside its clipping parent", {110, 490}, Qt::red},
      {"child cut off outside the parent", {150, 490}, Qt::white},
      {"scaled about its centre", {174, 374}, Qt::blue},
      {"outside the scaled view", {166, 366}, Qt::white},
      {"hidden view not drawn", {70, 610}, Qt::white},
      {"content moved by the bounds origin", {250, 565}, Qt::green},
  };
  for (const auto& probe : probes) {
    EXPECT_LE(distance(pixelAt(frame, probe.at), probe.expected), 2) << probe.what;
  }
}

TEST(Drawing, LabelsShowTheLinesKitMeasured) {
  KitScene scene;
  auto label = std::make_shared<kit::Label>();
  label->setText("Collect the morning specimens at the clinic before the courier arrives at noon");
  label->setFont(kit::Font::system(15));
  label->setNumberOfLines(0);
  label->setFrame({20, 100, 150, 0});
  label->sizeToFit();
  scene.view()->addSubview(label);
  const double pitch = label->font().lineHeight();
  int measured = int(std::lround(label->frame().height() / pitch));
  EXPECT_GE(measured, 3);
  QStringList drawn = labelLines(qstr(label->text()), label->font(), label->frame().size, 0, label->lineBreakMode());
  EXPECT_EQ(drawn.size(), measured);
  for (const auto& line : drawn)
    EXPECT_LE(qtMetrics(label->font()).horizontalAdvance(line), 150.5) << line.toStdString();

  // Two lines asked for: the rest is cut with an ellipsis on the second.
  QStringList two =
      labelLines(qstr(label->text()), label->font(), {150, 2 * pitch}, 2, kit::LineBreakMode::byTruncatingTail);
  ASSERT_EQ(two.size(), 2);
  EXPECT_TRUE(two[1].endsWith(QChar(0x2026)));
  scene.screenshot("drawing-label");
}

// A one-line label whose tail gives way to "…" is drawn as kit cut it with the real fonts: the
// same pixels as a label wide enough to show that cut text whole, in every script.
TEST(Drawing, ALabelCutAtItsTailDrawsTheCutKitMeasured) {
  KitScene scene;
  std::vector<std::pair<std::shared_ptr<kit::Label>, std::shared_ptr<kit::Label>>> pairs;
  double y = 100;
  for (const auto& [script, name] : testsupport::longNames()) {
    auto cut = std::make_shared<kit::Label>(kit::Rect{20, y, 150, 24});
    cut->setFont(kit::Font::system(15));
    cut->setText(name);
    cut->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
    auto whole = std::make_shared<kit::Label>(kit::Rect{200, y, 150, 24});
    whole->setFont(cut->font());
    whole->setText(cut->displayedText());
    scene.view()->addSubview(cut);
    scene.view()->addSubview(whole);
    pairs.emplace_back(cut, whole);
    y += 40;
  }
  QImage frame = scene.screenshot("drawing-label-tails");
  for (const auto& [cut, whole] : pairs) {
    SCOPED_TRACE(cut->text());
    const QString shown = qstr(cut->displayedText());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_GT(shown.size(), 1);
    EXPECT_LE(qtMetrics(cut->font()).horizontalAdvance(shown), 150.5);
    const int top = int(cut->frame().y());
    EXPECT_EQ(frame.copy(20, top, 150, 24), frame.copy(200, top, 150, 24));
  }
}

// The columns of `area` that hold ink: pixels well away from `page`, the colour beneath the text.
struct Ink {
  int left = -1;
  int right = -1;
  bool any() const { return left >= 0; }
};
Ink inkIn(const QImage& frame, const QRect& area, const QColor& page = Qt::white) {
  Ink ink;
  for (int x = area.left(); x <= area.right(); ++x) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      if (distance(frame.pixelColor(x, y), page) > 60) {
        if (!ink.any()) ink.left = x;
        ink.right = x;
        break;
      }
    }
  }
  return ink;
}

// The columns where two equal areas of a frame differ.
Ink differences(const QImage& frame, const QRect& a, const QRect& b) {
  Ink diff;
  for (int dx = 0; dx < a.width(); ++dx) {
    for (int dy = 0; dy < a.height(); ++dy) {
      if (distance(frame.pixelColor(a.left() + dx, a.top() + dy), frame.pixelColor(b.left() + dx, b.top() + dy)) > 60) {
        if (!diff.any()) diff.left = dx;
        diff.right = dx;
        break;
      }
    }
  }
  return diff;
}

// Ink of one line drawn in a view from x = `left`, `width` wide: inside it, against the side the
// line's text starts from (aligned naturally).
void expectInkFromItsStart(const Ink& drawn, int left, double width, bool rightToLeft) {
  ASSERT_TRUE(drawn.any());
  EXPECT_GE(drawn.left, left) << "inside the view";
  EXPECT_LE(drawn.right, left + width);
  if (rightToLeft) {
    EXPECT_GE(drawn.right, left + width - 3) << "against the right edge";
  } else {
    EXPECT_LE(drawn.left, left + 3) << "against the left edge";
  }
}

// A one-line label cut at its tail closes with "…" where its text ends in reading order: at the
// left of a right-to-left paragraph, at the right of a left-to-right one, whichever script the
// cut falls in; and, aligned naturally, the text lies against the side it starts from. Drawn
// beside the same label showing only the start it kept, the cut adds ink on that side only.
TEST(Drawing, ACutLabelsEllipsisLiesWhereItsTextEndsInReadingOrder) {
  struct Case {
    const char* name;
    const char* text;
    bool rightToLeft;
  };
  const Case cases[] = {
      {"Arabic", "مكتب الإمدادات الطبية – عبد الرحمن بن عوف، الفرع الشمالي", true},
      {"Hebrew with Latin digits", "מעבדת הדסה 12 — מחלקת דגימות, בניין 3 קומה 2", true},
      {"digits, then Arabic", "24 — مختبر الشفاء للتحاليل الطبية، فرع مدينة الملك", true},
      {"Hebrew cut in Latin", "מעבדה: Saint-Éloi Pathology & Co. 2024 North Wing", true},
      {"Latin cut in Arabic", "Lab 7 — مختبر الشفاء للتحاليل الطبية، فرع مدينة", false},
      {"Latin", "Riverside Manor Nursing Center, North Wing", false},
  };
  KitScene scene;
  constexpr double kWidth = 150;
  struct Pair {
    const Case* c;
    std::shared_ptr<kit::Label> cut, kept;
  };
  std::vector<Pair> pairs;
  double y = 100;
  for (const auto& c : cases) {
    auto cut = std::make_shared<kit::Label>(kit::Rect{20, y, kWidth, 24});
    cut->setFont(kit::Font::system(15));
    cut->setText(c.text);
    cut->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
    std::string shown = cut->displayedText();
    ASSERT_TRUE(shown.ends_with("…")) << c.name;
    auto kept = std::make_shared<kit::Label>(kit::Rect{220, y, kWidth, 24});
    kept->setFont(cut->font());
    kept->setText(shown.substr(0, shown.size() - std::string("…").size()));
    scene.view()->addSubview(cut);
    scene.view()->addSubview(kept);
    pairs.push_back({&c, cut, kept});
    y += 40;
  }
  QImage frame = scene.screenshot("drawing-label-tails-bidi");
  for (const auto& [c, cut, kept] : pairs) {
    SCOPED_TRACE(c->name);
    const int top = int(cut->frame().y());
    EXPECT_EQ(cut->writingDirection() == kit::WritingDirection::rightToLeft, c->rightToLeft);
    expectInkFromItsStart(inkIn(frame, QRect(0, top, 215, 24)), 20, kWidth, c->rightToLeft);
    const Ink start = inkIn(frame, QRect(220, top, int(kWidth), 24));
    const Ink added = differences(frame, QRect(20, top, int(kWidth), 24), QRect(220, top, int(kWidth), 24));
    ASSERT_TRUE(added.any()) << "the cut draws its \"…\"";
    if (c->rightToLeft) {
      EXPECT_LT(added.right + 220, start.left + 1) << "the \"…\" left of the kept start, nothing else moved";
    } else {
      EXPECT_GT(added.left + 220, start.right - 1) << "the \"…\" right of the kept start, nothing else moved";
    }
  }
}

// A text field not being edited (a laboratory filled in from a wheel) is drawn as a label of its
// text whose tail gives way to "…": in the text's direction, against the side it starts from, cut
// where kit cut it, so the "…" of a right-to-left name lies at its left; a placeholder so too.
// Drawn beside such a label, the field shows the same pixels.
TEST(Drawing, AFieldNotBeingEditedIsDrawnAsACutLabelOfItsTextInItsDirection) {
  struct Case {
    const char* name;
    const char* text;
    const char* placeholder;
    bool rightToLeft;
  };
  const Case cases[] = {
      {"Arabic", "مختبر الشفاء للتحاليل الطبية – فرع مدينة الملك عبد العزيز", "", true},
      {"Hebrew with Latin digits", "מעבדת הדסה 12 — מחלקת דגימות, בניין 3 קומה 2", "", true},
      {"digits, then Arabic", "24 — مختبر الشفاء للتحاليل الطبية، فرع مدينة الملك", "", true},
      {"Latin cut in Arabic", "Lab 7 — مختبر الشفاء للتحاليل الطبية، فرع مدينة", "", false},
      {"Latin", "Central Reference Laboratory, North Wing", "", false},
      {"an Arabic placeholder", "", "اختر المختبر من القائمة، ثم التاريخ والوقت", true},
      {"a short Arabic name", "مختبر", "", true},
  };
  KitScene scene;
  constexpr double kWidth = 150;
  struct Pair {
    const Case* c;
    std::shared_ptr<kit::TextField> field;
    std::shared_ptr<kit::Label> label;
  };
  std::vector<Pair> pairs;
  double y = 100;
  for (const auto& c : cases) {
    auto field = std::make_shared<kit::TextField>(kit::Rect{20, y, kWidth, 24});
    field->setFont(kit::Font::system(15));
    field->setText(c.text);
    field->setAttributedPlaceholder(c.placeholder, kit::Color::gray());  // darker than the platform's grey, to see
    auto label = std::make_shared<kit::Label>(kit::Rect{220, y, kWidth, 24});
    label->setFont(field->font());
    label->setText(c.text[0] ? c.text : c.placeholder);
    label->setTextColor(c.text[0] ? field->textColor() : field->placeholderColor());
    label->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
    EXPECT_EQ(field->displayedText(), label->displayedText()) << c.name;
    scene.view()->addSubview(field);
    scene.view()->addSubview(label);
    pairs.push_back({&c, field, label});
    y += 40;
  }
  QImage frame = scene.screenshot("drawing-field-tails-bidi");
  for (const auto& [c, field, label] : pairs) {
    SCOPED_TRACE(c->name);
    const int top = int(field->frame().y());
    EXPECT_EQ(field->writingDirection() == kit::WritingDirection::rightToLeft, c->rightToLeft);
    expectInkFromItsStart(inkIn(frame, QRect(0, top, 215, 24)), 20, kWidth, c->rightToLeft);
    EXPECT_FALSE(differences(frame, QRect(20, top, int(kWidth), 24), QRect(220, top, int(kWidth), 24)).any())
        << "drawn as the label of its cut text";
  }
}

// A search bar left with a right-to-left search runs it in its direction from the field's right,
// cut at its tail where its reading ends: beside a bar showing only the start it kept, the cut
// adds ink at the left of that start only.
TEST(Drawing, ASearchBarNotBeingEditedCutsItsTextWhereItsReadingEnds) {
  const std::pair<const char*, const char*> searches[] = {
      {"Arabic", "مختبر الشفاء للتحاليل الطبية – فرع مدينة الملك عبد العزيز"},
      {"Hebrew with Latin digits", "מעבדת הדסה 12 — מחלקת דגימות, בניין 3 קומה 2"},
  };
  for (const auto& [script, search] : searches) {
    SCOPED_TRACE(script);
    KitScene scene;
    auto cut = std::make_shared<kit::SearchBar>(kit::Rect{0, 100, 390, 56});
    cut->setText(search);
    const draw::FieldText laid = draw::searchText(*cut);
    const std::string shown = laid.shown.toStdString();
    ASSERT_TRUE(shown.ends_with("…"));
    auto kept = std::make_shared<kit::SearchBar>(kit::Rect{0, 200, 390, 56});
    kept->setText(shown.substr(0, shown.size() - std::string("…").size()));
    scene.view()->addSubview(cut);
    scene.view()->addSubview(kept);
    QImage frame = scene.screenshot(std::string("drawing-search-") + script);
    const QRect area = laid.area.toAlignedRect();
    const QColor fill = pixelAt(frame, {laid.area.right() - 2, 100 + laid.area.top() + 2});
    const Ink drawn = inkIn(frame, area.translated(0, 100), fill);
    ASSERT_TRUE(drawn.any());
    EXPECT_GE(drawn.right, area.right() - 3) << "against the field's right";
    const Ink start = inkIn(frame, area.translated(0, 200), fill);
    const Ink added = differences(frame, area.translated(0, 100), area.translated(0, 200));
    ASSERT_TRUE(added.any()) << "the cut draws its \"…\"";
    EXPECT_LT(added.right + area.left(), start.left + 1) << "the \"…\" left of the kept start, nothing else moved";
  }
}

// A wheel's row keeps a long title inside the selection band: cut at its tail as a label is, with
// the "…" where the title ends in reading order (drawn as a centred label of that cut is).
TEST(Drawing, AWheelCutsALongTitleInsideItsBandWhereItsReadingEnds) {
  struct Titles : kit::PickerViewDataSource, kit::PickerViewDelegate {
    std::string title;
    int numberOfComponentsInPickerView(kit::PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(kit::PickerView&, int) override { return 1; }
    std::string pickerViewTitleForRow(kit::PickerView&, int, int) override { return title; }
  };
  const std::pair<const char*, const char*> names[] = {
      {"Arabic", "مكتب الإمدادات الطبية – عبد الرحمن بن عوف، الفرع الشمالي"},
      {"Hebrew with Latin digits", "מעבדת הדסה 12 — מחלקת דגימות, בניין 3 קומה 2"},
      {"Latin", "Saint-Éloi Pathology & Co. — Hôpital Notre-Dame-de-Bon-Secours"},
  };
  for (const auto& [script, name] : names) {
    SCOPED_TRACE(script);
    KitScene scene;
    auto titles = std::make_shared<Titles>();
    titles->title = name;
    auto picker = std::make_shared<kit::PickerView>(kit::Rect{0, 100, 390, 160});
    picker->setDataSource(titles);
    picker->setDelegate(titles);
    scene.view()->addSubview(picker);
    // The same cut in a centred label over the band's colour, under the wheel.
    const kit::Font font = kit::Font::system(20);
    const std::string shown = kit::truncatedTail(name, font, 390 - 2 * 14);
    ASSERT_TRUE(shown.ends_with("…"));
    auto label = std::make_shared<kit::Label>(kit::Rect{0, 400 - 16, 390, 32});
    label->setFont(font);
    label->setText(shown);
    label->setTextAlignment(kit::TextAlignment::center);
    auto band = box(*scene.view(), {8, 400 - 16, 374, 32}, kit::Color::white());
    scene.view()->addSubview(label);
    QImage frame = scene.screenshot(std::string("drawing-wheel-") + script);
    const QColor bandColour = pixelAt(frame, {12, 180});
    band->setBackgroundColor(kit::Color::rgb(bandColour.red(), bandColour.green(), bandColour.blue()));
    frame = scene.screenshot(std::string("drawing-wheel-") + script);
    const Ink row = inkIn(frame, QRect(0, 180 - 16, 390, 32), bandColour);
    ASSERT_TRUE(row.any());
    EXPECT_GE(row.left, 8) << "inside the band";
    EXPECT_LE(row.right, 390 - 8);
    EXPECT_FALSE(differences(frame, QRect(8, 180 - 16, 374, 32), QRect(8, 400 - 16, 374, 32)).any())
        << "drawn as the centred label of kit's cut";
  }
}

TEST(Drawing, EveryScriptHasAFaceThatDrawsIt) {
  KitScene scene;  // the application's fonts need a running Qt
  // Latin, accented, Chinese, Japanese kana, Korean and an emoji: each is drawn by one of the
  // faces the shell's font lists, not as an empty box.
  const char32_t characters[] = {U'A', U'\u00e9', U'\u6f22', U'\u304b', U'\ud55c', U'\U0001F600'};
  for (bool bold : {false, true}) {
    const QFont& font = qtFont(bold ? kit::Font::boldSystem(15) : kit::Font::system(15));
    for (char32_t c : characters) {
      bool drawn = false;
      for (const QString& family : font.families()) {
        QFont face(family);
        face.setPixelSize(15);
        drawn = drawn || QFontMetricsF(face).inFontUcs4(c);
      }
      EXPECT_TRUE(drawn) << "U+" << std::hex << unsigned(c) << " in " << font.families().join(", ").toStdString();
    }
  }
}

TEST(Drawing, AnimationsAreDrawnOnTheWayAndThenAtTheirEnd) {
  KitScene scene;
  auto moving = box(*scene.view(), {0, 300, 100, 100}, kit::Color::red());
  scene.screenshot("drawing-animation-before");
  kit::View::animate(0.6, [&] { moving->setFrame({250, 300, 100, 100}); });
  QImage early = scene.screenshotNow("drawing-animation-early");
  EXPECT_LE(distance(pixelAt(early, {50, 350}), Qt::red), 2) << "still near its start";
  EXPECT_LE(distance(pixelAt(early, {330, 350}), Qt::white), 2);
  scene.settle(700);
  QImage late = scene.screenshot("drawing-animation-end");
  EXPECT_LE(distance(pixelAt(late, {330, 350}), Qt::red), 2);
  EXPECT_LE(distance(pixelAt(late, {50, 350}), Qt::white), 2);
}

TEST(Drawing, TheProgressOverlaySpinsThenShowsItsCompletionMarkOverEverything) {
  KitScene scene;
  box(*scene.view(), {0, 0, 390, 844}, kit::Color::white());
  auto& overlay = kit::ProgressOverlay::shared();
  overlay.start();
  QImage spinning = scene.screenshot("drawing-overlay-spinning");
  EXPECT_LT(pixelAt(spinning, {150, 380}).lightness(), 80) << "the dark card in the middle";
  overlay.setProgress(0.5);
  QImage half = scene.screenshot("drawing-overlay-progress");
  EXPECT_GT(pixelAt(half, {195 + 28, 422}).lightness(), 200) << "the ring is drawn on its right half";
  EXPECT_LT(pixelAt(half, {195 - 28, 422}).lightness(), 150) << "but not yet on its left";
  overlay.stop(2.0);  // no completion mark: it goes at once
  QImage gone = scene.screenshot("drawing-overlay-gone");
  EXPECT_EQ(pixelAt(gone, {150, 380}), QColor(Qt::white));
}

TEST(Drawing, OnlyWhatMovesIsDrawnAgain) {
  KitScene scene;
  auto& widget = scene.widget();
  widget.repaint();
  EXPECT_TRUE(widget.movingArea().isEmpty()) << "nothing moves: no next frame";
  kit::ProgressOverlay::shared().start();
  widget.repaint();
  const QRect spinner = widget.movingArea();
  EXPECT_TRUE(spinner.contains(widget.toWidget({195, 422}).toPoint()));
  EXPECT_LE(spinner.width(), 104);
  EXPECT_LE(spinner.height(), 104);
  kit::ProgressOverlay::shared().reset();
  widget.repaint();
  EXPECT_TRUE(widget.movingArea().isEmpty());
}

TEST(Drawing, AToastIsDrawnAboveAPopUpsDimAndTheOverlayAndAClickGoesThroughIt) {
  KitScene scene;
  auto toast = kit::Toast::show(scene.view(), "please select technician", 3.0, kit::ToastPosition::centre);
  ASSERT_TRUE(toast);
  // A pop-up laid over the screen after the toast appeared: its dim, and a field under the toast.
  auto dim = box(*scene.view(), {0, 0, 390, 844}, kit::Color{0, 0, 0, 0.6, {}});
  auto field = kit::View::make<kit::Button>(kit::Rect{20, 380, 350, 84});
  int taps = 0;
  field->addAction(
      "count", [&] { ++taps; }, kit::ControlEvent::touchUpInside);
  dim->addSubview(field);
  kit::ProgressOverlay::shared().start();

  QImage frame = scene.screenshot("drawing-toast-over-pop-up");
  const kit::Rect drawn = toast->view()->frame();
  const Probe probes[] = {
      {"beside the overlay", scene.drawnAt(*toast->view(), {4, drawn.height() / 2}), QColor(239, 187, 60)},
      {"over the overlay's card", {195, drawn.minY() + 3}, QColor(239, 187, 60)},
  };
  for (const auto& probe : probes) {
    EXPECT_LE(distance(pixelAt(frame, probe.at), probe.expected), 3) << probe.what;
  }
  kit::ProgressOverlay::shared().reset();

  // The finger on the toast reaches the field under it; the toast goes.
  scene.click(scene.drawnCentre(*toast->view()));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(toast->isVisible());
}

TEST(Drawing, RouteLinesAreWhereAndAsTheMapHasThemAfterEveryChange) {
  KitScene scene;
  auto map = std::make_shared<kit::MapView>(kit::Rect{0, 100, 390, 600});
  map->setCamera(kit::CameraPosition::make({39.96, -83.0}, 14));
  scene.view()->addSubview(map);
  const kit::Coordinate west{39.955, -83.01}, east{39.955, -82.99}, north{39.965, -83.0};
  auto line = kit::Polyline::make(kit::Path({west, east}));
  line->setStrokeWidth(6);
  line->setStrokeColor(kit::Color::rgb(0, 0, 255));
  line->setMap(map);
  const QColor blue(0, 0, 255), red(255, 0, 0);

  struct Step {
    const char* what;
    std::function<void()> change;
    kit::Coordinate from, to;  // the segment whose middle is looked at
    QColor colour;
    double scale;
  };
  const Step steps[] = {
      {"first frame", [] {}, west, east, blue, 1},
      {"dragged",
       [&] {
         scene.drag({195, 400}, {255, 330});
       },
       west, east, blue, 1},
      {"drawn at twice the scale", [] {}, west, east, blue, 2},
      {"another path",
       [&] {
         line->setPath(kit::Path({west, north}));
       },
       west, north, blue, 1},
      {"another colour", [&] { line->setStrokeColor(kit::Color::rgb(255, 0, 0)); }, west, north, red, 1},
      {"zoomed in", [&] { map->setCamera(kit::CameraPosition::make(map->camera().target, 15)); }, west, north, red, 1},
  };
  std::optional<QPointF> before;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    std::string name = std::string("route-line-") + step.what;
    std::replace(name.begin(), name.end(), ' ', '-');
    QImage frame = scene.screenshot(name, step.scale);
    const MapProjection projection = projectionFor(*map);
    const QPointF middle = (projection.point(step.from) + projection.point(step.to)) / 2;
    const QPointF at = scene.drawnAt(*map, {middle.x(), middle.y()});
    EXPECT_LE(distance(pixelAt(frame, at, step.scale), step.colour), 40);
    if (before && QLineF(*before, at).length() > 10) {
      EXPECT_GT(distance(pixelAt(frame, *before, step.scale), step.colour), 100) << "nothing is left where it was";
    }
    before = at;
  }
  line->setMap(nullptr);
  EXPECT_GT(distance(pixelAt(scene.screenshot("route-line-removed"), *before), red), 100);
}

}  // namespace
}  // namespace shell::testing
