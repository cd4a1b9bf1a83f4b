// The add-patient pop-up over a collection row: its checks, what it sends, and what a new
// patient does to the row.

#include <gtest/gtest.h>

#include "collection/CollectionFixture.h"

namespace collectiontest {
namespace {

// A fixed birth date shared by the tests; pickDateOfBirth feeds it to the form's date wheel, and
// the form then shows it as "03/05/1980".
const kit::Date kMarchFifth1980(321'062'400.0);  // 1980-03-05

// Adds one step to the collection fixture: opening the add-patient pop-up from a row's plus button
// and keeping hold of it.
class AddPatientTest : public CollectionTest {
 protected:
  // Taps the plus button of `row` (the first row by default) and takes the screen's last child as
  // the pop-up. It throws rather than return a reference when that child is not an
  // AddPatientPOPUpVC.
  AddPatientPOPUpVC& openForm(int row = 0) {
    app.tap(*cell(row)->btnPlus);
    form = popUp<AddPatientPOPUpVC>();
    if (!form) throw std::runtime_error("no add-patient pop-up");
    return *form;
  }
  // Holds the pop-up, so the reference openForm returns stays valid for the whole test.
  std::shared_ptr<AddPatientPOPUpVC> form;
};

// Submits after each field is filled in turn, so each toast names the next check: first name, then
// birth date, then gender.
TEST_F(AddPatientTest, ChecksFirstNameThenBirthDateThenGenderAndSendsNothingUntilAllAreThere) {
  open();
  auto& shown = openForm();
  // The pop-up covers the whole screen.
  EXPECT_EQ(shown.view()->frame(), screen->view()->frame());
  app.tap(*shown.btnSumbit);
  EXPECT_EQ(app.toasts(), (std::vector<ToastSeen>{{"please select first name", 1.0}}));
  app.type(*shown.txtfieldFirstName, "Dora");
  app.tap(*shown.btnSumbit);
  EXPECT_EQ(app.lastToast(), (ToastSeen{"please select DOB", 1.0}));
  pickDateOfBirth(shown, kMarchFifth1980);
  EXPECT_EQ(shown.txtFieldDOB->text(), "03/05/1980");
  app.tap(*shown.btnSumbit);
  EXPECT_EQ(app.lastToast(), (ToastSeen{"please select Gender", 1.0}));
  // No request is sent while any check still fails.
  EXPECT_TRUE(app.requests("addpatientdata").empty());

  // Done on the untouched wheel gives Male. Entries 1 and 2 are then chosen in turn. Entry 2 shows
  // "Other" and is sent as patient_gender=3, and the next test sends entry 1 as "2", so the code
  // sent is the entry plus one.
  app.tap(*shown.btnGender);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{std::nullopt, "Select Gender", {"Done", "Cancel"}}));
  app.tapAlertAction("Done");  // the untouched wheel: Male
  EXPECT_EQ(shown.txtFieldGender->text(), "Male");
  app.tap(*shown.btnGender);
  turnAndTapDone(1);
  app.tap(*shown.btnGender);
  turnAndTapDone(2);
  EXPECT_EQ(shown.txtFieldGender->text(), "Other");
  app.tap(*shown.btnSumbit);
  // Client 31 is the fixture's default client. The empty middle and last names are still sent as
  // empty fields, and the slashes in the date go out as %2F.
  EXPECT_EQ(app.nextRequest("addpatientdata").body(),
            "client_id=31&patient_first_name=Dora&patient_middle_name=&patient_last_name=&patient_gender=3&"
            "patient_dob=03%2F05%2F1980");
  // The request is left unanswered, and this lets the test end with it pending.
  app.allowUnansweredRequests();
}

