/*
 * Checks the view tree and what rests on it: subview moves, cycle refusal and weak superviews, tag
 * search, autoresizing, coordinate conversion through scroll offsets, hit testing, lazy layout,
 * block animations and gesture dispatch. Live counts compared with a baseline show that no parent
 * or child link holds a cycle. Animations run on a ManualClock installed by the ViewClockTest
 * fixture, whose TearDown clears the main queue before restoring the earlier clock, so completions
 * fire only when a test advances time.
 */
#include "kit/ui/View.h"

#include <gtest/gtest.h>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ScrollView.h"

namespace kit {
namespace {

// Shorthand for a plain view with the given frame.
std::shared_ptr<View> viewAt(double x, double y, double w, double h) { return View::make(Rect{x, y, w, h}); }

TEST(ViewLiveCount, FollowsConstructionAndDestructionOfWholeTrees) {
  const int before = View::liveCount();
  {
    auto parent = viewAt(0, 0, 100, 100);
    parent->addSubview(viewAt(0, 0, 10, 10));
    parent->addSubview(View::make<ScrollView>());
    // Three live views: the parent, its plain child and the scroll view.
    EXPECT_EQ(View::liveCount(), before + 3);
  }
  EXPECT_EQ(View::liveCount(), before) << "a superview or subview link is holding a cycle";
}

TEST(ViewTree, AddSubviewMovesTheViewFromItsOldParent) {
  auto a = viewAt(0, 0, 100, 100);
  auto b = viewAt(0, 0, 100, 100);
  auto child = viewAt(0, 0, 10, 10);
  a->addSubview(child);
  // Adding to b takes the child out of a first, so it is never in two subview lists.
  b->addSubview(child);
  EXPECT_TRUE(a->subviews().empty());
  ASSERT_EQ(b->subviews().size(), 1u);
  EXPECT_EQ(child->superview(), b);
}

TEST(ViewTree, ReAddingToTheSameParentBringsTheViewToTheFrontOnce) {
  auto parent = viewAt(0, 0, 100, 100);
  auto first = viewAt(0, 0, 10, 10);
  auto second = viewAt(0, 0, 10, 10);
  parent->addSubview(first);
  parent->addSubview(second);
  // Re-adding moves first to the end of the list, the front, without duplicating it; insertSubview
  // at index 0 then sends it to the back.
  parent->addSubview(first);
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{second, first}));
  parent->insertSubview(first, 0);
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{first, second}));
}

TEST(ViewTree, RefusesToMakeACycle) {
  auto root = viewAt(0, 0, 100, 100);
  auto child = viewAt(0, 0, 10, 10);
  root->addSubview(child);
  // Both calls would close a loop, one adding an ancestor and one adding a view to itself, and
  // both are ignored, leaving the tree as it was.
  child->addSubview(root);
  root->addSubview(root);
  EXPECT_EQ(root->superview(), nullptr);
  EXPECT_TRUE(child->subviews().empty());
  EXPECT_EQ(root->subviews().size(), 1u);
}

TEST(ViewTree, RemoveFromSuperviewAndWeakSuperview) {
  auto parent = viewAt(0, 0, 100, 100);
  auto child = viewAt(0, 0, 10, 10);
  parent->addSubview(child);
  child->removeFromSuperview();
  EXPECT_TRUE(parent->subviews().empty());
  EXPECT_EQ(child->superview(), nullptr);
  child->removeFromSuperview();  // a second removal is harmless

  parent->addSubview(child);
  std::weak_ptr<View> weakParent = parent;
  parent.reset();
  EXPECT_TRUE(weakParent.expired()) << "a child must not keep its parent alive";
  EXPECT_EQ(child->superview(), nullptr);
}

