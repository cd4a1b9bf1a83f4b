/*
 * Tests the view set-up helpers: pop-up presentation and dismissal, dashed borders, text-view
 * placeholders, chained text fields, HTML-to-text conversion, layer properties, date-picker input
 * views, nib loading and the indicator view. Fixtures built on ManualClockTest run animations and
 * delayed work only when the test advances the clock, so timings are checked on exact boundaries.
 * Many tests hold only a weak_ptr and drop every other reference to show that a helper does not
 * keep its views or controllers alive through a reference cycle.
 */
#include "ui/ViewSetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManualClockTest.h"
#include "kit/foundation/Console.h"
#include "kit/ui/Nib.h"
#include "kit/ui/Toolbar.h"
#include "ui/DatePickerInput.h"
#include "ui/IndicatorView.h"
#include "ui/LayerProperties.h"
#include "ui/NibLoading.h"
#include "ui/PopUpAppearance.h"
#include "ui/TextViewPlaceholder.h"

namespace {

using kit::Color;
using kit::Rect;

// ---- pop-up appearance

class PopUpAppearanceTest : public ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    // The opener's frame is set before the pop-up is added, because the pop-up's view takes the
    // opener's frame, as the first test checks.
    opener->view()->setFrame(Rect{0, 0, 390, 844});
    addPopUpAsChild(*opener, popup);
  }
  std::shared_ptr<kit::ViewController> opener = kit::ViewController::make();
  std::shared_ptr<kit::ViewController> popup = kit::ViewController::make();
};

TEST_F(PopUpAppearanceTest, OpenerLaysThePopUpOverItsWholeViewAsAChild) {
  EXPECT_EQ(popup->parent(), opener);
  EXPECT_EQ(popup->view()->superview(), opener->view());
  EXPECT_EQ(opener->view()->subviews().back(), popup->view()) << "on top of the opener's view";
  EXPECT_EQ(popup->view()->frame(), opener->view()->frame());
}

TEST_F(PopUpAppearanceTest, ShowGrowsInFromScaleOnePointThreeAndTransparentWithinAQuarterSecond) {
  dimPopUpBackground(*popup->view());
  showPopUpAnimated(*popup);
  const auto& view = *popup->view();
  EXPECT_EQ(view.backgroundColor(), Color::black().withAlpha(0.6));
  // After showPopUpAnimated the view already holds its end state, identity transform and alpha 1.
  // The starting scale of 1.3 and alpha 0 are found only in the recorded animation.
  EXPECT_TRUE(view.transform().isIdentity());
  EXPECT_EQ(view.alpha(), 1);
  ASSERT_NE(view.lastAnimation(), nullptr);
  EXPECT_EQ(view.lastAnimation()->duration, 0.25);
  EXPECT_EQ(view.lastAnimation()->fromTransform, kit::Transform::scale(1.3, 1.3));
  EXPECT_EQ(view.lastAnimation()->fromAlpha, 0);
}

