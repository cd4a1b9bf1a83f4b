// The harness taps where a finger lands and checks what a person would see wrong.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "kit/foundation/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toast.h"
#include "support/AppHarness.h"
#include "support/LayoutCheck.h"

namespace {

using testsupport::AppHarness;

// A screen under a navigation bar holding one button, with whatever the case puts around it.
struct Scene {
  // Declared first, so the harness is built before the screen and button and destroyed after the
  // Scene has released its own references to them.
  AppHarness app;
  std::shared_ptr<kit::ViewController> screen = kit::ViewController::make();
  // The layout checks later name this button as "a Button \"Go\" at 100,300 120x44", so the frame
  // and title must stay as they are.
  std::shared_ptr<kit::Button> button = kit::View::make<kit::Button>(kit::Rect{100, 300, 120, 44});
  // Counts only the touchUpInside action. A refused tap must leave it at 0, and each accepted tap
  // adds exactly 1.
  int taps = 0;

  Scene() {
    // Wrapping the screen in a navigation controller puts a navigation bar above its view. The
    // "under the bar" cases depend on that bar.
    app.window().setRootViewController(kit::NavigationController::withRootViewController(screen));
    app.window().makeKeyAndVisible();
    button->setTitle("Go", kit::ControlState::normal);
    // The action captures this, so the count lands in this Scene object.
    button->addAction(
        "count", [this] { ++taps; }, kit::ControlEvent::touchUpInside);
    screen->view()->addSubview(button);
  }
};

// Each case arranges one thing that would stop a real finger. The tap must then be refused with a
// failure naming the reason, and no action may fire.
TEST(HarnessTouch, ATapThatAFingerCouldNotMakeFailsSayingWhy) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> arrange;
    const char* message;
  };
  const Case cases[] = {
      {"hidden", [](Scene& s) { s.button->setHidden(true); }, "it is hidden"},
      {"transparent", [](Scene& s) { s.button->setAlpha(0); }, "it is transparent"},
      {"no size",
       [](Scene& s) {
         // A width of 0 leaves nothing to touch, although the button keeps its position.
         s.button->setFrame({100, 300, 0, 44});
       },
       "it has no size"},
      {"outside the window",
       [](Scene& s) {
         // Starting at x 400 puts the whole button past the 390-point width that the other frames
         // here treat as the full screen.
         s.button->setFrame({400, 300, 40, 40});
       },
       "outside the bounds"},
      {"under the bar",
       [](Scene& s) {
         // The frame spans y 60 to 80, under the bar. The layout fault is accepted so that only
         // the tap's refusal counts toward the single failure EXPECT_NONFATAL_FAILURE requires.
         s.button->setFrame({100, 60, 120, 20});
         s.app.acceptLayoutFault("lies under the navigation bar", "the case puts the button there");
       },
       "under the navigation bar"},
      {"covered",
       [](Scene& s) {
         // Added after the button, so it lies above it. It spans y 250 to 450, which contains the
         // button's 300 to 344, and the message names this frame.
         s.screen->view()->addSubview(kit::View::make(kit::Rect{0, 250, 390, 200}));
       },
       "covered by a View at 0,250 390x200"},
      {"inside a view that takes no touches",
       [](Scene& s) {
         auto holder = kit::View::make(kit::Rect{0, 0, 390, 844});
         // The button itself stays enabled, so what must block the tap is this ancestor refusing
         // touches.
         holder->setUserInteractionEnabled(false);
         s.screen->view()->addSubview(holder);
         // Re-parenting the button under the holder makes the holder's setting apply to it.
         holder->addSubview(s.button);
       },
       "which takes no touches"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The Scene is built inside the checked block, so any failure it raises on teardown is counted
    // too. EXPECT_NONFATAL_FAILURE requires exactly one non-fatal failure whose text contains
    // c.message.
    EXPECT_NONFATAL_FAILURE(
        {
          Scene s;
          c.arrange(s);
          s.app.tap(*s.button);
          EXPECT_EQ(s.taps, 0);
        },
        c.message);
  }
}

