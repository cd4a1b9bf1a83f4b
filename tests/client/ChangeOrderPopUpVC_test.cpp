// The order collection pop-up as it opens and as the technician fills it in: the order rows,
// the locality, date and time wheels, the notes and the photo.

#include "client/ChangeOrderPopUpVC.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClientVCFixture.h"
#include "app/AppDelegate.h"
#include "client/ChangeOrderPopUpVC+Values.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Toolbar.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"
#include "ui/DrawMoment.h"
#include "ui/PopUpAppearance.h"

namespace {

using clienttest::kChristmasEve8am;
using clienttest::kNewYear0715;
using clienttest::kPopUpOpening;
using testsupport::AppHarness;

// The narrow no-break space that the medium time style puts before "AM".
const std::string kBeforeDayPeriod = "\xE2\x80\xAF";

nlohmann::json orderEntry(int64_t id, const std::string& code, const std::string& tests) {
  return {{"orderid", id}, {"ordercode", code}, {"labtestcode", tests}};
}

// A signed-in technician in UTC with fixed-format dates, a screen to lay the pop-up over, and
// the clock at the opening moment.
class ChangeOrderPopUpTest : public ::testing::Test {
 protected:
  // Locale and zone are fixed before launch so every date the pop-up formats comes out the same
  // way on any machine. launchSignedIn signs in as "7" with HomeVC replaced by a placeholder. The
  // last step moves the harness clock forward by the gap between now and kPopUpOpening, so each
  // test starts at the opening moment; the preset "2026-01-01" and "09:41:07" below rest on that.
  void SetUp() override {
    kit::DateFormatter::setDefaultLocale("en_US_POSIX");
    kit::DateFormatter::setDefaultTimeZone("UTC");
    app.usePlaceholderFor("HomeVC").launchSignedIn("7");
    host = kit::ViewController::make();
    app.navigation()->pushViewController(host, false);
    app.advance(kPopUpOpening - kit::Date::now().timeIntervalSince1970());
  }
  // Undoes the locale and time-zone overrides from SetUp so they do not carry into other tests.
  void TearDown() override {
    kit::DateFormatter::setDefaultLocale("");
    kit::DateFormatter::setDefaultTimeZone("");
  }

  // Lays the pop-up over the host as the client screen does (with `orders`), or as the order
  // detail does when `orders` is nothing.
  ChangeOrderPopUpVC& open(std::optional<nlohmann::json> orders = std::nullopt) {
    // These values tell the two roads apart: "1" with target 31 for the client screen, "0" with 55
    // for the order detail. They are set before the pop-up is made, so they are in place when it
    // loads.
    collectOpenedFrom = orders ? "1" : "0";
    statusChangeTargetId = orders ? 31 : 55;
    // A failed lookup is recorded as a test failure and then thrown, because every later step
    // dereferences popUp.
    popUp = kit::Storyboard::named("Main").instantiate<ChangeOrderPopUpVC>("ChangeOrderPopUpVC");
    EXPECT_TRUE(popUp) << "\"ChangeOrderPopUpVC\" is registered";
    if (!popUp) throw std::runtime_error("no ChangeOrderPopUpVC");
    popUp->patientName = "Ana Lopez";
    // Only the client-screen road fills in the patient id, the client id and the order list; the
    // order-detail road leaves them unset.
    if (orders) {
      popUp->patientID = "P-9";
      popUp->SingleRejectClientID = "31";
      popUp->orderListArray = *orders;
    }
    // settle lets loading and layout finish before the caller reads any view.
    addPopUpAsChild(*host, popUp);
    app.settle();
    return *popUp;
  }

