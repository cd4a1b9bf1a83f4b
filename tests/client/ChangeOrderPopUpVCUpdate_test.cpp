// The order collection pop-up's Update on its two roads: what the server receives, and what
// follows its answer.

#include "client/ChangeOrderPopUpVC.h"

#include <gtest/gtest.h>

#include "ui/FormSend.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClientVCFixture.h"
#include "app/AppDelegate.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/media/ImagePickerController.h"
#include "kit/net/JPEG.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Toolbar.h"
#include "model/NotificationNames.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"
#include "ui/PopUpAppearance.h"

namespace {

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::ToastSeen;
using Fields = kit::FormFields;
using clienttest::kChristmasEve8am;
using clienttest::kNewYear0715;
using clienttest::kPopUpOpening;
using clienttest::kTwoOrders;

// Which opener the pop-up is laid out for. Each road sets different shared flags, a different
// target id, and hands over different data in open().
enum class Road { orderDetail, clientScreen };

// A signed-in technician in UTC at a known position, a screen to lay the pop-up over that stays
// on the navigation stack, and a record of "OrderCollected".
class ChangeOrderUpdateTest : public ::testing::Test {
 protected:
  // The fixed locale and the UTC time zone make draw dates and time field texts match the literals
  // below. TearDown resets both to the empty default.
  void SetUp() override {
    kit::DateFormatter::setDefaultLocale("en_US_POSIX");
    kit::DateFormatter::setDefaultTimeZone("UTC");
    // HomeVC is a placeholder, and technician "7" is signed in; that is the tech_id every form
    // expects.
    app.usePlaceholderFor("HomeVC").launchSignedIn("7");
    app.delegate().Lat = "45.5";
    app.delegate().Long = "-73.25";
    // The host is pushed above HomeVC, so the stack holds two screens. Tests check for size 2 to
    // show nothing was pushed or popped.
    host = kit::ViewController::make();
    app.navigation()->pushViewController(host, false);
    // Each OrderCollected notification's object is recorded, so tests can count announcements and
    // check that the object is the pop-up itself.
    token = kit::NotificationCenter::defaultCenter().addObserver(
        NotificationName::orderCollected, [this](const kit::Notification& n) { collected.push_back(n.object); });
    // The clock is moved to kPopUpOpening, so the pop-up opens at that moment and its draw date
    // and time start there.
    app.advance(kPopUpOpening - kit::Date::now().timeIntervalSince1970());
  }
  void TearDown() override {
    kit::DateFormatter::setDefaultLocale("");
    kit::DateFormatter::setDefaultTimeZone("");
  }

  // Lays the pop-up over the host as the opener of `road` does.
  ChangeOrderPopUpVC& open(Road road) {
    // These shared values are set before the pop-up is made, as its opener would set them. 55 is
    // the order_id expected on the order detail road.
    collectOpenedFrom = road == Road::orderDetail ? "0" : "1";
    statusChangeTargetId = road == Road::orderDetail ? 55 : 31;
    popUp = kit::Storyboard::named("Main").instantiate<ChangeOrderPopUpVC>("ChangeOrderPopUpVC");
    if (!popUp) throw std::runtime_error("no ChangeOrderPopUpVC");
    popUp->patientName = "Ana Lopez";
    // Only the client screen road hands over a patient id, a client id and the order list. That is
    // why orderids goes up empty on the other road.
    if (road == Road::clientScreen) {
      popUp->patientID = "P-9";
      popUp->SingleRejectClientID = "31";
      popUp->orderListArray = kTwoOrders;
    }
    // addPopUpAsChild lays the pop-up over the host. settle lets the appearance finish before the
    // test touches it.
    addPopUpAsChild(*host, popUp);
    app.settle();
    return *popUp;
  }

  // Opened, with the first locality taken from its wheel: ready for Update.
  ChangeOrderPopUpVC& openFilled(Road road) {
    auto& popup = open(road);
    // Done on the untouched wheel takes the first locality, "LAM" in the expected forms. The draw
    // date and time already hold the opening moment.
    useWheel(*popup.txtFieldLocality, [] {});
    return popup;
  }