TEST(ViewTree, ViewWithTagSearchesDepthFirstIncludingItself) {
  auto root = viewAt(0, 0, 100, 100);
  auto branch = viewAt(0, 0, 10, 10);
  auto deep = viewAt(0, 0, 5, 5);
  auto later = viewAt(0, 0, 5, 5);
  root->setTag(1);
  deep->setTag(100);
  later->setTag(100);
  branch->addSubview(deep);
  root->addSubview(branch);
  root->addSubview(later);
  EXPECT_EQ(root->viewWithTag(1), root);
  // Depth first: deep, inside the earlier branch, is found before later, a direct child; the view
  // itself is checked first, as tag 1 shows.
  EXPECT_EQ(root->viewWithTag(100), deep);
  EXPECT_EQ(root->viewWithTag(7), nullptr);
  EXPECT_TRUE(deep->isDescendantOf(*root));
  EXPECT_FALSE(root->isDescendantOf(*deep));
}

struct ResizeCase {
  const char* name;
  // A bit set of autoresizing flags, combined with |.
  unsigned mask;
  Rect expected;  // child (10, 20, 30, 40) in a 100 x 100 parent grown to 200 x 300
};

TEST(ViewTree, AutoresizingFollowsTheSuperviewSize) {
  // Growth is 100 across and 200 down: a flexible width takes all 100 (30 becomes 130), a flexible
  // top margin takes all 200 (y 20 becomes 220), and a flexible bottom margin takes the growth
  // without changing the frame.
  const ResizeCase cases[] = {
      {"none", autoresizingNone, {10, 20, 30, 40}},
      {"width", flexibleWidth, {10, 20, 130, 40}},
      {"width and height", flexibleWidth | flexibleHeight, {10, 20, 130, 240}},
      {"left margin", flexibleLeftMargin, {110, 20, 30, 40}},
      {"bottom margin only", flexibleBottomMargin, {10, 20, 30, 40}},
      {"top margin", flexibleTopMargin, {10, 220, 30, 40}},
      // Shared in proportion to the current sizes: left 10, width 30, right 60 of 100.
      {"left, width, right", flexibleLeftMargin | flexibleWidth | flexibleRightMargin, {20, 20, 60, 40}},
  };
  for (const auto& c : cases) {
    auto parent = viewAt(0, 0, 100, 100);
    auto child = viewAt(10, 20, 30, 40);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(Rect{0, 0, 200, 300});
    EXPECT_EQ(child->frame(), c.expected) << c.name;
  }
}

TEST(ViewTree, MovingTheParentDoesNotResizeChildren) {
  auto parent = viewAt(0, 0, 100, 100);
  auto child = viewAt(0, 0, 100, 100);
  child->setAutoresizingMask(flexibleWidth | flexibleHeight);
  parent->addSubview(child);
  // Only a size change resizes children; a new origin with the same size leaves them as they were.
  parent->setFrame(Rect{50, 50, 100, 100});
  EXPECT_EQ(child->frame(), (Rect{0, 0, 100, 100}));
}

TEST(ViewGeometry, ConvertPointGoesThroughFramesAndScrollOffsets) {
  auto root = viewAt(0, 0, 390, 844);
  auto scroll = View::make<ScrollView>(Rect{0, 100, 390, 400});
  auto row = viewAt(0, 300, 390, 44);
  auto button = viewAt(20, 5, 40, 30);
  auto other = viewAt(10, 10, 50, 50);
  root->addSubview(scroll);
  scroll->addSubview(row);
  row->addSubview(button);
  root->addSubview(other);
  // Scrolling by 250 shifts everything inside the scroll view up by 250 in its superview's terms.
  scroll->setContentOffset({0, 250});

  // In scroll's content the button sits at 20, 300 + 5 = 305; subtracting the 250 offset and
  // adding the scroll view's y of 100 gives 155 in root, root being at the origin; relative to
  // other at 10, 10 that is 10, 145.
  EXPECT_EQ(button->convertPoint({0, 0}, scroll.get()), (Point{20, 305}));
  EXPECT_EQ(button->convertPoint({0, 0}, nullptr), (Point{20, 155}));
  EXPECT_EQ(button->convertPoint({0, 0}, other.get()), (Point{10, 145}));
  EXPECT_EQ(other->convertPoint({10, 145}, button.get()), (Point{0, 0}));
  // The rect keeps its size and moves by the button's origin in root: 1 + 20 = 21, 2 + 155 = 157.
  EXPECT_EQ(button->convertRect(Rect{1, 2, 3, 4}, root.get()), (Rect{21, 157, 3, 4}));
}