  // The technician taps `field`, lets `turn` act on its wheel, then taps `button` above it.
  template <typename Turn>
  void useWheel(kit::TextField& field, Turn turn, const std::string& button = "Done") {
    // Opening the wheel makes the field first responder. The turn may do nothing, which is how the
    // tests check what Done does on an untouched wheel. Any button text other than "Cancel" taps
    // Done.
    app.openWheel(field);
    turn();
    button == "Cancel" ? app.tapWheelCancel(field) : app.tapWheelDone(field);
    EXPECT_FALSE(field.isFirstResponder()) << "the wheel closes";
  }
  // With no row the locality wheel stays where it is, so Done takes whatever row it already shows.
  void chooseLocality(std::optional<int> row, const std::string& button = "Done") {
    useWheel(
        *popUp->txtFieldLocality,
        [&] {
          if (row) app.turnPicker(*popUp->pickerLocality, *row);
        },
        button);
  }
  // With no date the wheel is left untouched; a date that is picked is still capped by the
  // picker's maximumDate.
  void pickDrawDate(std::optional<kit::Date> date, const std::string& button = "Done") {
    useWheel(
        *popUp->txtIFieldDrawDate,
        [&] {
          if (date) app.pickDate(*popUp->pickerDrawDate, *date);
        },
        button);
  }
  // Works like pickDrawDate, but on the time-only wheel.
  void pickDrawTime(std::optional<kit::Date> time, const std::string& button = "Done") {
    useWheel(
        *popUp->txtFieldDrawTime,
        [&] {
          if (time) app.pickDate(*popUp->pickerDrawTime, *time);
        },
        button);
  }

  // Reads the order rows as the user sees them: a row counts only while its button is visible, and
  // its label must be hidden or shown together with the button. Hidden rows are skipped, so the
  // result holds only the filled rows, top to bottom.
  std::vector<std::string> shownOrderLines() const {
    std::vector<std::string> lines;
    const auto buttons = popUp->orderButtons();
    const auto labels = popUp->orderLabels();
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->isHidden(), labels[i]->isHidden()) << "row " << i;
      if (!buttons[i]->isHidden()) lines.push_back(labels[i]->text());
    }
    return lines;
  }

  // host is the bare screen pushed under the pop-up; popUp is replaced on each call to open.
  AppHarness app;
  std::shared_ptr<kit::ViewController> host;
  std::shared_ptr<ChangeOrderPopUpVC> popUp;
};

// ---- Opening

TEST_F(ChangeOrderPopUpTest, OpensOverItsOpenerWithTodayNowAndTheNotesPrompt) {
  auto& popup = open();
  EXPECT_EQ(popup.view()->superview(), host->view());
  EXPECT_EQ(popup.view()->frame(), host->view()->frame());
  EXPECT_EQ(popup.view()->backgroundColor(), kit::Color::black().withAlpha(0.6));
  EXPECT_EQ(popup.lblTitelPatientName->text(), "Ana Lopez");
  // At opening, the date field holds only the day and the time field holds 24-hour "HH:mm:ss",
  // both taken from the clock.
  EXPECT_EQ(popup.txtIFieldDrawDate->text(), "2026-01-01");
  EXPECT_EQ(popup.txtFieldDrawTime->text(), "09:41:07");
  EXPECT_EQ(popup.txtFieldLocality->text(), "");
  EXPECT_EQ(popup.txtView->text(), "Notes");
  EXPECT_EQ(popup.txtView->textColor(), kit::Color::darkGray());
  // The Others row stays collapsed until "OTHER" is chosen on the locality wheel.
  EXPECT_EQ(popup.heightConstraintView->constant(), 0) << "the Others row starts hidden";
  EXPECT_EQ(popup.viewOthers->frame().height(), 0);
  EXPECT_EQ(popup.viewPopUps->layer().cornerRadius, 15);
  EXPECT_EQ(popup.btnUpdate->layer().cornerRadius, 10);
  EXPECT_EQ(popup.btnCancel->layer().cornerRadius, 10);
  EXPECT_EQ(popup.localityArray, (std::vector<std::string>{"LAM", "LH", "RAM", "RH", "OTHER"}));
  EXPECT_EQ(popup.captureImage, nullptr);

  // The photo button carries exactly one dashed border layer, 2 points on and 4 off at width 1,
  // sized to the button's bounds.
  const auto& dashes = popup.btnSelectImage->layer().sublayers;
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_EQ(dashes[0]->strokeColor, kit::Color::darkGray());
  EXPECT_EQ(dashes[0]->lineDashPattern, (std::vector<double>{2, 4}));
  EXPECT_EQ(dashes[0]->lineWidth, 1);
  EXPECT_EQ(dashes[0]->pathCornerRadius, 0);
  EXPECT_EQ(dashes[0]->bounds.size, popup.btnSelectImage->bounds().size);

  // After a quarter second the grow-in has finished and the pop-up is fully opaque.
  app.advance(0.25);
  EXPECT_EQ(popup.view()->alpha(), 1) << "it has grown in";
}