  template <typename Turn>
  void useWheel(kit::TextField& field, Turn turn, const std::string& button = "Done") {
    app.openWheel(field);
    turn();
    button == "Cancel" ? app.tapWheelCancel(field) : app.tapWheelDone(field);
  }

  // The technician picks a photo from the library.
  std::shared_ptr<kit::Image> pickPhoto(int width, int height) {
    // The photo comes through the presented image picker. settle lets the pick be handled before
    // the test goes on.
    app.tap(*popUp->btnSelectImage);
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented());
    if (!picker) throw std::runtime_error("no photo picker");
    std::vector<uint8_t> rgba;
    // Each pixel adds four bytes, red, green, blue and alpha, so the buffer holds width*height*4
    // bytes. The first two channels vary with the pixel index.
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {uint8_t(i * 7), uint8_t(255 - i), 90, 255});
    auto photo = kit::Image::pixels(width, height, std::move(rgba));
    picker->pick(photo);
    app.settle();
    return photo;
  }

  // A missing part yields "(no part)", which no expected value equals. A missing field then fails
  // its comparison instead of dereferencing null.
  std::string textPart(const testsupport::UploadSeen& upload, const std::string& name) {
    auto part = upload.part(name);
    return part ? part->data : "(no part)";
  }

  // Counts toasts equal to `toast` in text, duration and position, so a message shown twice counts
  // 2.
  size_t toastsOf(const ToastSeen& toast) const {
    return static_cast<size_t>(std::count(app.toasts().begin(), app.toasts().end(), toast));
  }

  bool onScreen() const { return popUp->view()->superview() != nullptr; }

  AppHarness app;
  std::shared_ptr<kit::ViewController> host;
  std::shared_ptr<ChangeOrderPopUpVC> popUp;
  std::vector<std::any> collected;
  kit::ObserverToken token;
};

// ---- Nothing is sent while a field is empty

