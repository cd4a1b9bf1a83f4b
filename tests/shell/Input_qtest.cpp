// The mouse as the finger and the keyboard as the keyboard, on views built by the test.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "MapLayout.h"
#include "Renderer.h"
#include "ShellHarness.h"
#include "kit/maps/MapView.h"
#include "kit/maps/PinMapView.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"

namespace shell::testing {
namespace {

// The three checks use three views: a button whose title label takes the tap, a disabled button,
// and a panel whose recogniser must see clicks that land on its inner subview.
TEST(Input, ClicksReachControlsAndTapRecognisersThroughTheirSubviews) {
  KitScene scene;
  int taps = 0;
  auto button = std::make_shared<kit::Button>(kit::Rect{40, 100, 200, 50});
  button->setTitle("Send", kit::ControlState::normal);
  button->addAction(
      "send", [&] { ++taps; }, kit::ControlEvent::touchUpInside);
  scene.view()->addSubview(button);
  auto disabled = std::make_shared<kit::Button>(kit::Rect{40, 200, 200, 50});
  disabled->setTitle("Off", kit::ControlState::normal);
  disabled->addAction(
      "off", [&] { ++taps; }, kit::ControlEvent::touchUpInside);
  // The action is still registered, so if its tap were ever counted, it could only mean the
  // disabled state was ignored.
  disabled->setEnabled(false);
  scene.view()->addSubview(disabled);
  auto panel = kit::View::make(kit::Rect{40, 300, 200, 100});
  auto inner = kit::View::make(kit::Rect{10, 10, 50, 50});
  panel->addSubview(inner);
  auto recogniser = std::make_shared<kit::TapGestureRecognizer>();
  kit::Point seen{-1, -1};
  // The recogniser reports its location in the coordinates of the view it is attached to, which is
  // the panel.
  recogniser->addTarget([&](kit::GestureRecognizer& g) { seen = g.location(); });
  panel->addGestureRecognizer(recogniser);
  scene.view()->addSubview(panel);

  // The hit lands on the label, a subview, yet the button's touchUpInside action fires.
  scene.tap(*button->titleLabel());  // on the title: the button still takes it
  EXPECT_EQ(taps, 1);
  scene.tap(*disabled);
  EXPECT_EQ(taps, 1);
  // On the inner view: the panel's recogniser, which locates the tap in the panel.
  scene.click({40 + 10 + 20, 300 + 10 + 30});
  // The window point (70, 340) minus the panel's origin (40, 300) gives (30, 40), not the inner
  // view's (20, 30).
  EXPECT_EQ(seen, (kit::Point{30, 40}));
}

// Counts each Return that reaches the field and returns true each time.
class RecordingDelegate : public kit::TextFieldDelegate {
 public:
  bool textFieldShouldReturn(kit::TextField&) override {
    ++returns;
    return true;
  }
  int returns = 0;
};

TEST(Input, KeysTypeIntoTheFieldThatWasClicked) {
  KitScene scene;
  auto field = std::make_shared<kit::TextField>(kit::Rect{20, 120, 350, 44});
  field->setBorderStyle(kit::TextBorderStyle::roundedRect);
  field->setPlaceholder("E-mail");
  auto delegate = std::make_shared<RecordingDelegate>();
  field->setDelegate(delegate);
  scene.view()->addSubview(field);

  // Until the field is tapped nothing is first responder, so typed keys change no text.
  scene.type("x");  // nobody is editing: the keys go nowhere
  EXPECT_EQ(field->text(), "");
  scene.tap(*field);
  ASSERT_TRUE(field->isFirstResponder());
  scene.type("lab é");
  // Backspace removes the whole "é", not just one of its bytes, which is why typing "ü" afterwards
  // gives "lab ü".
  scene.key(Qt::Key_Backspace);
  scene.type("ü");
  EXPECT_EQ(field->text(), "lab ü");
  // Return reaches the delegate exactly once; whether editing ends is checked separately with
  // Escape.
  scene.key(Qt::Key_Return);
  EXPECT_EQ(delegate->returns, 1);
  scene.screenshot("input-typed");
  // Escape resigns first responder.
  scene.key(Qt::Key_Escape);
  EXPECT_FALSE(field->isFirstResponder());
}

// Records every change offered, and refuses digits (a field for names).
class VettingDelegate : public kit::TextFieldDelegate {
 public:
  // Records each change offered to the field as "old text>replacement".
  bool textFieldShouldChangeCharacters(kit::TextField& f, kit::TextRange range,
                                       const std::string& replacement) override {
    // For example, cutting all of "Tale Groe" records "Tale Groe>", and pasting it back into the
    // empty field records ">Tale Groe".
    offered.push_back(f.text().substr(range.location, range.length) + ">" + replacement);
    // A replacement containing any digit is refused, so the field keeps its text unchanged.
    return replacement.find_first_of("0123456789") == std::string::npos;
  }
  std::vector<std::string> offered;
};

TEST(Input, TheDesktopsEditingKeysWorkInAFieldAndTheDelegateVetsEachChange) {
  KitScene scene;
  auto first = std::make_shared<kit::TextField>(kit::Rect{20, 120, 350, 44});
  auto second = std::make_shared<kit::TextField>(kit::Rect{20, 200, 350, 44});
  for (const auto& f : {first, second}) {
    f->setBorderStyle(kit::TextBorderStyle::roundedRect);
    scene.view()->addSubview(f);
  }
  auto delegate = std::make_shared<VettingDelegate>();
  // Only the first field has the vetting delegate; the second field exists for Tab to move to.
  first->setDelegate(delegate);
  scene.tap(*first);
  scene.type("Maple Grove");
  // Home, then Shift+Right twice selects "Ma"; typing replaces it.
  scene.key(Qt::Key_Home);
  // From the caret at 0, each Shift+Right extends the selection by one character.
  scene.key(Qt::Key_Right, Qt::ShiftModifier);
  scene.key(Qt::Key_Right, Qt::ShiftModifier);
  // A TextRange is written as {location, length}: here two characters from the start.
  EXPECT_EQ(first->selectedRange(), (kit::TextRange{0, 2}));
  scene.type("Ta");
  EXPECT_EQ(first->text(), "Taple Grove");
  // Delete removes the character after the caret, so "Taple" becomes "Tale".
  scene.key(Qt::Key_Delete);  // forward, at the caret after "Ta"
  EXPECT_EQ(first->text(), "Tale Grove");
  scene.key(Qt::Key_End);
  // End then Left puts the caret before the final "e", so Backspace removes the "v" of "Grove".
  scene.key(Qt::Key_Left);
  scene.key(Qt::Key_Backspace);
  EXPECT_EQ(first->text(), "Tale Groe");
  // A digit is refused by the delegate, wherever the caret is.
  scene.type("7");
  // The delegate refuses the "7", so the text is unchanged.
  EXPECT_EQ(first->text(), "Tale Groe");
  // Ctrl+A then Ctrl+X: one key clears the field, and the clipboard has what was there.
  scene.key(Qt::Key_A, Qt::ControlModifier);
  scene.key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(first->text(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Tale Groe"));
  // The paste puts back exactly the text that was cut.
  scene.key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(first->text(), "Tale Groe");
  EXPECT_EQ(delegate->offered.back(), ">Tale Groe");
  EXPECT_EQ(delegate->offered[delegate->offered.size() - 2], "Tale Groe>");

  // A click between two letters puts the caret there.
  const draw::FieldText laid = draw::fieldText(*first);
  // fieldOffsetX reads the x of text position 4 from the same layout the field is drawn with, and
  // drawnAt turns that point into a window point.
  double between = draw::fieldOffsetX(*first, laid, 4);
  scene.click(scene.drawnAt(*first, {between, first->bounds().midY()}));
  // The caret now sits between "Tale" and " Groe", with an empty selection.
  EXPECT_EQ(first->selectedRange(), (kit::TextRange{4, 0}));
  scene.type("s");
  EXPECT_EQ(first->text(), "Tales Groe");
  scene.screenshot("input-caret");

  // Tab to the next field, Shift+Tab back (round at the ends).
  scene.key(Qt::Key_Tab);
  EXPECT_TRUE(second->isFirstResponder());
  // With two fields, Tab from the last field wraps to the first, and Shift+Tab from the first
  // wraps to the last.
  scene.key(Qt::Key_Tab);
  EXPECT_TRUE(first->isFirstResponder());
  scene.key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(second->isFirstResponder());
}

// A single wheel of ten rows, "Reason 0" to "Reason 9", that records every row it comes to rest
// on.
class Wheel : public kit::PickerViewDataSource, public kit::PickerViewDelegate {
 public:
  int numberOfComponentsInPickerView(kit::PickerView&) override { return 1; }
  int pickerViewNumberOfRowsInComponent(kit::PickerView&, int) override { return 10; }
  std::string pickerViewTitleForRow(kit::PickerView&, int row, int) override { return "Reason " + std::to_string(row); }
  void pickerViewDidSelectRow(kit::PickerView&, int row, int) override { rested.push_back(row); }
  std::vector<int> rested;
};

TEST(Input, APickerInputViewIsShownAtTheBottomTurnedByDragAndClosedByItsToolbar) {
  KitScene scene;
  auto wheel = std::make_shared<Wheel>();
  auto picker = std::make_shared<kit::PickerView>();
  picker->setDataSource(wheel);
  picker->setDelegate(wheel);
  int done = 0;
  auto toolbar = std::make_shared<kit::Toolbar>(kit::Rect{0, 0, 320, 44});
  // Only the done item has an action, so the done count shows which item a click reached.
  toolbar->setItems({kit::BarButtonItem::system(kit::BarButtonSystemItem::cancel),
                     kit::BarButtonItem::system(kit::BarButtonSystemItem::flexibleSpace),
                     kit::BarButtonItem::system(kit::BarButtonSystemItem::done, [&] { ++done; })});
  auto field = std::make_shared<kit::TextField>(kit::Rect{20, 120, 350, 44});
  // The picker stands in for the keyboard, and the toolbar is placed on top of it.
  field->setInputView(picker);
  field->setInputAccessoryView(toolbar);
  scene.view()->addSubview(field);

  scene.tap(*field);
  ASSERT_TRUE(field->isFirstResponder());
  scene.screenshot("input-picker");
  // The picker fills the bottom of the screen, the toolbar sits on it.
  const double pickerTop = kit::Screen::height - picker->frame().height();
  // A hit test 20 points below the picker's top must land on the picker itself, not on any view
  // underneath it.
  auto target = scene.widget().input().targetAt({195, pickerTop + 20});
  ASSERT_TRUE(target);
  EXPECT_EQ(target->hit.get(), picker.get());
  EXPECT_EQ(picker->frame().width(), kit::Screen::width);

  // Typing does nothing while a picker stands in for the keyboard.
  scene.type("a");
  // The typed key had no effect on the field's text.
  EXPECT_EQ(field->text(), "");

  const QPointF middle(195, pickerTop + picker->frame().height() / 2);
  // The drag is two rows and three points upward. The extra three points are less than a row, so
  // the wheel rests on row 2 and the delegate is told once.
  scene.drag(middle, middle - QPointF(0, 2 * kPickerRowHeight + 3));
  EXPECT_EQ(wheel->rested, std::vector<int>{2});
  EXPECT_EQ(picker->selectedRow(0), 2);
  // A click one row below the middle selects the next row, and the delegate hears it as a second
  // rest.
  scene.click(middle + QPointF(0, kPickerRowHeight));  // the row below the selection
  EXPECT_EQ(wheel->rested, (std::vector<int>{2, 3}));

  auto frames = toolbar->itemFrames();
  ASSERT_EQ(frames.size(), 3u);
  // itemFrames are in toolbar coordinates. The toolbar stands directly above the picker and is 44
  // high, so pickerTop - 44 is its top edge.
  scene.click({frames[2].midX(), pickerTop - 44 + frames[2].midY()});
  EXPECT_EQ(done, 1);
}

TEST(Input, AFlickLeftFiresTheLeftSwipeRecogniserOnly) {
  KitScene scene;
  auto panel = kit::View::make(kit::Rect{0, 100, 390, 400});
  int left = 0;
  auto swipe = std::make_shared<kit::SwipeGestureRecognizer>();
  swipe->setDirection(kit::SwipeDirection::left);
  swipe->addTarget([&] { ++left; });
  panel->addGestureRecognizer(swipe);
  scene.view()->addSubview(panel);
  // The drag goes 200 points left and 10 points down, and still counts as a left swipe.
  scene.drag({300, 300}, {100, 310});
  EXPECT_EQ(left, 1);
  // A rightward drag does not fire the left-swipe recogniser, and a 10 point drag is too short to
  // count as a swipe.
  scene.drag({100, 300}, {300, 300});
  scene.drag({200, 300}, {190, 300});  // too short to be a swipe
  EXPECT_EQ(left, 1);
}

TEST(Input, TheBackButtonPopsAndBarItemsAct) {
  KitScene scene;
  auto first = std::make_shared<kit::ViewController>();
  first->setTitle("Route");
  int menu = 0;
  first->navigationItem().setRightBarButtonItem(
      kit::BarButtonItem::withImage(kit::Image::named("menu"), kit::BarButtonItemStyle::plain, [&] { ++menu; }));
  auto nav = kit::NavigationController::withRootViewController(first);
  scene.window()->setRootViewController(nav);
  auto second = std::make_shared<kit::ViewController>();
  second->setTitle("Stop");
  nav->pushViewController(second, false);
  scene.screenshot("input-navigation");
  // The bar's vertical middle is the status bar height plus half the navigation bar height.
  const double barMid = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight / 2;
  // x = 30 is at the bar's left end, where the back button of the pushed screen sits; the click
  // pops back to the root.
  scene.click({30, barMid});
  ASSERT_EQ(nav->viewControllers().size(), 1u);
  // The right end of the bar holds the root's "menu" item, which is shown again after the pop.
  scene.click({kit::Screen::width - 20, barMid});
  EXPECT_EQ(menu, 1);
}

TEST(Input, KeyboardAvoidanceLiftsALowFieldAboveTheKeyboard) {
  KitScene scene;
  // Avoidance is turned on and off through static calls, so the test turns it off again at its
  // end.
  kit::KeyboardAvoidance::enable();
  auto field = std::make_shared<kit::TextField>(kit::Rect{20, 700, 350, 44});
  field->setBorderStyle(kit::TextBorderStyle::roundedRect);
  scene.view()->addSubview(field);
  scene.tap(*field);
  ASSERT_TRUE(field->isFirstResponder());
  scene.screenshot("input-avoidance");
  // drawnAt gives where the field's bottom-left corner is drawn after the lift, which must be at
  // or above the keyboard's top edge.
  QPointF bottom = scene.drawnAt(*field, {0, field->bounds().height()});
  EXPECT_LE(bottom.y(), kit::Screen::height - kit::Responder::keyboardHeight);
  scene.type("ok");  // clicks and keys still reach the lifted field
  EXPECT_EQ(field->text(), "ok");
  kit::KeyboardAvoidance::disable();
}

TEST(Input, MarkersAreTappedWhereTheyAreDrawnAndADragMovesTheMap) {
  KitScene scene;
  auto map = std::make_shared<kit::MapView>(kit::Rect{0, 0, 390, 844});
  map->setCamera(kit::CameraPosition::make({39.9612, -82.9988}, 14));
  scene.view()->addSubview(map);
  auto marker = kit::Marker::make({39.9700, -82.9900});
  marker->setTitle("Downtown Service Hub");
  marker->setMap(map);
  auto line = kit::Polyline::make(kit::Path({{39.9612, -82.9988}, {39.9700, -82.9900}}));
  line->setStrokeWidth(6);
  line->setMap(map);
  // The pin's rectangle is read from the same projection the map draws with, so the click lands
  // where the pin appears.
  scene.settle(20);

  QRectF pin = markerRect(*map, projectionFor(*map), *marker);
  QImage frame = scene.screenshot("input-map");
  // Six points above the centre is inside the pin's red head.
  EXPECT_GT(pixelAt(frame, pin.center() - QPointF(0, 6)).red(), 200);  // the red pin
  scene.click(pin.center());
  EXPECT_EQ(map->selectedMarker(), marker);
  scene.screenshot("input-map-selected");

  kit::Coordinate before = map->camera().target;
  // The drag is purely horizontal and 100 points long, so only the longitude may change; latitude
  // must stay within 1e-6.
  scene.drag({200, 600}, {100, 600});  // the map follows the finger left: the camera goes east
  EXPECT_GT(map->camera().target.longitude, before.longitude);
  EXPECT_NEAR(map->camera().target.latitude, before.latitude, 1e-6);
}

// Every annotation gets a "hub" view with the pin image, a callout, and a 48 x 48 button on the
// callout's right.
class HubCallouts : public kit::PinMapViewDelegate {
 public:
  std::shared_ptr<kit::AnnotationView> pinMapViewViewForAnnotation(kit::PinMapView&,
                                                                   const std::shared_ptr<kit::Annotation>&) override {
    auto view = std::make_shared<kit::AnnotationView>("hub");
    view->setImage(kit::Image::named("pin"));
    view->setCanShowCallout(true);
    auto directions = std::make_shared<kit::Button>(kit::Rect{0, 0, 48, 48});
    directions->setBackgroundImage(kit::Image::named("location"), kit::ControlState::normal);
    view->setRightCalloutAccessoryView(directions);
    return view;
  }
  void pinMapViewCalloutAccessoryControlTapped(kit::PinMapView&, kit::AnnotationView& view, kit::View&) override {
    // An annotation with no title is recorded as "".
    tapped.push_back(view.annotation()->title().value_or(""));
  }
  std::vector<std::string> tapped;
};

TEST(Input, APinOpensItsCalloutAndTheCalloutsButtonReachesTheDelegate) {
  KitScene scene;
  auto map = std::make_shared<kit::PinMapView>(kit::Rect{0, 100, 390, 600});
  auto delegate = std::make_shared<HubCallouts>();
  map->setDelegate(delegate);
  map->setRegion(kit::CoordinateRegion::make({39.9612, -82.9988}, 40000, 40000), false);
  scene.view()->addSubview(map);
  auto hub = std::make_shared<kit::PointAnnotation>(kit::Coordinate{39.9800, -82.9700}, "Downtown Service Hub",
                                                    "225 E Broad St");
  map->addAnnotation(hub);
  MapProjection projection = projectionFor(*map);
  // The rectangle is in the map's coordinates; the map's frame starts at y = 100 and x = 0, so it
  // is shifted down by 100 to become a window point.
  QRectF pin = annotationRect(*map, projection, *hub).translated(0, 100);
  scene.click(pin.center());
  ASSERT_TRUE(scene.widget().state().callout);
  scene.screenshot("input-pin-callout");
  // The callout's right accessory rectangle is also in map coordinates, so it needs the same 100
  // point shift.
  auto layout = calloutLayout(*map, projection, *hub);
  ASSERT_TRUE(layout && layout->right);
  scene.click(layout->right->translated(0, 100).center());
  EXPECT_EQ(delegate->tapped, std::vector<std::string>{"Downtown Service Hub"});
  // The point (20, 650) is inside the map's span of 100 to 700, but away from the pin and its
  // callout.
  scene.click({20, 650});  // elsewhere on the map: the callout closes
  EXPECT_FALSE(scene.widget().state().callout);
}

TEST(Input, DateWheelsTurnByDragAndByClickingARow) {
  KitScene scene;
  auto picker = std::make_shared<kit::DatePicker>(kit::Rect{0, 500, 390, 216});
  picker->setDatePickerMode(kit::DatePickerMode::date);
  const kit::Date start = picker->date();
  int changes = 0;
  picker->addAction(
      "changed", [&] { ++changes; }, kit::ControlEvent::valueChanged);
  scene.view()->addSubview(picker);
  scene.screenshot("input-date-picker");
  // In date mode the picker has three wheels; the test uses wheel 1 as the day and wheel 2 as the
  // year.
  auto wheels = dateWheels(*picker);
  ASSERT_EQ(wheels.size(), 3u);
  // The day wheel, dragged up by three rows: three days later.
  QPointF day(wheels[1].column.center().x(), 500 + wheels[1].column.center().y());
  scene.drag(day, day - QPointF(0, 3 * kPickerRowHeight));
  // Three rows up gives three days later, with an hour of slack either way.
  EXPECT_NEAR(picker->date().timeIntervalSince(start), 3 * 86400, 3600);
  // A click on the year above the selection: a year earlier.
  QPointF year(wheels[2].column.center().x(), 500 + wheels[2].column.center().y() - kPickerRowHeight);
  scene.click(year);
  // One year back is taken as 365 days; the slack of a day plus an hour also covers a 366 day
  // year.
  EXPECT_NEAR(picker->date().timeIntervalSince(start), 3 * 86400 - 365 * 86400, 86400 + 3600);
  // Each turn fires valueChanged once, whether it came from the drag or from the click.
  EXPECT_EQ(changes, 2);
}

class Tiles : public kit::CollectionViewDataSource, public kit::CollectionViewDelegate {
 public:
  int numberOfItemsInSection(kit::CollectionView&, int) override { return 6; }
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& path) override {
    auto cell = view.dequeueReusableCell("tile", path);
    cell->setBackgroundColor(kit::Color::rgb(20, 133, 201));
    return cell;
  }
  void didSelectItemAtIndexPath(kit::CollectionView&, const kit::IndexPath& path) override {
    selected.push_back(path.item());
  }
  std::vector<int> selected;
};

// The fifth tile's colour is checked at the point drawnAt gives, which ties frameForItem to the
// drawing before the click relies on that point.
TEST(Input, CollectionItemsAreSelectedWhereTheyAreDrawn) {
  KitScene scene;
  kit::CollectionViewFlowLayout layout;
  layout.itemSize = {100, 60};
  auto list = std::make_shared<kit::CollectionView>(kit::Rect{20, 200, 350, 200}, layout);
  auto tiles = std::make_shared<Tiles>();
  list->registerClass<kit::CollectionViewCell>("tile");
  list->setDataSource(tiles);
  list->setDelegate(tiles);
  scene.view()->addSubview(list);
  list->reloadData();
  kit::Rect fifth = list->frameForItem(kit::IndexPath::forItem(4, 0));
  QImage frame = scene.screenshot("input-collection");
  QPointF at = scene.drawnAt(*list, {fifth.midX(), fifth.midY()});
  EXPECT_EQ(pixelAt(frame, at), QColor(20, 133, 201));
  scene.click(at);
  EXPECT_EQ(tiles->selected, std::vector<int>{4});
}

class Rows : public kit::TableViewDataSource, public kit::TableViewDelegate {
 public:
  int numberOfRowsInSection(kit::TableView&, int) override { return 30; }
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& path) override {
    auto cell = table.dequeueReusableCell("row", path);
    cell->textLabel()->setText("Stop " + std::to_string(path.row + 1));
    cell->setBackgroundColor(path.row == 0 ? kit::Color::rgb(20, 133, 201) : kit::Color::white());
    return cell;
  }
  void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) override { selected.push_back(path.row); }
  std::vector<int> selected;
};

TEST(Input, AListPulledDownFromItsTopFollowsTheFingerAndRefreshesOnRelease) {
  KitScene scene;
  auto table = std::make_shared<kit::TableView>(kit::Rect{0, 100, 390, 600});
  auto rows = std::make_shared<Rows>();
  table->registerClass<kit::TableViewCell>("row");
  table->setDataSource(rows);
  table->setDelegate(rows);
  auto refresh = std::make_shared<kit::RefreshControl>();
  int refreshes = 0;
  refresh->addAction(
      "refresh", [&] { ++refreshes; }, kit::ControlEvent::valueChanged);
  table->setRefreshControl(refresh);
  scene.view()->addSubview(table);
  table->reloadData();

  // The press starts near the top of the list, while the content offset is still 0, so a downward
  // drag becomes a pull.
  scene.press({195, 200});
  // The finger moves down in 10 point steps to y = 400, 200 points in all; the pull distance is
  // only required to be above 60.
  for (int y = 210; y <= 400; y += 10) scene.moveTo({195, double(y)});
  ASSERT_TRUE(scene.widget().state().pull);
  double pulled = scene.widget().state().pull->distance;
  EXPECT_GT(pulled, 60);
  QImage frame = scene.screenshot("input-pull");
  // The first row is drawn lower by the pull; above it the list's background shows.
  EXPECT_EQ(pixelAt(frame, {195, 100 + pulled + 10}), QColor(20, 133, 201));
  EXPECT_NE(pixelAt(frame, {195, 100 + 10}), QColor(20, 133, 201));
  // Releasing fires the refresh once and clears the pull state, and the list returns to offset 0
  // while the refresh control stays refreshing.
  scene.release({195, 400});
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(refresh->isRefreshing());
  EXPECT_FALSE(scene.widget().state().pull);
  EXPECT_EQ(table->contentOffset().y, 0);

  // The rows are taken to be 44 high, so y = 100 + 88 + 20 lies inside row index 2.
  scene.click({195, 100 + 44 * 2 + 20});  // the third row
  EXPECT_EQ(rows->selected, std::vector<int>{2});
}

}  // namespace
}  // namespace shell::testing