TEST_F(ChangeOrderPopUpTest, EachFieldHasItsOwnWheelWithCancelAndDone) {
  auto& popup = open();
  EXPECT_EQ(popup.txtFieldLocality->inputView(), popup.pickerLocality);
  EXPECT_EQ(popup.txtIFieldDrawDate->inputView(), popup.pickerDrawDate);
  EXPECT_EQ(popup.txtFieldDrawTime->inputView(), popup.pickerDrawTime);
  EXPECT_EQ(popup.pickerDrawDate->datePickerMode(), kit::DatePickerMode::date);
  EXPECT_EQ(popup.pickerDrawTime->datePickerMode(), kit::DatePickerMode::time);
  for (const auto& picker : {popup.pickerDrawDate, popup.pickerDrawTime}) {
    // Both date wheels are capped at the opening moment, so neither can reach a later time.
    EXPECT_EQ(picker->maximumDate(), kit::Date(kPopUpOpening)) << "no later than the opening";
    EXPECT_EQ(picker->backgroundColor(), kit::Color::white());
  }
  EXPECT_EQ(popup.pickerLocality->numberOfRowsInComponent(0), 5);
  EXPECT_EQ(popup.pickerLocality->titleForRow(4, 0), "OTHER");
  // Each wheel field gets a three-item toolbar with Cancel first and Done last; the middle item is
  // not checked here.
  for (const auto& field : {popup.txtFieldLocality, popup.txtIFieldDrawDate, popup.txtFieldDrawTime}) {
    auto toolbar = std::dynamic_pointer_cast<kit::Toolbar>(field->inputAccessoryView());
    ASSERT_TRUE(toolbar);
    ASSERT_EQ(toolbar->items().size(), 3u);
    EXPECT_EQ(toolbar->items()[0]->title(), "Cancel");
    EXPECT_EQ(toolbar->items()[0]->style(), kit::BarButtonItemStyle::plain);
    EXPECT_EQ(toolbar->items()[2]->title(), "Done");
    EXPECT_EQ(toolbar->tintColor(), kit::Color::black());
  }
}

// ---- Order rows

struct OrdersCase {
  const char* name;
  // The raw list given to orderListArray.
  nlohmann::json orders;
  std::vector<std::string> lines;  // the rows shown, top to bottom
  // What ordersIDS must hold: the numeric ids of every entry, joined by commas.
  std::string ordersIDS;
};

// Nine entries with ids 501 to 509, codes ORD-1 to ORD-9 and tests T1 to T9. That is two more than
// the seven rows the pop-up shows.
nlohmann::json nineOrders() {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 1; i <= 9; ++i) {
    const std::string n = std::to_string(i);
    list.push_back(orderEntry(500 + i, std::string("ORD-").append(n), std::string("T").append(n)));
  }
  return list;
}