TEST_F(ChangeOrderUpdateTest, AnEmptyFieldStopsUpdateWithoutAWord) {
  // Each case empties one required field of a filled pop-up. Every case is tried on both roads:
  // four cases times two roads, eight openings in all.
  struct Case {
    const char* name;
    std::function<void(ChangeOrderPopUpVC&)> empty;
  };
  const Case cases[] = {
      {"no locality chosen", [](ChangeOrderPopUpVC& p) { p.txtFieldLocality->setText(""); }},
      {"no draw date", [](ChangeOrderPopUpVC& p) { p.txtIFieldDrawDate->setText(""); }},
      {"no draw time", [](ChangeOrderPopUpVC& p) { p.txtFieldDrawTime->setText(""); }},
      {"notes emptied", [](ChangeOrderPopUpVC& p) { p.txtView->becomeFirstResponder(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (Road road : {Road::orderDetail, Road::clientScreen}) {
      auto& popup = openFilled(road);
      c.empty(popup);
      app.tap(*popup.btnUpdate);
      // Nothing goes out and nothing is shown: no request, upload, alert, toast or overlay, and
      // the pop-up stays.
      EXPECT_TRUE(app.requests().empty());
      EXPECT_TRUE(app.uploads().empty());
      EXPECT_FALSE(app.alertSeen());
      EXPECT_TRUE(app.toasts().empty());
      EXPECT_FALSE(app.overlayRunning());
      EXPECT_TRUE(onScreen());
    }
  }
}

// Notes of blanks only are notes: they pass and go out unchanged.
TEST_F(ChangeOrderUpdateTest, NotesOfBlanksAreSentAsTheyAre) {
  auto& popup = openFilled(Road::orderDetail);
  app.type(*popup.txtView, "  ");
  app.tap(*popup.btnUpdate);
  // "  " coming back unchanged shows that blank notes are neither trimmed nor refused.
  EXPECT_EQ(app.nextRequest("collectedstatus").field("statusnotes"), "  ");
  app.reply({{"status", "FAILED"}});
}

// ---- What the server receives

// The draw moment is the chosen day with the chosen time of day, whichever wheels were used.
struct DrawCase {
  const char* name;
  std::optional<kit::Date> date;
  std::optional<kit::Date> time;
  const char* drawdate;
};

// The untouched case expects the opening moment, "2026-01-01 09:41:07". Each picked wheel replaces
// only its own half: picking the date keeps 09:41:07, and picking the time keeps 2026-01-01.
const DrawCase kDraws[] = {
    {"both untouched", std::nullopt, std::nullopt, "2026-01-01 09:41:07"},
    {"only the date picked", kChristmasEve8am, std::nullopt, "2025-12-24 09:41:07"},
    {"only the time picked", std::nullopt, kNewYear0715, "2026-01-01 07:15:30"},
    {"both picked", kChristmasEve8am, kNewYear0715, "2025-12-24 07:15:30"},
};

TEST_F(ChangeOrderUpdateTest, FromTheOrderDetailTheOneOrderIsSentAsAFormWithTheChosenDrawMoment) {
  // Each case opens a fresh pop-up on the same host and ends with Cancel, so the next case starts
  // from an unfilled pop-up.
  for (const auto& c : kDraws) {
    SCOPED_TRACE(c.name);
    auto& popup = openFilled(Road::orderDetail);
    if (c.date) useWheel(*popup.txtIFieldDrawDate, [&] { app.pickDate(*popup.pickerDrawDate, *c.date); });
    if (c.time) useWheel(*popup.txtFieldDrawTime, [&] { app.pickDate(*popup.pickerDrawTime, *c.time); });
    app.tap(*popup.btnUpdate);
    auto request = app.nextRequest("collectedstatus");
    // The form names the one order by order_id, with status "5", the first locality "LAM", and
    // empty other_data and orderids. It also carries the technician and the fixture's position.
    EXPECT_EQ(request.fields(), (Fields{{"tech_id", "7"},
                                        {"order_id", "55"},
                                        {"status", "5"},
                                        {"statusnotes", ""},
                                        {"draw_locality", "LAM"},
                                        {"other_data", ""},
                                        {"drawdate", c.drawdate},
                                        {"orderids", ""},
                                        {"latitude", "45.5"},
                                        {"longitude", "-73.25"}}));
    request.reply({{"status", "FAILED"}});
    app.tap(*popup.btnCancel);
  }
}

// The time wheel stops at the opening moment on the opening day only: a draw made yesterday
// afternoon is entered this morning as it was. Back on the opening day, that afternoon would lie
// ahead, so the time stops at the opening.
TEST_F(ChangeOrderUpdateTest, ADrawOnAnEarlierDayTakesAnyTimeOfThatDay) {
  auto& popup = openFilled(Road::orderDetail);
  // 86400 seconds before the opening falls on the previous day, 2025-12-31. On that day, turning
  // the time wheel to 15:00 keeps 3:00:00 PM, which goes up as "2025-12-31 15:00:00".
  useWheel(*popup.txtIFieldDrawDate, [&] { app.pickDate(*popup.pickerDrawDate, kit::Date(kPopUpOpening - 86400)); });
  useWheel(*popup.txtFieldDrawTime, [&] { app.turnTimeWheels(*popup.pickerDrawTime, 15, 0); });
  EXPECT_EQ(popup.txtFieldDrawTime->text(), "3:00:00\u202fPM");
  app.tap(*popup.btnUpdate);
  EXPECT_EQ(app.nextRequest("collectedstatus").field("drawdate"), "2025-12-31 15:00:00");
  app.reply({{"status", "FAILED"}});

  // Moving the date back to the opening day pulls the time back to 9:41:07 AM. Turning the wheel
  // to 15:00 then stays at that moment.
  useWheel(*popup.txtIFieldDrawDate, [&] { app.pickDate(*popup.pickerDrawDate, kit::Date(kPopUpOpening)); });
  EXPECT_EQ(popup.txtFieldDrawTime->text(), "9:41:07\u202fAM");
  useWheel(*popup.txtFieldDrawTime, [&] { app.turnTimeWheels(*popup.pickerDrawTime, 15, 0); });
  EXPECT_EQ(popup.txtFieldDrawTime->text(), "9:41:07\u202fAM");
  app.tap(*popup.btnUpdate);
  EXPECT_EQ(app.nextRequest("collectedstatus").field("drawdate"), "2026-01-01 09:41:07");
  app.reply({{"status", "FAILED"}});
}

TEST_F(ChangeOrderUpdateTest, TheOthersTextIsSentEvenWhenItsRowIsHidden) {
  auto& popup = open(Road::orderDetail);
  // The others text is typed while row 4 is chosen. Moving to row 3, "RH", hides its row, yet
  // other_data still carries the typed text.
  useWheel(*popup.txtFieldLocality, [&] { app.turnPicker(*popup.pickerLocality, 4); });
  app.type(*popup.txtFieldOthers, "Back of hand");
  useWheel(*popup.txtFieldLocality, [&] { app.turnPicker(*popup.pickerLocality, 3); });
  app.type(*popup.txtView, "Drawn at 9");
  app.tap(*popup.btnUpdate);
  auto request = app.nextRequest("collectedstatus");
  EXPECT_EQ(request.field("draw_locality"), "RH");
  EXPECT_EQ(request.field("other_data"), "Back of hand");
  EXPECT_EQ(request.field("statusnotes"), "Drawn at 9");
  request.reply({{"status", "FAILED"}});
}

TEST_F(ChangeOrderUpdateTest, FromTheClientScreenThePatientsOrdersGoUpWithThePhotoFirst) {
  // The client screen road sends a multipart upload. The photo part "iosimage" comes first, and
  // the text parts follow in the listed order.
  auto& popup = openFilled(Road::clientScreen);
  auto photo = pickPhoto(6, 4);
  useWheel(*popup.txtIFieldDrawDate, [&] { app.pickDate(*popup.pickerDrawDate, kChristmasEve8am); });
  app.tap(*popup.btnUpdate);
  auto upload = app.nextUpload("patientordercollected");

  EXPECT_EQ(upload.partNames(),
            (std::vector<std::string>{"iosimage", "tech_id", "client_id", "patient_id", "status", "statusnotes",
                                      "draw_locality", "other_data", "drawdate", "orderids", "latitude", "longitude"}));
  const auto& file = upload.parts().front();
  EXPECT_EQ(file.fileName, "patientName.jpg");
  EXPECT_EQ(file.mimeType, "image/jpg");
  auto decoded = kit::decodeJPEG(file.data);
  ASSERT_TRUE(decoded) << "the photo goes up as a JPEG";
  EXPECT_EQ(decoded->width, 6);
  EXPECT_EQ(decoded->height, 4);
  // The file bytes must equal the photo encoded at quality 0.2. The loop below checks that only
  // this first part has a file name and a MIME type.
  EXPECT_EQ(file.data, kit::encodeJPEG(*photo, 0.2)) << "compressed at quality 0.2";
  for (size_t i = 1; i < upload.parts().size(); ++i) {
    EXPECT_FALSE(upload.parts()[i].fileName) << upload.parts()[i].name;
    EXPECT_FALSE(upload.parts()[i].mimeType) << upload.parts()[i].name;
  }
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"tech_id", "7"},        {"client_id", "31"},      {"patient_id", "P-9"},  {"status", "5"},
      {"statusnotes", ""},     {"draw_locality", "LAM"}, {"other_data", ""},     {"drawdate", "2025-12-24 09:41:07"},
      {"orderids", "501,502"}, {"latitude", "45.5"},     {"longitude", "-73.25"}};
  for (const auto& [name, value] : texts) EXPECT_EQ(textPart(upload, name), value) << name;
  upload.reply({{"status", "FAILED"}});
}

TEST_F(ChangeOrderUpdateTest, OnlyTheLastPhotoGoesUpAndWithoutOneThereIsNoFilePart) {
  auto& popup = openFilled(Road::clientScreen);
  app.tap(*popup.btnUpdate);
  auto plain = app.nextUpload("patientordercollected");
  EXPECT_FALSE(plain.part("iosimage"));
  // With no photo picked, the upload holds the eleven text parts only.
  EXPECT_EQ(plain.parts().size(), 11u);
  plain.reply({{"status", "FAILED"}});

  // Two picks in a row: only the second, 5 pixels wide, goes up, as a single iosimage part.
  pickPhoto(3, 3);
  pickPhoto(5, 2);
  app.tap(*popup.btnUpdate);
  auto upload = app.nextUpload("patientordercollected");
  const auto names = upload.partNames();
  ASSERT_EQ(names.front(), "iosimage");
  EXPECT_EQ(std::count(names.begin(), names.end(), "iosimage"), 1);
  EXPECT_EQ(kit::decodeJPEG(upload.parts().front().data)->width, 5);
  upload.reply({{"status", "FAILED"}});
}

// ---- The order detail's road: the answer

TEST_F(ChangeOrderUpdateTest, ACollectedOrderIsAnnouncedThePopUpClosesAndADashboardFollows) {
  auto& popup = openFilled(Road::orderDetail);
  app.tap(*popup.btnUpdate);
  // The overlay runs while the answer is awaited. OK then gives one 0.8 s toast, one
  // OrderCollected with the pop-up as object, and a close after 0.25 s.
  EXPECT_TRUE(app.overlayRunning());
  app.nextRequest("collectedstatus").reply({{"status", "OK"}, {"message", "Order collected"}});

  EXPECT_EQ(toastsOf({"Order collected", 0.8, kit::ToastPosition::centre}), 1u);
  EXPECT_FALSE(app.overlayRunning());
  ASSERT_EQ(collected.size(), 1u);
  auto object = std::any_cast<std::shared_ptr<kit::ViewController>>(&collected[0]);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->get(), popUp.get());
  app.advance(0.25);
  EXPECT_FALSE(onScreen());
  // 1.49 s after the answer, the stack still ends with the host. At 1.5 s a fresh HomeVC is pushed
  // through the pop-up's parent, and only after that does the pop-up leave its opener.
  app.advance(1.24);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "ViewController"}));
  ASSERT_TRUE(popUp->parent()) << "the push to come finds the navigation controller through the opener";
  app.advance(0.01);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "ViewController", "HomeVC"}));
  EXPECT_NE(app.topController(), app.stack().front()) << "a new dashboard, not the first one";
  EXPECT_FALSE(popUp->parent()) << "once its push has run, the closed pop-up leaves its opener";
}