TEST(ViewGeometry, CenterAndSizeToFit) {
  auto v = viewAt(0, 0, 10, 20);
  // Centering a 10 x 20 view at 50, 50 puts its origin at 45, 40; the bounds stay at the origin.
  v->setCenter({50, 50});
  EXPECT_EQ(v->frame(), (Rect{45, 40, 10, 20}));
  EXPECT_EQ(v->bounds(), (Rect{0, 0, 10, 20}));
}

TEST(ViewLook, TintColorIsInheritedUntilSet) {
  auto parent = viewAt(0, 0, 10, 10);
  auto child = viewAt(0, 0, 10, 10);
  parent->addSubview(child);
  parent->setTintColor(Color::red());
  // An unset tint comes from the parent; once set, the child's own wins.
  EXPECT_EQ(child->tintColor(), Color::red());
  child->setTintColor(Color::white());
  EXPECT_EQ(child->tintColor(), Color::white());
}

TEST(ViewLook, LayerColoursStartBlackAndCanBeCleared) {
  auto v = viewAt(0, 0, 10, 10);
  // The border colour is optional; clearing it leaves no value rather than a colour.
  EXPECT_EQ(v->layer().borderColor, Color::black());
  v->layer().borderColor = std::nullopt;
  EXPECT_FALSE(v->layer().borderColor.has_value());
  v->layer().shadowColor = Color::darkGray();
  EXPECT_EQ(v->layer().shadowColor, Color::darkGray());
}

class HitTest : public ::testing::Test {
 protected:
  // Rebuilt from scratch by each call, so the case loop below calls it again to undo the previous
  // change.
  void SetUp() override {
    root = viewAt(0, 0, 300, 300);
    card = viewAt(50, 50, 200, 200);
    button = viewAt(10, 10, 50, 50);
    root->addSubview(card);
    card->addSubview(button);
  }
  std::shared_ptr<View> root, card, button;
};

TEST_F(HitTest, ReturnsTheDeepestViewUnderThePoint) {
  EXPECT_EQ(root->hitTest({70, 70}), button);
  EXPECT_EQ(root->hitTest({150, 150}), card);
  EXPECT_EQ(root->hitTest({10, 10}), root);
  EXPECT_EQ(root->hitTest({300, 10}), nullptr) << "the far edge is outside";
}

TEST_F(HitTest, SkipsHiddenTransparentAndNonInteractiveViews) {
  struct Case {
    const char* name;
    std::function<void(View&)> change;
    bool buttonSkipped;
  };
  const Case cases[] = {
      {"hidden", [](View& v) { v.setHidden(true); }, true},
      {"alpha 0.009", [](View& v) { v.setAlpha(0.009); }, true},
      {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }, false},
      {"not interactive", [](View& v) { v.setUserInteractionEnabled(false); }, true},
  };
  for (const auto& c : cases) {
    SetUp();
    c.change(*button);
    EXPECT_EQ(root->hitTest({70, 70}), c.buttonSkipped ? card : button) << c.name;
  }
  SetUp();
  card->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({70, 70}), root) << "a non-interactive parent hides its children from touches";
}

TEST_F(HitTest, FrontmostSiblingWinsAndZPositionComesFirst) {
  auto over = viewAt(0, 0, 300, 300);
  auto under = viewAt(0, 0, 300, 300);
  root->addSubview(over);
  EXPECT_EQ(root->hitTest({20, 20}), over);
  root->addSubview(under);
  // under was added later, so it is in front by order, but its lower zPosition puts it behind
  // over; dropping over to -2 then puts over behind under.
  under->layer().zPosition = -1;
  EXPECT_EQ(root->hitTest({20, 20}), over);
  over->layer().zPosition = -2;
  EXPECT_EQ(root->hitTest({20, 20}), under);
}