// In the third case a missing or non-text piece becomes blank but the joining space stays, so
// {ordercode: 7, labtestcode: "CBC"} shows " CBC". In the fourth, the text id "4" is not numeric
// and "junk" is not an object: both still take a row, but only 5 is sent.
const OrdersCase kOrderCases[] = {
    {"two orders",
     {orderEntry(501, "ORD-501", "CBC"), orderEntry(502, "ORD-502", "LIP")},
     {"ORD-501 CBC", "ORD-502 LIP"},
     "501,502"},
    {"nine orders: seven rows, every id",
     nineOrders(),
     {"ORD-1 T1", "ORD-2 T2", "ORD-3 T3", "ORD-4 T4", "ORD-5 T5", "ORD-6 T6", "ORD-7 T7"},
     "501,502,503,504,505,506,507,508,509"},
    {"missing and non-text pieces keep their blank",
     {{{"orderid", 1}, {"ordercode", "ORD-1"}},
      {{"orderid", 2}, {"ordercode", 7}, {"labtestcode", "CBC"}},
      {{"orderid", 3}}},
     {"ORD-1 ", " CBC", " "},
     "1,2,3"},
    {"an entry without a numeric id shows but sends no id",
     {{{"orderid", "4"}, {"ordercode", "ORD-4"}}, "junk", orderEntry(5, "ORD-5", "CBC")},
     {"ORD-4 ", " ", "ORD-5 CBC"},
     "5"},
    {"an empty list", nlohmann::json::array(), {}, ""},
};

// Each case reopens the pop-up over the same host. The text field and the joined delete list must
// agree.
TEST_F(ChangeOrderPopUpTest, OrderRowsShowTheFirstSevenOrdersAndEveryIdIsSent) {
  for (const auto& c : kOrderCases) {
    SCOPED_TRACE(c.name);
    auto& popup = open(c.orders);
    EXPECT_EQ(shownOrderLines(), c.lines);
    EXPECT_EQ(popup.ordersIDS, c.ordersIDS);
    EXPECT_EQ(joinedOrderIds(popup.allOrderIDsToDeleteArray), c.ordersIDS);
  }
}

// The order detail's road sends a form without a photo: there is no photo to take, and the card
// keeps no room for one.
TEST_F(ChangeOrderPopUpTest, FromTheOrderDetailThereAreNoOrderRowsAndNoPhotoButtons) {
  // The camera is made available first, so a hidden camera button can come only from the
  // order-detail road.
  kit::ImagePickerController::setSourceTypeAvailable(kit::ImagePickerSourceType::camera, true);
  auto& detail = open();
  EXPECT_TRUE(shownOrderLines().empty());
  EXPECT_EQ(detail.ordersIDS, "");
  EXPECT_TRUE(detail.btnSelectImage->isHidden());
  EXPECT_TRUE(detail.btnCamera->isHidden());
  // The card height is kept to compare with the client road's card, which keeps room for the
  // photo.
  const double detailCard = detail.viewPopUps->frame().height();
  // Cancel closes the first pop-up, and the quarter-second wait lets it leave before the second
  // one opens.
  app.tap(*detail.btnCancel);
  app.advance(0.25);

  // An empty array still counts as the client road, because open checks whether orders is present,
  // not its size.
  auto& visit = open(nlohmann::json::array());
  EXPECT_FALSE(visit.btnSelectImage->isHidden());
  EXPECT_FALSE(visit.btnCamera->isHidden());
  EXPECT_GT(visit.viewPopUps->frame().height(), detailCard);
}

// ---- Locality

TEST_F(ChangeOrderPopUpTest, DoneOnTheUntouchedLocalityWheelFillsInTheFirstCode) {
  auto& popup = open();
  // Done on an untouched wheel takes row 0, "LAM", and the Others row stays shut.
  chooseLocality(std::nullopt);
  EXPECT_EQ(popup.txtFieldLocality->text(), "LAM");
  EXPECT_EQ(popup.LocalityString, "LAM");
  EXPECT_EQ(popup.heightConstraintView->constant(), 0);
}