TEST_F(ChangeOrderUpdateTest, AFailedCollectionShowsTheMessageTwiceAndUpdateTakesTheSameRoadAgain) {
  auto& popup = openFilled(Road::orderDetail);
  app.type(*popup.txtView, "Second try");
  app.tap(*popup.btnUpdate);
  app.nextRequest("collectedstatus").reply({{"status", "FAILED"}, {"message", "Order is not arrived"}});
  // A FAILED answer toasts its message twice and announces nothing. The pop-up and the two-screen
  // stack stay.
  EXPECT_EQ(toastsOf({"Order is not arrived", 0.8, kit::ToastPosition::centre}), 2u);
  EXPECT_TRUE(collected.empty());
  app.advance(2);
  EXPECT_TRUE(onScreen());
  EXPECT_EQ(app.stackNames().size(), 2u);

  collectOpenedFrom = "1";  // another screen's opening does not change this pop-up's road
  app.tap(*popup.btnUpdate);
  EXPECT_EQ(app.nextRequest("collectedstatus").field("statusnotes"), "Second try");
  // An answer without a status counts as a failure too. No upload is made on this road at any
  // point.
  app.reply({{"message", "no status"}});
  EXPECT_TRUE(app.uploads().empty());
  EXPECT_TRUE(collected.empty());
}

