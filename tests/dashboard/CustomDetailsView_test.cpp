/*
 * Exercises the shared CustomDetailsView picker. showDetailsPopup switches between service-hub and
 * transfer modes, setting the title, button text, notes and heights, and puts the dim parentView
 * on top of the key window. The selection and submit buttons only forward to the delegate, a
 * GetDetailsFromCustomView, and leave the picker shown. Cancel empties the lists and notes and
 * removes the dim view; only with a delegate set does it also post pickerNotifiedCancel and clear
 * popUpArrived. The one shared instance keeps its lists, header and delegate between showings, so
 * each test fills it through launchedPicker once the app has launched.
 */
#include "ui/CustomDetailsView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "model/NotificationNames.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"

namespace {

using testsupport::AppHarness;

// A screen that opened the picker: it records what the picker asks of it.
class RecordingOpener : public GetDetailsFromCustomView {
 public:
  // Counts the calls made from the selection button.
  void selectFromList() override { ++listRequests; }
  // Keeps each notes text handed over by Submit, in order.
  void submitDetails(const std::string& notes) override { submitted.push_back(notes); }
  int listRequests = 0;
  std::vector<std::string> submitted;
};

class CustomDetailsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every pickerNotifiedCancel post is counted for the test's whole life; the observer's token
    // is kept in cancelToken.
    cancelToken = kit::NotificationCenter::defaultCenter().addObserver(
        NotificationName::pickerNotifiedCancel, [this](const kit::Notification&) { ++cancelPosts; });
  }

  // The application on screen and the picker filled as the dashboard fills it.
  CustomDetailsView& launchedPicker() {
    // Launching gives the app a key window. The two hubs and ids 11 and 12 are paired by index, as
    // the dashboard fills them.
    app.launchSignedOut();
    auto& picker = *CustomDetailsView::shared();
    picker.dataSource = {"North Hub", "South Hub"};
    picker.dataSourceID = {11, 12};
    return picker;
  }

  bool onKeyWindow(const CustomDetailsView& picker) const {
    auto window = kit::Window::keyWindow();
    // The picker counts as on screen when its dim view is a direct subview of the key window.
    return window && picker.parentView->superview() == window;
  }

  AppHarness app;
  int cancelPosts = 0;
  kit::ObserverToken cancelToken;
};

// For one mode: the title, button text, notes height, hub-row height and card height the picker
// sets.
struct ModeCase {
  bool serviceHub;
  const char* title;
  const char* buttonTitle;
  double notesHeight;
  double hubRow;
  double cardHeight;
};

// The service-hub mode hides the notes (height 0) and gives the hub row 18. The transfer mode
// shows 65-point notes with the hub row at −10, and the cards are 288 and 332 high.
const ModeCase kModes[] = {
    {true, "Mark at Service Hub", "Select Service Hub", 0, 18, 288},
    {false, "Transefer Client", "Select technician", 65, -10, 332},
};

TEST_F(CustomDetailsViewTest, EachModeSetsItsTextsAndHeightsWhateverWasShownBefore) {
  auto& picker = launchedPicker();
  // Each mode is shown after the other one left a choice on the button.
  for (const auto* order : {&kModes[1], &kModes[0], &kModes[1]}) {
    const auto& mode = *order;
    SCOPED_TRACE(mode.title);
    picker.titleButton = "Sam Lee";
    picker.btnSelection->setTitle(std::string("Sam Lee"), kit::ControlState::normal);

    picker.showDetailsPopup(mode.serviceHub);
    EXPECT_EQ(picker.isServiceHub, mode.serviceHub);
    EXPECT_EQ(picker.lblTitle->text(), mode.title);
    EXPECT_EQ(picker.titleButton, mode.buttonTitle);
    EXPECT_EQ(picker.btnSelection->title(kit::ControlState::normal), mode.buttonTitle);
    EXPECT_EQ(picker.txtViewHeight->constant(), mode.notesHeight);
    EXPECT_EQ(picker.txtNotes->isHidden(), mode.serviceHub);
    EXPECT_EQ(picker.lblserviceHub->isHidden(), !mode.serviceHub);
    EXPECT_EQ(picker.servHttlHeighr->constant(), mode.hubRow);
    EXPECT_EQ(picker.heightMainView->constant(), mode.cardHeight);
    // The frames already match the constants, so the layout has run inside showDetailsPopup.
    EXPECT_EQ(picker.viewMain->frame().height(), mode.cardHeight);
    EXPECT_EQ(picker.txtNotes->frame().height(), mode.notesHeight);
  }
}