TEST_F(ChangeOrderPopUpTest, OtherOpensTheOthersRowAndAnyOtherCodeClosesIt) {
  auto& popup = open();
  // Row 4 is "OTHER", the only code for which othersRowHeight gives 49.
  chooseLocality(4);
  EXPECT_EQ(popup.txtFieldLocality->text(), "OTHER");
  EXPECT_EQ(popup.heightConstraintView->constant(), 49);
  // The constraint changes first; the frame follows only after layout, so the frame is read after
  // forcing layout.
  popup.view()->layoutIfNeeded();
  EXPECT_EQ(popup.viewOthers->frame().height(), 49);
  app.type(*popup.txtFieldOthers, "Left hand, back");
  EXPECT_EQ(popup.txtFieldOthers->text(), "Left hand, back");

  // Choosing another code collapses the row but keeps the typed text.
  chooseLocality(1);
  EXPECT_EQ(popup.txtFieldLocality->text(), "LH");
  EXPECT_EQ(popup.heightConstraintView->constant(), 0);
  EXPECT_EQ(popup.txtFieldOthers->text(), "Left hand, back") << "kept, and still sent";
}

TEST_F(ChangeOrderPopUpTest, CancelLeavesTheFieldButTheWheelsLastRowIsTakenByTheNextDone) {
  auto& popup = open();
  // Turning the wheel updates LocalityString at once, even before Cancel, while only Done writes
  // the field. So the next Done with no turn writes "RAM".
  chooseLocality(2, "Cancel");
  EXPECT_EQ(popup.txtFieldLocality->text(), "");
  EXPECT_EQ(popup.LocalityString, "RAM");
  chooseLocality(std::nullopt);
  EXPECT_EQ(popup.txtFieldLocality->text(), "RAM");
}

// ---- Date and time

TEST_F(ChangeOrderPopUpTest, DoneWritesTheWheelsDateAndTimeAndCancelLeavesThem) {
  auto& popup = open();
  // Cancel on both wheels leaves the opening text untouched.
  pickDrawDate(kChristmasEve8am, "Cancel");
  pickDrawTime(kNewYear0715, "Cancel");
  EXPECT_EQ(popup.txtIFieldDrawDate->text(), "2026-01-01");
  EXPECT_EQ(popup.txtFieldDrawTime->text(), "09:41:07");

  pickDrawDate(kChristmasEve8am);
  // After Done the date field holds date and time, unlike the day-only text at opening. The time
  // field switches to the 12-hour medium style.
  EXPECT_EQ(popup.txtIFieldDrawDate->text(), "2025-12-24 08:00:00");
  pickDrawTime(kNewYear0715);
  EXPECT_EQ(popup.txtFieldDrawTime->text(), "7:15:30" + kBeforeDayPeriod + "AM") << "the medium time style";
}

TEST_F(ChangeOrderPopUpTest, NeitherWheelGoesPastTheOpening) {
  auto& popup = open();
  // A day past the opening is clamped by maximumDate to the opening moment itself.
  pickDrawDate(kit::Date(kPopUpOpening + 86400));
  EXPECT_EQ(popup.txtIFieldDrawDate->text(), "2026-01-01 09:41:07");
  // Moving the clock on an hour does not move the cap: half an hour past the opening still clamps
  // to 9:41:07.
  app.advance(3600);
  pickDrawTime(kit::Date(kPopUpOpening + 1800));
  EXPECT_EQ(popup.txtFieldDrawTime->text(), "9:41:07" + kBeforeDayPeriod + "AM");
}

// ---- Text entry

TEST_F(ChangeOrderPopUpTest, TheNotesPromptGoesWhenEditingBeginsAndNotesHoldTwoHundredCharacters) {
  auto& popup = open();
  // Starting to edit clears the "Notes" prompt, and the text colour stays dark gray.
  ASSERT_TRUE(popup.txtView->becomeFirstResponder());
  EXPECT_EQ(popup.txtView->text(), "");
  EXPECT_EQ(popup.txtView->textColor(), kit::Color::darkGray());

  // The limit counts characters as the user sees them: 199 letters plus the accented e make 200,
  // though that e takes two code points.
  const std::string full = std::string(199, 'n') + "e\xCC\x81";  // the last is e with a combining accent
  app.type(*popup.txtView, full);
  EXPECT_EQ(popup.txtView->text(), full);
  app.type(*popup.txtView, "x");
  EXPECT_EQ(popup.txtView->text(), full);
  // deleteBackward removes the whole accented e. With 199 left, pasting "xy" would make 201, so
  // the paste is refused whole rather than cut to fit.
  popup.txtView->deleteBackward();
  EXPECT_FALSE(popup.txtView->paste("xy"));
  EXPECT_EQ(popup.txtView->text(), std::string(199, 'n'));
}