TEST_F(ChangeOrderUpdateTest, ADoubleTapOnUpdateSendsOnceOnEitherRoadAndAFailureFreesIt) {
  // Two taps before any answer send once on each road. A transport failure frees Update, so the
  // next tap sends again.
  for (const Road road : {Road::orderDetail, Road::clientScreen}) {
    SCOPED_TRACE(road == Road::orderDetail ? "order detail" : "client screen");
    auto& popup = openFilled(road);
    auto sent = [&] {
      // The order detail road is counted by its "collectedstatus" requests, the client screen road
      // by its uploads.
      return road == Road::orderDetail ? app.requests("collectedstatus").size() : app.uploads().size();
    };
    const size_t before = sent();
    app.tap(*popup.btnUpdate);
    app.tap(*popup.btnUpdate);
    ASSERT_EQ(sent(), before + 1);
    if (road == Road::orderDetail) {
      app.nextRequest("collectedstatus").failTransport();
    } else {
      app.nextUpload("patientordercollected").failTransport();
    }
    app.tap(*popup.btnUpdate);
    ASSERT_EQ(sent(), before + 2) << "after a failure Update works again";
    if (road == Road::orderDetail) {
      app.nextRequest("collectedstatus").reply({{"status", "FAILED"}, {"message", "Not arrived"}});
    } else {
      app.nextUpload("patientordercollected").reply({{"status", "FAILED"}, {"message", "Not arrived"}});
    }
    app.tap(*popup.btnCancel);
    app.advance(0.25);
  }
}