TEST_F(PopUpAppearanceTest, DismissRemovesTheViewAndTheChildOnlyWhenItsAnimationHasEnded) {
  showPopUpAnimated(*popup);
  clock->advance(0.25);
  dismissPopUpAnimated(*popup);
  auto view = popup->view();
  // Dismissal sets the end state at once, scale 1.3 and alpha 0, which reverses the show
  // animation.
  EXPECT_EQ(view->transform(), kit::Transform::scale(1.3, 1.3));
  EXPECT_EQ(view->alpha(), 0);

  // Advancing 0.24 and then 0.01 brackets the 0.25-second animation. The view and the child link
  // go away exactly when it ends, and nothing is left scheduled on the clock afterwards.
  clock->advance(0.24);
  EXPECT_EQ(view->superview(), opener->view()) << "still there while it animates";
  EXPECT_EQ(popup->parent(), opener);
  clock->advance(0.01);
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(popup->parent(), nullptr) << "a closed pop-up with nothing more to do leaves its opener";
  EXPECT_TRUE(opener->children().empty());
  EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(PopUpAppearanceTest, WorkAfterClosingStillFindsTheOpenerAndThePopUpLeavesOnceItHasRun) {
  // A pop-up over the pop-up, closed at the same moment with a longer wait of its own: the
  // outer pop-up leaves only after the inner one has.
  auto inner = kit::ViewController::make();
  addPopUpAsChild(*popup, inner);
  std::vector<std::string> seen;
  // The helper reports "reaches" when the opener is the controller's parent or grandparent. So "is
  // lost" would mean the controller was detached before its work ran.
  auto openerSeen = [&](const char* who, const std::shared_ptr<kit::ViewController>& controller) {
    auto parent = controller->parent();
    auto grandParent = parent ? parent->parent() : nullptr;
    seen.push_back(std::string(who) + (grandParent == opener || parent == opener ? " reaches" : " is lost"));
  };
  // The outer work is due at 0.1 and the inner work at 1.5. Each lambda captures its controller by
  // value, so the controller is still alive when the work runs.
  dismissPopUpAnimated(*popup, {0.1, [&, p = popup] { openerSeen("outer", p); }});
  dismissPopUpAnimated(*inner, {1.5, [&, i = inner] { openerSeen("inner", i); }});

  // At 1.49 only the outer work has run. The outer pop-up still stays attached, because the pop-up
  // over it has not finished.
  clock->advance(1.49);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer reaches"}));
  EXPECT_EQ(popup->parent(), opener) << "the pop-up over it has not done its work yet";
  EXPECT_EQ(inner->parent(), popup);
  // At 1.5 the inner work runs, and then both pop-ups detach.
  clock->advance(0.01);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer reaches", "inner reaches"}));
  EXPECT_EQ(inner->parent(), nullptr);
  EXPECT_EQ(popup->parent(), nullptr);
  EXPECT_TRUE(opener->children().empty());
}

TEST_F(PopUpAppearanceTest, DismissOfAPopUpNobodyElseHoldsStillRemovesItsView) {
  dismissPopUpAnimated(*popup);
  std::weak_ptr<kit::View> view = popup->view();
  // Once the pop-up is detached and the test's only reference is dropped, the pending dismissal
  // animation is the last thing holding the view.
  popup->removeFromParentViewController();
  popup.reset();
  ASSERT_FALSE(view.expired()) << "the animation keeps the view until it ends";
  clock->advance(0.25);
  EXPECT_TRUE(view.expired());
}

// ---- dashed border

TEST(AddDashedBorder, AddsOneShapeLayerPerCallDrawnWithTheBoundsAtThatMoment) {
  auto button = kit::View::make<kit::Button>(Rect{10, 20, 100, 40});
  addDashedBorder(*button, Color::darkGray(), {2, 4}, 1, 0);
  button->setFrame(Rect{10, 20, 200, 80});
  // The frame changes between the two calls to show that each layer captures the bounds current at
  // its own call.
  addDashedBorder(*button, Color::red(), {3}, 3, 8);

  const auto& layers = button->layer().sublayers;
  ASSERT_EQ(layers.size(), 2u) << "each call adds another layer; none replaces the last";
  const auto& first = *layers[0];
  EXPECT_EQ(first.bounds, (Rect{0, 0, 100, 40}));
  // The position is the centre of the bounds. For 100x40 that is (50, 20), and for the later
  // 200x80 it is (100, 40).
  EXPECT_EQ(first.position, (kit::Point{50, 20}));
  EXPECT_EQ(first.pathRect, (Rect{0, 0, 100, 40})) << "later frame changes do not redraw it";
  // The border is stroke-only, with no fill colour set.
  EXPECT_FALSE(first.fillColor.has_value());
  EXPECT_EQ(first.strokeColor, Color::darkGray());
  EXPECT_EQ(first.lineDashPattern, (std::vector<double>{2, 4}));
  EXPECT_TRUE(first.lineJoinRound);
  const auto& second = *layers[1];
  EXPECT_EQ(second.bounds, (Rect{0, 0, 200, 80}));
  EXPECT_EQ(second.position, (kit::Point{100, 40}));
  EXPECT_EQ(second.lineWidth, 3);
  EXPECT_EQ(second.pathCornerRadius, 8);
}

// ---- text-view placeholder

class PlaceholderTest : public ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    screen->addSubview(textView);
    // The font is set before any placeholder is added, so the tests can check that the label picks
    // it up.
    textView->setFont(kit::Font::system(13));
  }
  std::shared_ptr<kit::View> screen = kit::View::make(Rect{0, 0, 390, 844});
  std::shared_ptr<kit::TextView> textView = kit::View::make<kit::TextView>(Rect{10, 100, 300, 120});
};