TEST_F(AddPatientTest, AnAddedPatientFillsTheRowItWasOpenedForAndIsOfferedByThePicker) {
  open();
  // Adds a second row, so row 1 exists and row 0 stays empty for the check at the end.
  app.tap(*screen->btnAddRow);
  choosePatient(1, 1);
  chooseLocality(1, 2);
  auto sent = addPatient(1, "Dora", "Quist", kMarchFifth1980, 1);
  EXPECT_EQ(sent.field("patient_gender"), "2");
  // The reply's patient_id is the number 3004, and the row stores it as the text "3004".
  sent.reply({{"status", "OK"},
              {"patientdatadetails",
               {{{"patient_id", 3004}, {"patient_name", "Dora Quist"}, {"patient_dob", "03/05/1980"}}}}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Patient Added Successfully", 0.8, kit::ToastPosition::bottom}));
  const auto& row = *screen->ten_patient_Array[1];
  EXPECT_EQ(row.patientId, "3004");
  EXPECT_EQ(row.patientName, "Dora Quist");
  EXPECT_EQ(row.patientDob, "03/05/1980");
  EXPECT_EQ(row.drawLocalityStr, "14_RAM") << "the locality stays as it was";
  EXPECT_EQ(cell(1)->txtFieldPatientName->text(), "Dora Quist");
  EXPECT_EQ(screen->ten_patient_Array[0]->patientId, "");

  // The weak pointer is taken before the 0.25 s close runs. Its expiry then shows that nothing
  // still holds the closed pop-up.
  std::weak_ptr<AddPatientPOPUpVC> gone = popUp<AddPatientPOPUpVC>();
  app.advance(0.25);
  EXPECT_TRUE(screen->children().empty()) << "the closed pop-up leaves the screen";
  EXPECT_TRUE(gone.expired());
  app.tap(*cell(0)->btnPatient);
  ASSERT_EQ(wheel()->numberOfRowsInComponent(0), 4) << "the patient the server added is not offered";
  // The new patient is the fourth entry, after the three patients from patientsData.
  EXPECT_EQ(wheel()->titleForRow(3, 0), "Dora Quist");
  app.tapAlertAction("Cancel");
}

// A reply that does not name the patient, or is not "OK", adds no one; the form stays filled
// and can be sent again.
TEST_F(AddPatientTest, AFailedOrNamelessReplyAddsNoOneAndSubmitSendsAgain) {
  struct Case {
    const char* name;
    nlohmann::json reply;
  };
  // Each of the four replies counts as a failure. The last one names the patient but gives
  // patient_id as text instead of a number.
  const Case cases[] = {
      {"refused", {{"status", "FAIL"}, {"message", "Client not found"}}},
      {"OK without patient data", {{"status", "OK"}, {"message", "Patient added"}}},
      {"OK with an empty list", {{"status", "OK"}, {"patientdatadetails", nlohmann::json::array()}}},
      {"OK with an id as text", {{"status", "OK"}, {"patientdatadetails", {{{"patient_id", "3004"}}}}}},
  };
  open();
  // The first submit happens inside addPatient, so its request is kept for the first case. Each
  // later case answers the request sent by the previous pass's submit.
  auto first = addPatient(0, "Dora", "Quist", kMarchFifth1980, 0);
  form = popUp<AddPatientPOPUpVC>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (c.name == cases[0].name ? first : app.nextRequest("addpatientdata")).reply(c.reply);
    EXPECT_EQ(app.lastToast(), (ToastSeen{"Something Went Wrong!", 0.8, kit::ToastPosition::bottom}));
    // Lets the toast's time run out before the next case.
    app.advance(1);
    EXPECT_EQ(screen->ten_patient_Array[0]->patientId, "");
    EXPECT_EQ(popUp<AddPatientPOPUpVC>(), form);
    EXPECT_EQ(form->view()->superview(), screen->view());
    EXPECT_EQ(form->txtfieldFirstName->text(), "Dora");
    // Gender entry 0 is stored as the code "1".
    EXPECT_EQ(form->k_gender, "1");
    app.tap(*form->btnSumbit);
  }
  // The request sent after the last case still carries the last name, so every resend used the
  // filled form unchanged.
  EXPECT_EQ(app.nextRequest("addpatientdata").field("patient_last_name"), "Quist");
  app.allowUnansweredRequests();
}

TEST_F(AddPatientTest, CancelReportsNothingAndOfflineKeepsTheFormOpen) {
  open();
  auto& shown = openForm();
  app.type(*shown.txtfieldFirstName, "Dora");
  pickDateOfBirth(shown, kMarchFifth1980);
  app.tap(*shown.btnGender);
  app.tapAlertAction("Done");
  // Offline, the submit brings up an alert instead of a request, and the pop-up stays on the
  // screen.
  app.setOnline(false);
  app.tap(*shown.btnSumbit);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");
  EXPECT_EQ(shown.view()->superview(), screen->view());
  app.tap(*shown.btnCancel);
  // Cancel closes the pop-up after 0.25 s and leaves the row without a patient.
  app.advance(0.25);
  EXPECT_TRUE(screen->children().empty());
  EXPECT_EQ(screen->ten_patient_Array[0]->patientId, "");
}

}  // namespace
}  // namespace collectiontest