TEST_F(ChangeOrderUpdateTest, OfflineTheOrderDetailsRoadShowsTheNoConnectionAlert) {
  auto& popup = openFilled(Road::orderDetail);
  app.setOnline(false);
  app.tap(*popup.btnUpdate);
  // Offline, this road shows an untitled "No internet connection" alert. Nothing is sent and no
  // overlay starts.
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_TRUE(app.requests().empty());
  EXPECT_FALSE(app.overlayRunning());
}

// ---- The client screen's road: the answer

TEST_F(ChangeOrderUpdateTest, ACollectedUploadShowsTheMessageAndItsOkLeavesTheScreenUnderThePopUp) {
  auto& popup = openFilled(Road::clientScreen);
  app.tap(*popup.btnUpdate);
  auto upload = app.nextUpload("patientordercollected");
  // Upload progress of 0.4 shows the overlay in its progress state at that fraction.
  upload.progress(0.4);
  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::progress);
  EXPECT_DOUBLE_EQ(kit::ProgressOverlay::shared().progress(), 0.4);
  upload.reply({{"status", "OK"}, {"message", "Orders collected"}});

  EXPECT_FALSE(app.overlayRunning());
  // Success here shows an alert rather than a toast and posts no OrderCollected. The pop-up stays
  // until OK, which pops back to HomeVC.
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "Orders collected", {"OK"}}));
  EXPECT_TRUE(collected.empty()) << "the upload announces nothing";
  app.advance(1);
  EXPECT_TRUE(onScreen()) << "the pop-up does not close by itself";
  app.tapAlertAction("OK");
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC"}));
}

// Each failure kind pairs an answer to the upload with the 3 s centred toast it should give, or
// none, and the console line expected, if any.
struct UploadFailure {
  const char* name;
  std::function<void(const testsupport::UploadSeen&)> answer;
  std::optional<ToastSeen> toast;
  const char* console;  // a line printed, or nullptr
};

const UploadFailure kUploadFailures[] = {
    {"failed",
     [](const testsupport::UploadSeen& u) {
       u.reply({{"status", "FAILED"}, {"message", "Patient not arrived"}});
     },
     ToastSeen{"Patient not arrived", 3.0, kit::ToastPosition::centre}, nullptr},
    {"no status",
     [](const testsupport::UploadSeen& u) {
       u.reply({{"message", "Which one?"}});
     },
     ToastSeen{"Which one?", 3.0, kit::ToastPosition::centre}, nullptr},
    {"failed without a message",
     [](const testsupport::UploadSeen& u) {
       // FAILED without a message gives no toast at all.
       u.reply({{"status", "FAILED"}});
     },
     std::nullopt, nullptr},
    {"not JSON", [](const testsupport::UploadSeen& u) { u.replyRaw("<html>502</html>"); },
     ToastSeen{kUnreadableAnswerText, 3.0, kit::ToastPosition::centre}, nullptr},
    {"transport", [](const testsupport::UploadSeen& u) { u.failTransport(); },
     ToastSeen{kNoAnswerText, 3.0, kit::ToastPosition::centre}, nullptr},
    {"encoding", [](const testsupport::UploadSeen& u) { u.failEncoding("disk full"); },
     ToastSeen{"disk full", 3.0, kit::ToastPosition::centre}, "multipart upload encodingError: disk full"},
};