TEST_F(PlaceholderTest, ShowsWhileEmptyHidesWhileTypedAndShowsAgainWhenAllIsDeleted) {
  // Before addPlaceholder there is no label, so the getter reports nullopt and not an empty
  // string.
  EXPECT_EQ(placeholder(*textView), std::nullopt);
  addPlaceholder(*textView, "Write your explanation here");
  auto label = placeholderLabel(*textView);
  ASSERT_NE(label, nullptr);
  // Tag 100 is how the label is found among the text view's subviews. The duplicate check further
  // down counts subviews by this tag.
  EXPECT_EQ(label->tag(), 100);
  EXPECT_EQ(placeholder(*textView), "Write your explanation here");
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->textColor(), Color::lightGray());
  EXPECT_EQ(label->font(), kit::Font::system(13));

  textView->typeText("ab");
  EXPECT_TRUE(label->isHidden());
  // The first delete leaves "a", so the label stays hidden. The second delete empties the text and
  // the label shows again.
  textView->deleteBackward();
  EXPECT_TRUE(label->isHidden());
  textView->deleteBackward();
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(textView->text(), "");
}

TEST_F(PlaceholderTest, IsHiddenFromTheStartWhenTheTextViewAlreadyHasText) {
  textView->setText("already typed");
  addPlaceholder(*textView, "Notes");
  EXPECT_TRUE(placeholderLabel(*textView)->isHidden());
}

TEST_F(PlaceholderTest, SitsInsideTheTextContainerAndFollowsTheTextViewsBounds) {
  textView->setTextContainerInset(kit::EdgeInsets{10, 0, 10, 0});
  textView->setLineFragmentPadding(6);
  addPlaceholder(*textView, "Subject");
  auto label = placeholderLabel(*textView);
  const double height = label->frame().height();
  EXPECT_GT(height, 0);
  // The x offset equals the line-fragment padding of 6, and the width loses 6 on each side: 300 -
  // 12 = 288.
  EXPECT_EQ(label->frame(), (Rect{6, 8, 300 - 12, height}));

  // After a resize to width 200, the label's width follows (200 - 12 = 188). Its height stays the
  // value measured when it was created.
  textView->setFrame(Rect{10, 100, 200, 60});
  EXPECT_EQ(label->frame(), (Rect{6, 8, 200 - 12, height})) << "the height is never refitted";
}

TEST_F(PlaceholderTest, MeasuresItsSizeInTheLabelsOwnFontBeforeTakingTheTextViewsFont) {
  auto reference = kit::View::make<kit::Label>();
  reference->setText("Message");
  reference->sizeToFit();  // the label's default font
  addPlaceholder(*textView, "Message");
  // The height matches a label sized in the default font, even though the text view uses system
  // 13. So sizing happens before the text view's font is applied.
  EXPECT_EQ(placeholderLabel(*textView)->frame().height(), reference->frame().height());
}

TEST_F(PlaceholderTest, WritingThePlaceholderCreatesUpdatesAndNeverAddsASecondLabel) {
  // Writing none when there is no label is a no-op. An empty string creates a label, and a later
  // write updates that same label.
  setPlaceholder(*textView, std::nullopt);
  EXPECT_EQ(placeholderLabel(*textView), nullptr) << "none does nothing without a label";
  setPlaceholder(*textView, "");
  ASSERT_NE(placeholderLabel(*textView), nullptr) << "the empty text creates one";
  setPlaceholder(*textView, "Type here");
  EXPECT_EQ(placeholder(*textView), "Type here");
  int labels = 0;
  // Only one subview carries tag 100 after the two writes, so updating the text never adds a
  // second label.
  for (const auto& v : textView->subviews()) labels += v->tag() == 100;
  EXPECT_EQ(labels, 1);
}

TEST_F(PlaceholderTest, TextViewBecomesItsOwnDelegateWithoutKeepingItselfAlive) {
  addPlaceholder(*textView, "Notes");
  // The text view is set as its own delegate. The weak check below shows that this link does not
  // hold a strong reference to it.
  EXPECT_NE(textView->delegate(), nullptr);
  std::weak_ptr<kit::TextView> weak = textView;
  textView->removeFromSuperview();
  textView.reset();
  EXPECT_TRUE(weak.expired());
}

// ---- chained text fields

class ChainTest : public ManualClockTest {
 protected:
  std::shared_ptr<kit::TextField> field(double y) {
    auto f = kit::View::make<kit::TextField>(Rect{20, y, 300, 34});
    // Each field is added to the same screen, so that pressing return can move first-responder
    // status from one field to the next.
    screen->addSubview(f);
    return f;
  }
  std::shared_ptr<kit::View> screen = kit::View::make(Rect{0, 0, 390, 844});
};