TEST_F(CustomDetailsViewTest, TheChoiceButtonsTitleKeepsClearOfItsBorder) {
  auto& picker = launchedPicker();
  for (bool serviceHub : {false, true}) {
    picker.showDetailsPopup(serviceHub);
    auto& button = *picker.btnSelection;
    button.layoutIfNeeded();
    const kit::Rect title = button.titleLabel()->frame();
    SCOPED_TRACE(button.currentTitle());
    // Both modes keep an 8-point inset on each side of the title.
    EXPECT_GE(title.minX(), 8) << "the title does not touch the left border";
    EXPECT_LE(title.maxX(), button.bounds().width() - 8);
  }
}

TEST_F(CustomDetailsViewTest, ShowingPutsTheDimOnTopOfTheKeyWindowAtOnceAndLeavesTheFillingAlone) {
  auto& picker = launchedPicker();
  picker.headerTitle = "Please confirm";
  picker.titleHeader->setText("Please confirm");
  picker.txtNotes->setText("left by the opener");
  auto window = kit::Window::keyWindow();
  ASSERT_TRUE(window);
  // A view added beforehand means the showing must bring the picker above it.
  window->addSubview(kit::View::make(kit::Rect{0, 0, 10, 10}));

  // Showing sets up the mode and the dim view only. The lists, header and notes left by the opener
  // stay as they were.
  picker.showDetailsPopup(false);
  EXPECT_TRUE(onKeyWindow(picker));
  EXPECT_EQ(window->subviews().back(), picker.parentView);
  EXPECT_EQ(picker.parentView->frame(), (kit::Rect{0, 0, kit::Screen::width, kit::Screen::height}));
  EXPECT_EQ(picker.parentView->autoresizingMask(), kit::flexibleWidth | kit::flexibleHeight);
  EXPECT_EQ(picker.parentView->backgroundColor(), (kit::Color{0.106, 0.094, 0.133, 0.5, {}}));
  EXPECT_EQ(picker.parentView->alpha(), 1.0);
  EXPECT_EQ(picker.dataSource, (std::vector<std::string>{"North Hub", "South Hub"}));
  EXPECT_EQ(picker.dataSourceID, (std::vector<int64_t>{11, 12}));
  EXPECT_EQ(picker.titleHeader->text(), "Please confirm");
  EXPECT_EQ(picker.txtNotes->text(), "left by the opener");

  // Shown again over something newer: still one picker, back on top.
  window->addSubview(kit::View::make(kit::Rect{0, 0, 10, 10}));
  picker.showDetailsPopup(true);
  EXPECT_EQ(window->subviews().back(), picker.parentView);
  EXPECT_EQ(std::count(window->subviews().begin(), window->subviews().end(), picker.parentView), 1);
}

TEST_F(CustomDetailsViewTest, WithoutAKeyWindowTheModeIsSetButNothingIsShown) {
  // Nothing launched: no window has been made key.
  auto& picker = *CustomDetailsView::shared();
  picker.showDetailsPopup(true);
  EXPECT_TRUE(picker.isServiceHub);
  EXPECT_EQ(picker.lblTitle->text(), "Mark at Service Hub");
  EXPECT_FALSE(picker.parentView->superview());
  EXPECT_FALSE(picker.isShown());
}

TEST_F(CustomDetailsViewTest, SelectionAndSubmitGoToTheDelegateAndThePickerStays) {
  auto& picker = launchedPicker();
  auto opener = std::make_shared<RecordingOpener>();
  picker.delegate = opener;
  picker.showDetailsPopup(false);

  // The button only calls selectFromList on the delegate; the list itself is the delegate's to
  // show.
  app.tap(*picker.btnSelection);
  EXPECT_EQ(opener->listRequests, 1);

  picker.txtNotes->becomeFirstResponder();
  app.type(*picker.txtNotes, "Keys at the desk");
  // Submit passes on the typed notes, and the picker stays on the key window with no cancel post.
  app.tap(*picker.btnSubmit);
  EXPECT_EQ(opener->submitted, std::vector<std::string>{"Keys at the desk"});
  EXPECT_TRUE(onKeyWindow(picker));
  EXPECT_EQ(cancelPosts, 0);
}