TEST_F(ChangeOrderUpdateTest, AFailedUploadLeavesThePopUpOpenWithWhatWasEntered) {
  for (const auto& c : kUploadFailures) {
    SCOPED_TRACE(c.name);
    auto& popup = openFilled(Road::clientScreen);
    app.type(*popup.txtView, "Kept");
    // The toast count is taken just before the tap because the list keeps toasts from earlier
    // cases.
    const size_t toastsBefore = app.toasts().size();
    app.tap(*popup.btnUpdate);
    c.answer(app.nextUpload("patientordercollected"));
    // Every failure ends the overlay and shows no alert. It keeps the typed notes, the open pop-up
    // and the two-screen stack.
    EXPECT_FALSE(app.overlayRunning());
    EXPECT_FALSE(app.alertSeen());
    if (c.toast) {
      ASSERT_EQ(app.toasts().size(), toastsBefore + 1);
      EXPECT_EQ(app.toasts().back(), *c.toast);
    } else {
      EXPECT_EQ(app.toasts().size(), toastsBefore);
    }
    if (c.console) {
      EXPECT_TRUE(app.consoleContains(c.console));
    }
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(popup.txtView->text(), "Kept");
    EXPECT_EQ(app.stackNames().size(), 2u);
    app.tap(*popup.btnCancel);
  }
}

TEST_F(ChangeOrderUpdateTest, OfflineBeforeTheUploadTheNoConnectionAlertShows) {
  auto& popup = openFilled(Road::clientScreen);
  app.setOnline(false);
  app.tap(*popup.btnUpdate);
  // When offline before the first check, this road shows the same untitled alert as the order
  // detail road, and no upload starts.
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_TRUE(app.uploads().empty());
}

// The connection can drop after the first check: at the second one, made once the overlay
// shows, or at the upload's own, just after. Either way the uploads' alert shows and the
// overlay goes.
TEST_F(ChangeOrderUpdateTest, ConnectionLostAfterTheFirstCheckShowsTheUploadsAlert) {
  // queueAnswers feeds the reachability checks in turn. {true,false} drops at the second check and
  // {true,true,false} at the third; either gives the titled "Alert" and no upload.
  for (const std::vector<bool>& checks : {std::vector<bool>{true, false}, std::vector<bool>{true, true, false}}) {
    SCOPED_TRACE(checks.size());
    auto& popup = openFilled(Road::clientScreen);
    app.reachability().queueAnswers(checks);
    app.tap(*popup.btnUpdate);
    EXPECT_EQ(app.alertSeen(), (AlertSeen{"Alert", "Internet Connection not Available!", {"OK"}}));
    EXPECT_FALSE(app.overlayRunning());
    EXPECT_TRUE(app.uploads().empty());
    app.tapAlertAction("OK");
    app.tap(*popup.btnCancel);
  }
}

// An id its opener could not read names no order and no client: nothing is sent for it.
TEST_F(ChangeOrderUpdateTest, WithoutAReadableTargetNothingIsSent) {
  for (Road road : {Road::orderDetail, Road::clientScreen}) {
    auto& popup = openFilled(road);
    // Clearing statusChangeTargetId after the form is filled stops Update on both roads. Nothing
    // is sent and the pop-up stays.
    statusChangeTargetId = std::nullopt;
    app.tap(*popup.btnUpdate);
    EXPECT_TRUE(app.requests().empty());
    EXPECT_TRUE(app.uploads().empty());
    EXPECT_TRUE(onScreen());
  }
}

}  // namespace