TEST_F(ChangeOrderPopUpTest, OnlyTheOthersFieldTakesTypingAndReturnClosesTheKeyboard) {
  auto& popup = open();
  // The three wheel fields ignore typed text; the keyboard is dismissed between them so each field
  // starts fresh.
  for (const auto& field : {popup.txtFieldLocality, popup.txtIFieldDrawDate, popup.txtFieldDrawTime}) {
    const std::string before = field->text();
    app.type(*field, "typed");
    EXPECT_EQ(field->text(), before) << "a wheel fills this field";
    app.dismissKeyboard();
  }
  app.type(*popup.txtFieldOthers, "Wrist");
  EXPECT_TRUE(popup.txtFieldOthers->isFirstResponder());
  app.pressReturn(*popup.txtFieldOthers);
  EXPECT_FALSE(popup.txtFieldOthers->isFirstResponder());
}

// ---- Photo

TEST_F(ChangeOrderPopUpTest, APickedPhotoShowsOnItsButtonAndAnotherReplacesIt) {
  auto& popup = open(nlohmann::json::array({orderEntry(501, "ORD-501", "CBC")}));
  // The second round picks a 3-by-2 photo that must replace the 2-by-2 one. Both are filled at 4
  // bytes per pixel.
  for (int round = 0; round < 2; ++round) {
    app.tap(*popup.btnSelectImage);
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), kit::ImagePickerSourceType::photoLibrary);
    EXPECT_FALSE(picker->allowsEditing());
    // The pop-up itself receives the picker's result.
    EXPECT_EQ(picker->delegate(), std::dynamic_pointer_cast<kit::ImagePickerControllerDelegate>(popUp));
    auto photo = kit::Image::pixels(2 + round, 2, std::vector<uint8_t>((2 + round) * 2 * 4, 200));
    picker->pick(photo);
    app.settle();
    EXPECT_EQ(app.presented(), nullptr) << "the picker is dismissed";
    EXPECT_EQ(popup.captureImage, photo);
    EXPECT_EQ(popup.btnSelectImage->image(kit::ControlState::normal), photo);
  }
}

TEST_F(ChangeOrderPopUpTest, APickedPhotoIsFittedInsideItsButtonClearOfTheFieldsAround) {
  auto& popup = open(nlohmann::json::array({orderEntry(501, "ORD-501", "CBC")}));
  app.tap(*popup.btnSelectImage);
  // The photo is portrait, 600 by 800, and larger than the button, so it must be shrunk to fit.
  auto photo = kit::Image::pixels(600, 800, std::vector<uint8_t>(600 * 800 * 4, 200));
  std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented())->pick(photo);
  app.settle();
  popup.view()->layoutIfNeeded();
  // Converting to window coordinates lets rects from different parent views be compared.
  auto inWindow = [](const kit::View& v) { return v.convertRect(v.bounds(), nullptr); };
  const kit::Rect shown = inWindow(*popup.btnSelectImage->imageView());
  const kit::Rect box = inWindow(*popup.btnSelectImage);
  EXPECT_GE(shown.minX(), box.minX());
  EXPECT_GE(shown.minY(), box.minY());
  EXPECT_LE(shown.maxX(), box.maxX());
  EXPECT_LE(shown.maxY(), box.maxY());
  // A ratio of 600/800 = 0.75 shows the photo is scaled to fit, not stretched to the button.
  EXPECT_DOUBLE_EQ(shown.width() / shown.height(), 600.0 / 800.0) << "the whole photo, not stretched";
  for (const kit::View* field :
       std::initializer_list<const kit::View*>{popup.txtFieldLocality.get(), popup.txtIFieldDrawDate.get(),
                                               popup.txtFieldDrawTime.get(), popup.txtView.get()}) {
    const kit::Rect other = inWindow(*field);
    // Two rects are apart when one lies wholly to the left of, right of, above or below the other;
    // edges that only touch still count as apart.
    const bool apart = shown.maxX() <= other.minX() || other.maxX() <= shown.minX() || shown.maxY() <= other.minY() ||
                       other.maxY() <= shown.minY();
    EXPECT_TRUE(apart) << field->className() << " lies under the photo";
  }
}