TEST_F(ChainTest, ReturnMovesToTheNextFieldAndTheLastOneEndsEditing) {
  auto name = field(100), email = field(150), phone = field(200);
  // Every field but the last gets a "next" return key, and the last one gets "done".
  chainTextFields({name, email, phone});
  EXPECT_EQ(name->returnKeyType(), kit::ReturnKeyType::next);
  EXPECT_EQ(email->returnKeyType(), kit::ReturnKeyType::next);
  EXPECT_EQ(phone->returnKeyType(), kit::ReturnKeyType::done);

  name->becomeFirstResponder();
  name->pressReturn();
  EXPECT_TRUE(email->isFirstResponder());
  email->pressReturn();
  EXPECT_TRUE(phone->isFirstResponder());
  phone->pressReturn();
  // Return on the last field ends editing, so no responder remains.
  EXPECT_EQ(kit::Responder::current(), nullptr);
}

TEST_F(ChainTest, ASingleFieldGetsDoneAndItsReturnResignsIt) {
  auto only = field(100);
  chainTextFields({only});
  EXPECT_EQ(only->returnKeyType(), kit::ReturnKeyType::done);
  only->becomeFirstResponder();
  only->pressReturn();
  EXPECT_FALSE(only->isFirstResponder());
}

TEST_F(ChainTest, AnEmptyListIsLeftAloneAndChainedFieldsDoNotKeepEachOtherAlive) {
  chainTextFields({});
  auto a = field(100), b = field(150);
  chainTextFields({a, b});
  // Chaining the same fields again must not stack handlers: each field keeps one
  // editingDidEndOnExit target.
  chainTextFields({a, b});  // a screen that chains again on every appearance
  EXPECT_EQ(a->targetCount(kit::ControlEvent::editingDidEndOnExit), 1u);
  std::weak_ptr<kit::TextField> weakA = a, weakB = b;
  // Dropping the screen and both locals must free both fields, so the targets that link them hold
  // no strong references.
  screen.reset();
  a.reset();
  b.reset();
  EXPECT_TRUE(weakA.expired());
  EXPECT_TRUE(weakB.expired());
}

// ---- HTML text

TEST(HtmlAttributedString, MessageBodiesBecomeTheirText) {
  // Tags are dropped, entities are decoded and paragraphs are joined with a newline. Plain text
  // and empty input pass through unchanged.
  EXPECT_EQ(htmlAttributedString("<p>Tube <b>3</b> &amp; 4</p><p>ok</p>"), "Tube 3 & 4\nok");
  EXPECT_EQ(htmlAttributedString("plain words"), "plain words");
  EXPECT_EQ(htmlAttributedString(""), "");
}

TEST(HtmlAttributedString, BrokenOrBinaryBytesStillGiveTextAndPrintNoError) {
  const kit::Data cases[] = {
      "<div><p>unclosed <b>bold",
      "<",
      std::string("\xff\xfe\x00\x01", 4),
      "caf\xe9 latin-1 byte",
  };
  for (const auto& bytes : cases) {
    // The capture is made anew for each case, so each check sees only the output of that one call.
    kit::ConsoleCapture console;
    EXPECT_TRUE(htmlAttributedString(bytes).has_value()) << bytes;
    EXPECT_FALSE(console.contains("error:")) << bytes;
  }
}

// ---- layer properties and one-call set-up

TEST(LayerProperties, ColoursReadBackAsNoneWhenTheLayerHasNone) {
  auto view = kit::View::make(Rect{0, 0, 10, 10});
  // Setting none must read back as none, not as a default colour.
  setBorderColor(*view, std::nullopt);
  setShadowColor(*view, std::nullopt);
  EXPECT_EQ(borderColor(*view), std::nullopt);
  EXPECT_EQ(shadowColor(*view), std::nullopt);
  setBorderColor(*view, Color::red());
  setCornerRadius(*view, 6);
  setShadowOpacity(*view, 0.3f);
  EXPECT_EQ(borderColor(*view), Color::red());
  EXPECT_EQ(cornerRadius(*view), 6);
  EXPECT_EQ(shadowOpacity(*view), 0.3f);
}