// Views that do not take touches must not count as covering the button, even when they lie over
// all of it.
TEST(HarnessTouch, LabelsAndImagesLyingOverAButtonLetTheTapThrough) {
  Scene s;
  // Spans y 280 to 360, over the whole of the button's 300 to 344.
  auto label = kit::View::make<kit::Label>(kit::Rect{0, 280, 390, 80});
  label->setText("No client found");
  s.screen->view()->addSubview(label);
  // An image view with exactly the button's frame, added above it.
  s.screen->view()->addSubview(kit::View::make<kit::ImageView>(kit::Rect{100, 300, 120, 44}));
  s.app.tap(*s.button);
  EXPECT_EQ(s.taps, 1);
  // A toast lies above everything and takes no touch: the field under it still takes the finger.
  s.button->setFrame({135, 400, 120, 44});  // where a centred toast lies
  kit::Toast::show(s.screen->view(), "please select technician", 0.8);
  s.app.tap(*s.button);
  EXPECT_EQ(s.taps, 2);
  // Moves the clock by 1, past the toast's 0.8, before the Scene ends.
  s.app.advance(1);
}

// Each screen is checked as it settles, without the test asking: once the push has ended, a
// text cut on the pushed screen fails the test once, however often the screen is met; a test
// that shows the cut on purpose says so and passes.
TEST(HarnessLayout, EveryScreenIsCheckedWhenItSettles) {
  // The pushed label is 40 points wide, but "Batch Collect" needs 111. Every push therefore brings
  // the same cut-text fault.
  auto pushCut = [](Scene& s) {
    auto pushed = kit::ViewController::make();
    auto cut = kit::View::make<kit::Label>(kit::Rect{10, 400, 40, 20});
    cut->setText("Batch Collect");
    pushed->view()->addSubview(cut);
    // The push is animated, so the screen only settles once the clock moves past the animation.
    s.app.navigation()->pushViewController(pushed, true);
    s.app.settle();
  };
  // Exactly one failure is expected although the faulty screen is met twice. This shows that a
  // fault already told is not told again.
  EXPECT_NONFATAL_FAILURE(
      {
        Scene s;
        pushCut(s);
        s.app.advance(1);  // the push ends: the screen is checked
        s.app.navigation()->popViewController(true);
        s.app.advance(1);
        pushCut(s);  // met again with the same fault: not told twice
        s.app.advance(1);
      },
      "layout, on a screen as it settled: a Label \"Batch Collect\"");

  Scene s;
  // Accepted before the push, so the settle-time check finds the fault already declared and the
  // test passes.
  s.app.acceptLayoutFault("\"Batch Collect\"", "a label too narrow for its text on purpose");
  pushCut(s);
  s.app.advance(1);
}