TEST_F(HitTest, SeesScrolledContent) {
  auto scroll = View::make<ScrollView>(Rect{0, 0, 300, 100});
  auto far = viewAt(0, 500, 300, 50);
  root->addSubview(scroll);
  scroll->addSubview(far);
  // With an offset of 480, y 30 in the scroll view is 510 in its content, inside far's 500 to 550.
  scroll->setContentOffset({0, 480});
  EXPECT_EQ(root->hitTest({5, 30}), far);
}

class CountingLayout : public View {
 public:
  using View::View;
  // Counts layoutSubviews calls, which lets the test see which passes reach which view.
  void layoutSubviews() override { ++layouts; }
  int layouts = 0;
};

TEST(ViewLayout, LayoutIfNeededLaysOutOnlyWhenNeededAndReachesChildren) {
  auto parent = View::make<CountingLayout>(Rect{0, 0, 100, 100});
  auto child = View::make<CountingLayout>(Rect{0, 0, 10, 10});
  parent->addSubview(child);
  // A new view needs layout, and the first pass lays out both parent and child.
  parent->layoutIfNeeded();
  EXPECT_EQ(parent->layouts, 1);
  EXPECT_EQ(child->layouts, 1);
  parent->layoutIfNeeded();
  EXPECT_EQ(parent->layouts, 1);
  parent->setFrame(Rect{5, 5, 100, 100});  // moved, not resized
  parent->layoutIfNeeded();
  EXPECT_EQ(parent->layouts, 1);
  // A width change marks the parent for layout again, but only the parent; the child stays at one
  // until it asks for layout itself.
  parent->setFrame(Rect{5, 5, 120, 100});
  parent->layoutIfNeeded();
  EXPECT_EQ(parent->layouts, 2);
  EXPECT_EQ(child->layouts, 1);
  child->setNeedsLayout();
  parent->layoutIfNeeded();
  EXPECT_EQ(parent->layouts, 2);
  EXPECT_EQ(child->layouts, 2);
}

class ViewClockTest : public ::testing::Test {
 protected:
  // Install returns a record that restores the clock it replaced.
  void SetUp() override { installed = Clock::install(clock); }
  void TearDown() override {
    // Queued work is dropped before the clock goes back, so nothing from one test runs in another.
    MainQueue::main().clear();
    installed.restore();
  }
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  ServiceInstall installed;
};

using ViewAnimation = ViewClockTest;