TEST_F(CustomDetailsViewTest, WithoutADelegateSelectionAndSubmitDoNothing) {
  auto& picker = launchedPicker();
  picker.showDetailsPopup(true);
  // With no delegate both taps are ignored, and the lists stay filled.
  app.tap(*picker.btnSelection);
  app.tap(*picker.btnSubmit);
  EXPECT_TRUE(onKeyWindow(picker));
  EXPECT_EQ(picker.dataSource.size(), 2u);
}

TEST_F(CustomDetailsViewTest, CancelEmptiesListsAndNotesRemovesThePickerAndTellsTheDashboard) {
  auto& picker = launchedPicker();
  auto opener = std::make_shared<RecordingOpener>();
  picker.delegate = opener;
  picker.showDetailsPopup(false);
  picker.txtNotes->becomeFirstResponder();
  app.type(*picker.txtNotes, "Handing over");
  // popUpArrived and popUpRejectClient are shared strings; a Cancel with a delegate clears only
  // popUpArrived.
  popUpArrived = "6";
  popUpRejectClient = "4";

  app.tap(*picker.btnCancel);
  EXPECT_TRUE(picker.dataSource.empty());
  EXPECT_TRUE(picker.dataSourceID.empty());
  EXPECT_EQ(picker.txtNotes->text(), "") << "notes of a cancelled transfer must not go with the next one";
  EXPECT_FALSE(picker.parentView->superview());
  EXPECT_EQ(cancelPosts, 1);
  EXPECT_EQ(popUpArrived, "");
  EXPECT_EQ(popUpRejectClient, "4");
  EXPECT_EQ(picker.delegate, opener) << "the delegate stays set";
  EXPECT_TRUE(opener->submitted.empty());
}

TEST_F(CustomDetailsViewTest, CancelWithoutADelegateOnlyEmptiesAndHides) {
  auto& picker = launchedPicker();
  picker.showDetailsPopup(true);
  popUpArrived = "6";
  app.tap(*picker.btnCancel);
  EXPECT_TRUE(picker.dataSource.empty());
  EXPECT_TRUE(picker.dataSourceID.empty());
  EXPECT_FALSE(picker.parentView->superview());
  // Without a delegate, Cancel neither posts the notification nor resets popUpArrived.
  EXPECT_EQ(cancelPosts, 0);
  EXPECT_EQ(popUpArrived, "6");
}

TEST_F(CustomDetailsViewTest, OneInstanceKeepsItsStateAndHoldsItsDelegateBetweenShowings) {
  auto& picker = launchedPicker();
  EXPECT_EQ(CustomDetailsView::shared().get(), &picker);
  // The picker's own frame is zero; its dim parentView carries the visible size.
  EXPECT_EQ(picker.frame(), kit::Rect{});

  std::weak_ptr<RecordingOpener> watched;
  {
    // The opener leaves scope at the closing brace. It stays alive afterwards only because the
    // picker keeps a strong reference to it.
    auto opener = std::make_shared<RecordingOpener>();
    watched = opener;
    picker.delegate = opener;
  }
  picker.showDetailsPopup(true);
  picker.parentView->removeFromSuperview();  // as the delegate does once the server answered
  picker.headerTitle = "Header";
  // This second showing follows a removal by the delegate and still uses the same instance and
  // state.
  picker.showDetailsPopup(false);

  EXPECT_FALSE(watched.expired()) << "the picker keeps the screen that opened it last";
  EXPECT_EQ(CustomDetailsView::shared()->headerTitle, "Header");
  EXPECT_EQ(CustomDetailsView::shared()->dataSource.size(), 2u);

  // The selection button reaches the kept opener even after the second showing.
  app.tap(*picker.btnSelection);
  EXPECT_EQ(watched.lock()->listRequests, 1);
}

}  // namespace