TEST(HarnessLayout, FindsCutTextOverlapsAndContentUnderTheBarOrOutsideTheWindow) {
  Scene s;
  // Accepting these only keeps the harness from failing the test. layoutFaults still lists them,
  // as the count of 4 below shows.
  for (const char* what : {"\"Batch Collect\"", "overlap", "under the navigation bar", "outside the window"}) {
    s.app.acceptLayoutFault(what, "the test makes each fault on purpose to see the check find it");
  }
  auto faults = [&] { return testsupport::layoutFaults(s.app.window()); };
  // A scene with just the Go button has no faults, so each fault found below comes from the view
  // added for it.
  EXPECT_TRUE(faults().empty());

  // 13 characters at 8.5 points each is 110.5, reported as 111 against the frame's 40.
  auto cut = kit::View::make<kit::Label>(kit::Rect{10, 400, 40, 20});
  cut->setText("Batch Collect");
  s.screen->view()->addSubview(cut);
  // It shares x 200 to 220 and y 320 to 344 with the Go button at 100,300 120x44.
  auto other = kit::View::make<kit::Button>(kit::Rect{200, 320, 40, 40});
  s.screen->view()->addSubview(other);
  // Spans y 50 to 80, under the navigation bar.
  auto header = kit::View::make<kit::Label>(kit::Rect{10, 50, 200, 30});
  header->setText("Sunrise");
  s.screen->view()->addSubview(header);
  // Spans x 300 to 500, past the 390-point width.
  auto wide = kit::View::make<kit::Button>(kit::Rect{300, 700, 200, 40});
  s.screen->view()->addSubview(wide);

  auto found = faults();
  auto has = [&](const std::string& text) {
    for (const auto& f : found) {
      if (f.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("\"Batch Collect\" at 10,400 40x20: its text needs 111 points of width, has 40"));
  EXPECT_TRUE(has("a Button \"Go\" at 100,300 120x44 and a Button at 200,320 40x40 overlap"));
  EXPECT_TRUE(has("\"Sunrise\" at 10,50 200x30 lies under the navigation bar"));
  EXPECT_TRUE(has("a Button at 300,700 200x40 runs outside the window"));
  // Exactly one fault per view added. The cut label, the header and the wide button overlap
  // nothing.
  EXPECT_EQ(found.size(), 4u) << ::testing::PrintToString(found);

  // A cut the screen chose is not a fault.
  cut->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
  // has reads found by reference, so it sees this fresh list.
  found = faults();
  EXPECT_FALSE(has("Batch Collect"));
}

// A cut is the screen's only when the label says its tail gives way to "…" (or shrinks, down to
// its least size, before it does), and what it then shows is the text's start and the "…"; a
// text field not being edited always says so, for its text and its placeholder; a badge over its
// photo only when the badge says so.
TEST(HarnessLayout, ACutThatEndsInAnEllipsisAndAFloatingBadgeAreAcceptedWhenTheViewsDeclareThem) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<kit::View>()> make;
    // With nullptr the case must yield no fault at all. Otherwise it must yield exactly one,
    // containing this text.
    const char* fault;  // nullptr: none
  };
  auto label = [](kit::Rect frame, const char* text, int lines = 1) {
    auto made = kit::View::make<kit::Label>(frame);
    made->setText(text);  // 8.5 points a character at 17
    made->setNumberOfLines(lines);
    return made;
  };
  auto declared = [](std::shared_ptr<kit::Label> made, kit::LineBreakMode mode) {
    made->setLineBreakMode(mode);
    return made;
  };
  auto field = [](kit::Rect frame, const char* text, const char* placeholder = "") {
    auto made = kit::View::make<kit::TextField>(frame);
    made->setText(text);
    made->setPlaceholder(placeholder);
    return made;
  };
  using Mode = kit::LineBreakMode;
  const Case cases[] = {
      {"a cut not declared",
       [&] {
         // 15 characters at 8.5 points each is 127.5, reported as 128 against 60.
         return label({10, 400, 60, 21}, "Riverside Manor");
       },
       "its text needs 128 points of width, has 60"},
      {"a tail cut declared",
       [&] {
         return declared(label({10, 400, 60, 21}, "Riverside Manor"), Mode::byTruncatingTail);
       },
       nullptr},
      {"a tail cut with no room but for the \"…\"",
       [&] {
         // At 12 points, the declared tail cut would show only the "…", which is still a fault.
         return declared(label({10, 400, 12, 21}, "Riverside Manor"), Mode::byTruncatingTail);
       },
       "is cut to \"…\": no room for any of it"},
      {"clipped on purpose, with no \"…\"",
       [&] {
         // Clipping is declared but shows no "…". The fault therefore stays, with the same 128
         // against 60.
         return declared(label({10, 400, 60, 21}, "Riverside Manor"), Mode::byClipping);
       },
       "its text needs 128 points of width, has 60"},
      {"a right-to-left tail cut declared",
       [&] {
         // Right-to-left text follows the same rule as the left-to-right tail cut above.
         return declared(label({10, 400, 60, 21}, "מעבדת הדסה 12"), Mode::byTruncatingTail);
       },
       nullptr},
      {"shrunk to its least size, then cut",
       [&] {
         // Even at the least size the text overflows the frame's 60, yet no fault is expected
         // without a declared mode.
         auto made = label({10, 400, 60, 21}, "Riverside Manor");  // 67.5 points at 9
         made->setAdjustsFontSizeToFitWidth(true);
         return made;
       },
       nullptr},
      {"shrunk to its least size, then clipped on purpose",
       [&] {
         // Shrinking ends at 67.5 points, reported as 68. Clipping then hides the rest without a
         // "…", so it is a fault.
         auto made = declared(label({10, 400, 60, 21}, "Riverside Manor"), Mode::byClipping);
         made->setAdjustsFontSizeToFitWidth(true);
         return made;
       },
       "its text needs 68 points of width, has 60"},
      {"two lines in a frame of one and a half",
       [&] {
         // Two lines need 41 points of height here, but the frame gives 31.
         return label({10, 400, 70, 31}, "Riverside Manor", 2);
       },
       "needs 41 points of height, has 31"},
      {"two lines cut on the second, declared",
       [&] {
         // A height of 41 holds both lines, so the only cut is the declared tail cut on the second
         // line.
         return declared(label({10, 400, 70, 41}, "Riverside Manor Nursing", 2), Mode::byTruncatingTail);
       },
       nullptr},
      {"a text field's tail cut",
       [&] {
         // A text field not being edited accepts its tail cut without declaring any mode.
         return field({10, 400, 60, 30}, "Riverside Manor");
       },
       nullptr},
      {"a right-to-left text field's tail cut",
       [&] {
         return field({10, 400, 60, 30}, "مختبر الشفاء للتحاليل");
       },
       nullptr},
      {"a placeholder's tail cut",
       [&] {
         // An empty text leaves the placeholder to show, and the placeholder's tail cut is
         // accepted the same way.
         return field({10, 400, 60, 30}, "", "Select Laboratory");
       },
       nullptr},
      {"a text field with no room but for the \"…\"",
       [&] {
         // As with the label, a field too narrow to show anything but the "…" is a fault. This
         // case also pins the full message.
         return field({10, 400, 12, 30}, "Riverside Manor");
       },
       "a TextField \"Riverside Manor\" at 10,400 12x30: its text is cut to \"…\": no room for any of it"},
      {"a badge over its photo, not declared",
       [] {
         auto photo = kit::View::make<kit::Button>(kit::Rect{20, 400, 90, 60});
         // It spans x 88 to 116 and y 394 to 422, over the photo's corner at 20 to 110 and 400 to
         // 460.
         auto badge = kit::View::make<kit::Button>(kit::Rect{88, 394, 28, 28});
         auto host = kit::View::make(kit::Rect{0, 0, 390, 844});
         host->addSubview(photo);
         host->addSubview(badge);
         return host;
       },
       "overlap"},
      {"a badge that floats over its photo",
       [] {
         auto photo = kit::View::make<kit::Button>(kit::Rect{20, 400, 90, 60});
         auto badge = kit::View::make<kit::Button>(kit::Rect{88, 394, 28, 28});
         // This excuses overlap with the photo only. The other button shares x 100 to 110 and y
         // 440 to 460 with the photo, so that overlap is still reported.
         badge->setFloatsOver(photo);
         auto other = kit::View::make<kit::Button>(kit::Rect{100, 440, 40, 40});
         auto host = kit::View::make(kit::Rect{0, 0, 390, 844});
         for (const auto& part : {photo, badge, other}) host->addSubview(part);
         return host;
       },
       "a Button at 100,440 40x40 overlap"},  // only over the photo it declares
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    auto made = c.make();
    s.screen->view()->addSubview(made);
    auto found = testsupport::layoutFaults(s.app.window());
    if (!c.fault) {
      EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    } else {
      // A fatal assertion returns from the whole test body, so a failing case stops the cases
      // after it.
      ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
      EXPECT_NE(found[0].find(c.fault), std::string::npos) << found[0];
    }
    // Detaches the view from the screen before the Scene is torn down.
    made->removeFromSuperview();
  }
}

TEST(HarnessLayout, FindsAScreensOwnBackControlUnderTheBarsBackButton) {
  Scene s;
  auto pushed = kit::ViewController::make();
  auto back = kit::View::make<kit::Button>(kit::Rect{8, 100, 40, 40});
  // A button with the "back" image on the pushed screen competes with the bar's own back button.
  back->setImage(kit::Image::named("back"), kit::ControlState::normal);
  pushed->view()->addSubview(back);
  auto nav = std::dynamic_pointer_cast<kit::NavigationController>(s.app.window().rootViewController());
  // The push is not animated, so layoutFaults sees the pushed screen at once, without the clock
  // being advanced.
  nav->pushViewController(pushed, false);

  auto found = testsupport::layoutFaults(s.app.window());
  ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
  EXPECT_NE(found[0].find("two back buttons"), std::string::npos) << found[0];

  // Hiding the bar's back button leaves only the screen's own, which clears the fault.
  pushed->navigationItem().setHidesBackButton(true);
  EXPECT_TRUE(testsupport::layoutFaults(s.app.window()).empty());
}

}  // namespace