TEST(ViewSetup, TextViewKeepsTheSecondTextAndPaddingTakesTheFieldsCurrentHeight) {
  auto textView = kit::View::make<kit::TextView>();
  // Two texts are passed, and the text view ends up holding the later one, "second".
  setUpTextView(*textView, Rect{10, 10, 200, 80}, Color::white(), "first", "second", Color::black(), 8);
  EXPECT_EQ(textView->text(), "second");
  EXPECT_TRUE(textView->clipsToBounds());
  EXPECT_EQ(textView->layer().cornerRadius, 8);

  auto field = kit::View::make<kit::TextField>(Rect{0, 0, 300, 34});
  // The padding view is 8 wide and takes the field's height at call time, 34. Its mode is always,
  // so it shows whether or not the field is being edited.
  setLeftPadding(*field, 8);
  ASSERT_NE(field->leftView(), nullptr);
  EXPECT_EQ(field->leftView()->frame().size, (kit::Size{8, 34}));
  EXPECT_EQ(field->leftViewMode(), kit::TextFieldViewMode::always);
}

TEST(ViewSetup, ImageTintTurnsTheCurrentImageIntoATemplateAndLeavesNoImageAlone) {
  auto icon = kit::View::make<kit::ImageView>(kit::Image::named("messenger"));
  // The tint turns the existing image into a template image and keeps its name. With no image,
  // only the tint colour is set.
  setImageTint(*icon, Color::white());
  ASSERT_NE(icon->image(), nullptr);
  EXPECT_TRUE(icon->image()->templateRendering);
  EXPECT_EQ(icon->image()->name, "messenger");
  EXPECT_EQ(icon->tintColor(), Color::white());

  auto empty = kit::View::make<kit::ImageView>();
  setImageTint(*empty, Color::red());
  EXPECT_EQ(empty->image(), nullptr);
  EXPECT_EQ(empty->tintColor(), Color::red());
}

TEST(ViewSetup, DropShadowRasterisesAtTheScreensScaleOnlyWhenAskedTo) {
  for (bool scale : {true, false}) {
    auto card = kit::View::make(Rect{0, 0, 100, 100});
    // Each card starts out clipped, and dropShadow must turn masking off so that the shadow can
    // draw outside the bounds.
    card->setClipsToBounds(true);
    card->layer().masksToBounds = true;
    dropShadow(*card, scale);
    const auto& layer = card->layer();
    EXPECT_FALSE(layer.masksToBounds);
    EXPECT_EQ(layer.shadowColor, Color::darkGray());
    EXPECT_EQ(layer.shadowOffset, (kit::Size{1, 1}));
    EXPECT_EQ(layer.cornerRadius, 10);
    EXPECT_TRUE(layer.shouldRasterize);
    // With the flag set the rasterisation scale is 3, and without it the scale is 1.
    EXPECT_EQ(layer.rasterizationScale, scale ? 3 : 1);
  }
}

// ---- date picker input and system bar items

TEST(SystemBarButtonItem, OnlyDoneAndCancelGetAnAction) {
  struct Case {
    kit::BarButtonSystemItem kind;
    const char* runs;  // "" for no action
  };
  const Case cases[] = {
      {kit::BarButtonSystemItem::done, "done"},      {kit::BarButtonSystemItem::cancel, "cancel"},
      {kit::BarButtonSystemItem::flexibleSpace, ""}, {kit::BarButtonSystemItem::save, ""},
      {kit::BarButtonSystemItem::add, ""},           {kit::BarButtonSystemItem::fixedSpace, ""},
  };
  for (const auto& c : cases) {
    std::string ran;
    // The cancel closure records "cancel" and the done closure records "done". Sending the action
    // on any other kind must leave ran empty.
    auto item = systemBarButtonItem(
        c.kind, [&] { ran = "cancel"; }, [&] { ran = "done"; });
    EXPECT_EQ(item->systemItem(), c.kind);
    // hasAction is expected to be true exactly when the case names a non-empty expected run.
    EXPECT_EQ(item->hasAction(), *c.runs != '\0') << int(c.kind);
    item->sendAction();
    EXPECT_EQ(ran, c.runs) << int(c.kind);
  }
}

// Records the order in which the toolbar's buttons reach the screen's member functions.
class DateScreen : public kit::ViewController {
 public:
  std::vector<std::string> taps;
  void doneAction() { taps.push_back("done"); }
  void cancelAction() { taps.push_back("cancel"); }
};

class DatePickerInputTest : public ManualClockTest {};