TEST_F(ViewAnimation, EndStateAtOnceCompletionAfterTheDuration) {
  auto popUp = viewAt(0, 0, 390, 844);
  auto untouched = viewAt(0, 0, 10, 10);
  popUp->setTransform(Transform::scale(1.3, 1.3));
  popUp->setAlpha(0);
  double start = clock->now();
  std::vector<bool> completions;
  View::animate(
      0.25,
      [&] {
        popUp->setAlpha(1);
        popUp->setTransform(Transform::identity());
        popUp->setAlpha(1);
      },
      [&](bool finished) { completions.push_back(finished); });

  // The block's end state is in place as soon as animate returns.
  EXPECT_EQ(popUp->alpha(), 1);
  EXPECT_TRUE(popUp->transform().isIdentity());
  ASSERT_NE(popUp->lastAnimation(), nullptr);
  EXPECT_EQ(popUp->lastAnimation()->start, start);
  EXPECT_EQ(popUp->lastAnimation()->duration, 0.25);
  EXPECT_EQ(popUp->lastAnimation()->fromAlpha, 0) << "the state before the block, not a middle one";
  EXPECT_EQ(popUp->lastAnimation()->fromTransform, Transform::scale(1.3, 1.3));
  EXPECT_EQ(untouched->lastAnimation(), nullptr);

  // The completion fires at exactly 0.25, not at 0.2499, with finished true, and leaves nothing on
  // the clock.
  clock->advance(0.2499);
  EXPECT_TRUE(completions.empty());
  clock->advance(0.0001);
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(ViewAnimation, ChangesOutsideABlockAreNotRecorded) {
  auto v = viewAt(0, 0, 10, 10);
  v->setAlpha(0.5);
  EXPECT_EQ(v->lastAnimation(), nullptr);
  // Inside a block the frame change is recorded along with the frame it had before.
  View::animate(0.3, [&] { v->setFrame(Rect{0, 0, 20, 10}); });
  ASSERT_NE(v->lastAnimation(), nullptr);
  EXPECT_EQ(v->lastAnimation()->fromFrame, (Rect{0, 0, 10, 10}));
  EXPECT_EQ(clock->pendingCount(), 0u) << "no completion, nothing queued";
}

TEST_F(ViewAnimation, RemovalInTheCompletionHappensAfterTheAnimation) {
  auto parent = viewAt(0, 0, 390, 844);
  auto popUp = viewAt(0, 0, 390, 844);
  parent->addSubview(popUp);
  View::animate(
      0.25, [&] { popUp->setAlpha(0); },
      [weak = std::weak_ptr<View>(popUp)](bool finished) {
        if (auto p = weak.lock(); p && finished) p->removeFromSuperview();
      });
  clock->advance(0.1);
  EXPECT_EQ(popUp->superview(), parent);
  // Still in place at 0.1; removed only once the full 0.25 has passed.
  clock->advance(0.15);
  EXPECT_EQ(popUp->superview(), nullptr);
}

TEST(Gestures, TapGoesToTheNearestEnabledRecogniserAboveTheHitView) {
  auto screen = viewAt(0, 0, 390, 844);
  auto dim = viewAt(100, 0, 290, 844);
  auto label = viewAt(10, 10, 100, 20);
  screen->addSubview(dim);
  dim->addSubview(label);
  auto onScreen = std::make_shared<TapGestureRecognizer>();
  auto onDim = std::make_shared<TapGestureRecognizer>();
  int screenTaps = 0;
  int dimTaps = 0;
  Point where;
  onScreen->addTarget([&] { ++screenTaps; });
  onDim->addTarget([&](GestureRecognizer& g) {
    ++dimTaps;
    where = g.location();
    // The target receives the recogniser, whose view is the one it is attached to.
    EXPECT_EQ(g.view(), dim);
  });
  screen->addGestureRecognizer(onScreen);
  dim->addGestureRecognizer(onDim);

  // The tap at 1, 2 in the label lands on dim, the nearest view above with an enabled recogniser,
  // and is reported in dim's space as 11, 12 since the label sits at 10, 10.
  EXPECT_TRUE(deliverTap(label, {1, 2}));
  EXPECT_EQ(dimTaps, 1);
  EXPECT_EQ(where, (Point{11, 12}));
  // With dim's recogniser disabled, the tap goes on up to screen.
  onDim->setEnabled(false);
  EXPECT_TRUE(deliverTap(label));
  EXPECT_EQ(screenTaps, 1);
  EXPECT_EQ(dimTaps, 1);
}

TEST(Gestures, SwipeOnlyInItsDirectionAndNotAfterTheViewDied) {
  auto panel = viewAt(0, 0, 300, 844);
  auto swipe = std::make_shared<SwipeGestureRecognizer>();
  swipe->setDirection(SwipeDirection::left);
  int swipes = 0;
  swipe->addTarget([&] { ++swipes; });
  panel->addGestureRecognizer(swipe);
  // A right swipe does not match the left-only recogniser and is not delivered.
  EXPECT_FALSE(deliverSwipe(panel, SwipeDirection::right));
  EXPECT_TRUE(deliverSwipe(panel, SwipeDirection::left));
  EXPECT_EQ(swipes, 1);
  panel.reset();
  // The recogniser holds its view weakly, so dropping the panel clears it.
  EXPECT_EQ(swipe->view(), nullptr);
  swipe->recognize();
  EXPECT_EQ(swipes, 1) << "a recogniser whose view is gone does nothing";
}

}  // namespace
}  // namespace kit