TEST_F(ChangeOrderPopUpTest, APickWithoutAnImageOrACancelChangesNothing) {
  auto& popup = open(nlohmann::json::array());
  const auto placeholderImage = popup.btnSelectImage->image(kit::ControlState::normal);
  app.tap(*popup.btnSelectImage);
  // A pick with no image logs "Image not found!" and closes the picker without storing anything.
  std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented())->pick(nullptr);
  app.settle();
  EXPECT_TRUE(app.consoleContains("Image not found!"));
  EXPECT_EQ(app.presented(), nullptr);
  app.tap(*popup.btnSelectImage);
  std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented())->cancel();
  app.settle();
  EXPECT_EQ(app.presented(), nullptr);
  EXPECT_EQ(popup.captureImage, nullptr);
  EXPECT_EQ(popup.btnSelectImage->image(kit::ControlState::normal), placeholderImage);
}

// A device without a camera offers no camera button; one with a camera opens it.
TEST_F(ChangeOrderPopUpTest, TheCameraButtonShowsOnlyWhereThereIsACamera) {
  // Before the camera is made available, the button stays hidden.
  EXPECT_TRUE(open(nlohmann::json::array()).btnCamera->isHidden());
  kit::ImagePickerController::setSourceTypeAvailable(kit::ImagePickerSourceType::camera, true);
  auto& popup = open(nlohmann::json::array());
  ASSERT_FALSE(popup.btnCamera->isHidden());
  app.tap(*popup.btnCamera);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), kit::ImagePickerSourceType::camera);
  picker->cancel();
}

// ---- Values composed without views

TEST(ChangeOrderPopUpValues, TheDrawMomentJoinsTheChosenDayAndTheChosenTimeOfDay) {
  // This test has no fixture, so it sets its own zone and locale. The Arabic locale checks that
  // the sent text keeps plain digits.
  kit::DateFormatter::setDefaultTimeZone("America/New_York");
  kit::DateFormatter::setDefaultLocale("ar_EG");  // a device language with other digits
  // 2025-12-24 03:00 in New York is 08:00 UTC; 2026-01-01 02:15:30 is 07:15:30 UTC.
  EXPECT_EQ(drawDateToSend(kChristmasEve8am, kNewYear0715), "2025-12-24 02:15:30");
  // The day comes from the first argument and the time of day from the second, both read in New
  // York: 2026-01-01 with 03:00:00.
  EXPECT_EQ(drawDateToSend(kNewYear0715, kChristmasEve8am), "2026-01-01 03:00:00");
  kit::DateFormatter::setDefaultTimeZone("");
  kit::DateFormatter::setDefaultLocale("");
}

// Only the first entry with id 2 is removed, so "C", which shares that id, moves up to index 1.
TEST(ChangeOrderPopUpValues, RemovingAnOrderTakesOnlyTheFirstWithThatId) {
  nlohmann::json list = {orderEntry(1, "A", ""), orderEntry(2, "B", ""), orderEntry(2, "C", "")};
  EXPECT_TRUE(removeFirstOrder(list, "2"));
  EXPECT_EQ(orderIdsOf(list), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(list[1]["ordercode"], "C");
  // An unknown id and an empty id both return false and leave the list as it was.
  EXPECT_FALSE(removeFirstOrder(list, "9"));
  EXPECT_FALSE(removeFirstOrder(list, ""));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(othersRowHeight("OTHER"), 49);
  // The match with "OTHER" is case-sensitive.
  EXPECT_EQ(othersRowHeight("other"), 0);
}

}  // namespace
