// The batch-collection pop-up over the client screen: its checks, the draw moment it sends, the
// patient count's wheel, the client screen's reload and the refrigerator reminder.

#include <gtest/gtest.h>

#include "collection/BatchPopUpVC.h"
#include "collection/ClientPopUpFixture.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/ui/DatePicker.h"
#include "model/SharedState.h"
#include "ui/DatePickerInput.h"
#include "ui/TextViewPlaceholder.h"

namespace {

using testsupport::AlertSeen;
using testsupport::ToastSeen;

using collectiontest::kPopUpMoment;
// Three days before the pop-up's moment, so the day wheel, whose maximum is that moment, accepts
// it.
const kit::Date kSecondOfMarchAtNine(1'772'442'000.0);  // 2026-03-02 09:00:00
// On the opening day but before 14:30, so the time wheel accepts it unchanged.
const kit::Date kLateMorning(1'772'708'400.0);          // 2026-03-05 11:00:00

class BatchTest : public collectiontest::ClientPopUpTest {
 protected:
  // The default row has order 615 and client "33". The pop-up is opened through the strip's "Batch
  // Collect" action.
  BatchPopUpVC& openBatch(nlohmann::json row = clienttest::patientRow({{"order_id", 615}, {"client_id", "33"}})) {
    popup = openFromStrip<BatchPopUpVC>(row, "Batch Collect");
    return *popup;
  }

  // Wheel entry N shows the count N+1: 99 gives "100", 9 gives "10", 0 gives "1". With entry 0 the
  // wheel is not turned, so Done acts on the untouched wheel.
  void choosePatients(int entry) {
    app.openWheel(*popup->txtFieldPatient);
    if (entry > 0) app.turnPicker(*popup->pickerLocality, entry);
    app.tapWheelDone(*popup->txtFieldPatient);
  }

  std::shared_ptr<BatchPopUpVC> popup;
};

TEST_F(BatchTest, OneHundredPatientsAtThePickedMomentReloadTheClientScreenAndRemindOfTheRefrigerator) {
  auto& shown = openBatch();
  // The pop-up opens with the date and time of the opening moment.
  EXPECT_EQ(shown.txtFieldDrawDate->text(), "2026-03-05");
  EXPECT_EQ(shown.txtFieldDrawTime->text(), "14:30:00");
  app.tap(*shown.btnUpdate);
  // Without a patient count, the submit only shows a 3 s toast.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Please Enter patient collected to the facility", 3.0}));

  app.openWheel(*shown.txtFieldDrawDate);
  auto dayWheel = std::dynamic_pointer_cast<kit::DatePicker>(shown.txtFieldDrawDate->inputView());
  EXPECT_EQ(dayWheel->maximumDate(), kit::Date(kPopUpMoment)) << "no later day than today";
  app.pickDate(*dayWheel, kSecondOfMarchAtNine);
  app.tapWheelDone(*shown.txtFieldDrawDate);
  // A picked day fills the date field with the full moment, time included.
  EXPECT_EQ(shown.txtFieldDrawDate->text(), "2026-03-02 09:00:00");
  app.openWheel(*shown.txtFieldDrawTime);
  app.pickDate(*shown.pickerDate, kLateMorning);
  app.tapWheelDone(*shown.txtFieldDrawTime);
  // The time field uses the medium time style, with a narrow no-break space before AM.
  EXPECT_EQ(shown.txtFieldDrawTime->text(), "11:00:00\u202fAM") << "the locale's medium time";
  choosePatients(99);
  EXPECT_EQ(shown.txtFieldPatient->text(), "100");
  app.type(*shown.txtViewNotes, "two coolers");

  app.tap(*shown.btnUpdate);
  auto sent = app.nextRequest("batchcollectdata");
  // The drawdate joins the day from the date field (2026-03-02) with the time from the time wheel
  // (11:00:00). The space is sent as "+" and each colon as %3A. Latitude and longitude are the
  // fixture's position, and the space in the notes is sent as "+".
  EXPECT_EQ(sent.body(),
            "tech_id=7&client_id=33&order_id=615&totalpatients=100&drawdate=2026-03-02+11%3A00%3A00&"
            "latitude=39.9612&longitude=-83.0198&notes=two+coolers");
  // An OK reply shows the server's message for 0.6 s and then asks for the patient list again.
  sent.reply({{"status", "OK"}, {"message", "Batch saved"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Batch saved", 0.6}));
  app.nextRequest("patientslist").reply(clienttest::patientsReply({clienttest::patientRow()}));
  app.advance(0.25);
  EXPECT_TRUE(client->children().empty()) << "the closed pop-up leaves the client screen";
  // The refrigerator reminder comes only after the pop-up has closed.
  EXPECT_EQ(app.alertSeen(),
            (AlertSeen{
                std::nullopt, "Please Remember to check the refrigerator in this facility for any specimens", {"OK"}}));
  EXPECT_EQ(app.topController(), client) << "the reminder stands over the client screen";
  app.tapAlertAction("OK");
  EXPECT_FALSE(app.alert());
}

TEST_F(BatchTest, TheCountStaysBetweenOneAndAHundredAndAnUntouchedFormSendsTodayNow) {
  // A null order_id is sent as "0".
  auto& shown = openBatch(clienttest::patientRow({{"order_id", nullptr}, {"client_id", "33"}}));
  // The count wheel has 100 rows, titled "1" to "100".
  EXPECT_EQ(shown.pickerLocality->numberOfRowsInComponent(0), 100);
  EXPECT_EQ(shown.pickerLocality->titleForRow(0, 0), "1");
  EXPECT_EQ(shown.pickerLocality->titleForRow(99, 0), "100");
  // Typed counts out of the 1 to 100 range leave the field empty.
  for (const char* typed : {"0", "101"}) {
    app.type(*shown.txtFieldPatient, typed);
    EXPECT_EQ(shown.txtFieldPatient->text(), "") << typed << " cannot be typed in";
  }
  app.tap(*shown.btnUpdate);
  // The count is still empty, so no request is sent.
  EXPECT_TRUE(app.requests("batchcollectdata").empty());
  choosePatients(0);  // Done on the untouched wheel
  EXPECT_EQ(shown.txtFieldPatient->text(), "1");

  app.tap(*shown.btnUpdate);
  auto first = app.nextRequest("batchcollectdata");
  EXPECT_EQ(first.field("drawdate"), "2026-03-05 14:30:00");
  EXPECT_EQ(first.field("order_id"), "0");
  EXPECT_EQ(first.field("notes"), "") << "the placeholder is no note";
  // A FAIL reply toasts its message, keeps the pop-up, and does not reload the list: only the
  // request from opening is in app.requests("patientslist").
  first.reply({{"status", "FAIL"}, {"message", "Try again"}});
  EXPECT_EQ(app.toasts().back(), (ToastSeen{"Try again", 0.6}));
  EXPECT_EQ(client->children().back(), popup) << "a failure keeps the pop-up and its values";
  EXPECT_EQ(app.requests("patientslist").size(), 1u);
  app.tap(*shown.btnUpdate);
  // Resending after the failure sends exactly the same body.
  EXPECT_EQ(app.nextRequest("batchcollectdata").body(), first.body());
  app.tap(*shown.btnCancel);
  app.advance(0.25);
  EXPECT_TRUE(client->children().empty());
  app.allowUnansweredRequests();
}

TEST_F(BatchTest, TheNotesTakeAnyLengthAndTheirPlaceholderShowsWheneverTheyAreEmpty) {
  auto& shown = openBatch();
  choosePatients(0);
  kit::TextView& notes = *shown.txtViewNotes;
  auto placeholder = placeholderLabel(notes);
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->text(), "Notes");
  EXPECT_FALSE(placeholder->isHidden());
  EXPECT_EQ(notes.text(), "") << "the placeholder is no text";
  // 250 characters, to check that the notes are not cut short.
  const std::string longNote(250, 'n');
  app.type(notes, longNote);
  EXPECT_EQ(notes.text(), longNote) << "no limit on the notes";
  EXPECT_TRUE(placeholder->isHidden());
  app.tap(*shown.btnUpdate);
  auto sent = app.nextRequest("batchcollectdata");
  EXPECT_EQ(sent.field("notes"), longNote);
  sent.reply({{"status", "FAIL"}});

  // Deletes backward until the notes are empty or deleteBackward reports nothing left to delete.
  while (!notes.text().empty() && notes.deleteBackward()) {
  }
  app.settle();
  EXPECT_FALSE(placeholder->isHidden()) << "emptied notes show the placeholder again";
  app.tap(*shown.btnUpdate);
  EXPECT_EQ(app.nextRequest("batchcollectdata").field("notes"), "");
  app.allowUnansweredRequests();
}

// The wheel is turned to 50 and then cancelled, so both the field and the request keep the earlier
// 10.
TEST_F(BatchTest, TheCountSentIsTheCountShownWhenTheWheelWasTurnedAndCancelled) {
  auto& shown = openBatch();
  choosePatients(9);
  ASSERT_EQ(shown.txtFieldPatient->text(), "10");
  app.openWheel(*shown.txtFieldPatient);
  app.turnPicker(*shown.pickerLocality, 49);
  app.tapWheelCancel(*shown.txtFieldPatient);
  EXPECT_EQ(shown.txtFieldPatient->text(), "10");
  app.tap(*shown.btnUpdate);
  EXPECT_EQ(app.nextRequest("batchcollectdata").field("totalpatients"), "10");
  app.allowUnansweredRequests();
}

TEST_F(BatchTest, TheTimeWheelStopsAtTheOpeningMomentOnlyOnTheOpeningDay) {
  auto& shown = openBatch();
  choosePatients(0);
  auto dayWheel = datePickerOf(*shown.txtFieldDrawDate);
  // Picks a day on the date wheel at the given moment in seconds.
  auto chooseDay = [&](double moment) {
    app.openWheel(*shown.txtFieldDrawDate);
    app.pickDate(*dayWheel, kit::Date(moment));
    app.tapWheelDone(*shown.txtFieldDrawDate);
  };
  // Turns the time wheels to `hour`:00.
  auto chooseTime = [&](int hour) {
    app.openWheel(*shown.txtFieldDrawTime);
    app.turnTimeWheels(*shown.pickerDate, hour, 0);
    app.tapWheelDone(*shown.txtFieldDrawTime);
  };
  // Submits, fails the reply so the pop-up stays open for the next check, and returns the drawdate
  // that was sent.
  auto sentDrawDate = [&] {
    app.tap(*shown.btnUpdate);
    auto sent = app.nextRequest("batchcollectdata");
    sent.reply({{"status", "FAIL"}});
    return sent.field("drawdate");
  };

  // On the opening day, 15:00 lies after 14:30, so the wheel clamps it to 2:30 PM.
  chooseTime(15);
  EXPECT_EQ(shown.txtFieldDrawTime->text(), "2:30:00\u202fPM") << "today the wheel stops at the opening";
  // One day (86400 s) earlier, the time is not clamped.
  chooseDay(kPopUpMoment - 86400);
  chooseTime(15);
  EXPECT_EQ(shown.txtFieldDrawTime->text(), "3:00:00\u202fPM") << "yesterday afternoon can be entered";
  EXPECT_EQ(sentDrawDate(), "2026-03-04 15:00:00");

  chooseDay(kPopUpMoment);
  // Going back to the opening day clamps the 15:00 already chosen back to 14:30.
  EXPECT_EQ(shown.txtFieldDrawTime->text(), "2:30:00\u202fPM") << "back on today, 15:00 would lie ahead";
  EXPECT_EQ(sentDrawDate(), "2026-03-05 14:30:00");
}

}  // namespace