TEST_F(DatePickerInputTest, FieldGetsAScreenWideWheelStartingNowAndACancelDoneToolbar) {
  auto screen = kit::ViewController::make<DateScreen>();
  auto field = kit::View::make<kit::TextField>(Rect{20, 100, 200, 34});
  setDatePickerInputView(*field, *screen, &DateScreen::doneAction, &DateScreen::cancelAction,
                         kit::DatePickerMode::time);

  auto picker = datePickerOf(*field);
  ASSERT_NE(picker, nullptr);
  // The picker is 390 wide, the screen's width, not the field's 200, and 216 high.
  EXPECT_EQ(picker->frame(), (Rect{0, 0, 390, 216}));
  EXPECT_EQ(picker->datePickerMode(), kit::DatePickerMode::time);
  EXPECT_EQ(picker->preferredDatePickerStyle(), kit::DatePickerStyle::wheels);
  // The starting date is the manual clock's current time, so "now" comes from that clock.
  EXPECT_EQ(picker->date().timeIntervalSince1970(), clock->now());
  EXPECT_EQ(picker->minimumDate(), std::nullopt);
  EXPECT_EQ(picker->maximumDate(), std::nullopt);

  auto toolbar = std::dynamic_pointer_cast<kit::Toolbar>(field->inputAccessoryView());
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->frame(), (Rect{0, 0, 390, 44}));
  // The toolbar holds cancel, a flexible space and done, with the space pushing the two buttons to
  // opposite ends.
  ASSERT_EQ(toolbar->items().size(), 3u);
  EXPECT_EQ(toolbar->items()[0]->systemItem(), kit::BarButtonSystemItem::cancel);
  EXPECT_EQ(toolbar->items()[1]->systemItem(), kit::BarButtonSystemItem::flexibleSpace);
  EXPECT_EQ(toolbar->items()[2]->systemItem(), kit::BarButtonSystemItem::done);
  toolbar->tapItem("Done");
  toolbar->tapItem("Cancel");
  // Tapping Done and then Cancel reaches the bound member functions in that order.
  EXPECT_EQ(screen->taps, (std::vector<std::string>{"done", "cancel"}));
}

TEST_F(DatePickerInputTest, ToolbarHoldsItsScreenWeakly) {
  auto screen = kit::ViewController::make<DateScreen>();
  auto field = kit::View::make<kit::TextField>(Rect{20, 100, 200, 34});
  setDatePickerInputView(*field, *screen, &DateScreen::doneAction, &DateScreen::cancelAction,
                         kit::DatePickerMode::date);
  std::weak_ptr<DateScreen> weak = screen;
  // Releasing the test's only reference destroys the screen, which shows that the toolbar does not
  // own it.
  screen.reset();
  EXPECT_TRUE(weak.expired());
  auto toolbar = std::dynamic_pointer_cast<kit::Toolbar>(field->inputAccessoryView());
  toolbar->tapItem("Done");  // nothing to run, nothing to crash
}

// ---- nibs and the indicator

class NibTest : public ::testing::Test {
 protected:
  // Registered nibs are kept beyond each test, so they are cleared after every test.
  void TearDown() override { kit::Nib::clearAll(); }
};

TEST_F(NibTest, LoadViewFromNibGivesTheFirstTopLevelObjectOnlyWhenItIsAView) {
  auto marker = kit::View::make<kit::Label>();
  // The marker is captured so the test can check that the very same instance comes back.
  kit::Nib::registerNib("MarkerInfoView", [marker] { return kit::Nib::Views{marker, kit::View::make()}; });
  // A nib that starts with an object that is not a view (an empty entry), then a view.
  kit::Nib::registerNib("StartsWithObject", [] { return kit::Nib::Views{nullptr, kit::View::make()}; });
  kit::Nib::registerNib("Empty", [] { return kit::Nib::Views{}; });
  kit::ConsoleCapture console;

  EXPECT_EQ(loadViewFromNib("MarkerInfoView"), marker);
  // A null first entry counts as a non-view, so the result is null even though a view follows it.
  // An empty nib and an unregistered name also give null.
  EXPECT_EQ(loadViewFromNib("StartsWithObject"), nullptr);
  EXPECT_EQ(loadViewFromNib("Empty"), nullptr);
  EXPECT_EQ(loadViewFromNib("NoSuchNib"), nullptr);
}

TEST(IndicatorViewTest, StartsClearAndPaintsTheInscribedOvalInItsColour) {
  auto dot = kit::View::make<IndicatorView>(Rect{0, 0, 12, 12});
  EXPECT_EQ(dot->color, Color::clear());
  dot->color = Color::green();
  // draw returns the oval inscribed in the rectangle it is given, here the full 12x12 bounds, in
  // the current colour.
  EXPECT_EQ(dot->draw(dot->bounds()), (IndicatorView::Oval{Rect{0, 0, 12, 12}, Color::green()}));
}

}  // namespace
