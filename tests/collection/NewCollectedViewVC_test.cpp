// The missed-draw screen: its set-up and the technicians of the day, the report and its reply,
// which patients it names, and the row actions it shares with the collection screen.

#include <gtest/gtest.h>

#include "collection/CollectionFixture.h"
#include "collection/NewCollectedViewVC.h"
#include "kit/ui/NavigationController.h"
#include "ui/CustomDetailsView.h"

namespace collectiontest {
namespace {

// Reply to the technician-list request: status OK and two technicians, ids 7 and 9, in this order.
// Wheel entry 1 is therefore id 9, which the report sends as newtechnicianid.
nlohmann::json technicians() {
  return {{"status", "OK"},
          {"message", "Technicians found"},
          {"total_records", 2},
          {"technicianlist",
           {{{"tech_id", 7}, {"tech_name", "Dana Whitfield"}}, {{"tech_id", 9}, {"tech_name", "Marcus Ortega"}}}}};
}

// Fixture for the missed-draw screen. RowsTest supplies open(), cell(), choosePatient(), the
// screen under test and the opener that pushed it, so row checks read as they do for the
// collection screen.
class MissedDrawTest : public RowsTest<NewCollectedViewVC> {
 protected:
  // Pushed, with the visit's patients and the day's technicians.
  NewCollectedViewVC& openWithTechnicians() {
    // open() answers the patients request, and the technician-list request that follows it is
    // answered here, so these tests start with both lists loaded.
    auto& shown = open();
    app.nextRequest("availabletechnicianlist").reply(technicians());
    return shown;
  }

  std::shared_ptr<NewCollectedViewTableCell> viewCell(int row) {
    // Only the screen's own cell type carries the technician button and field. A row without such
    // a cell throws, so the test stops with the row number instead of dereferencing null.
    auto found = screen->viewCellOfRow(row);
    if (!found) throw std::runtime_error("row " + std::to_string(row) + " has no cell");
    return found;
  }

  void chooseTechnician(int row, int entry) {
    // btnSelectTechnician is held weakly, so lock() gives the live button; turnAndTapDone then
    // confirms wheel entry `entry` in the alert that opens.
    app.tap(*viewCell(row)->btnSelectTechnician.lock());
    turnAndTapDone(entry);
  }

  // Update, and the report it sent (its handler queued on the main queue first).
  testsupport::RequestSeen update() {
    // settle() runs the handler queued on the main queue, so the report request exists before
    // nextRequest looks for it.
    app.tap(*screen->btnUpdate);
    app.settle();
    return app.nextRequest("misseddraworders");
  }
};

TEST_F(MissedDrawTest, OpensWithOneMissedDrawRowAndLoadsThePatientsAndTheTechniciansOfTheDay) {
  auto& shown = push("31", 501);
  // Opening sends the visit's tech, client, visit client and order ids; the comma between orders
  // 501 and 502 travels percent-encoded as %2C.
  EXPECT_EQ(app.nextRequest("getpatientsdata").body(), "tech_id=7&client_id=31&visit_client_id=88&order_ids=501%2C502");
  app.reply(patientsData());
  auto list = app.nextRequest("availabletechnicianlist");
  EXPECT_EQ(list.body(), "");
  EXPECT_FALSE(app.overlayRunning()) << "the technician list runs without the overlay";
  EXPECT_EQ(shown.lblChangeOrderStatusNo->text(), "Change the order status for #501");
  EXPECT_EQ(shown.lblTItleName->text(), "Ana Lopez");
  EXPECT_EQ(shown.txtFieldDate->text(), "2026-03-05");
  EXPECT_EQ(shown.txtFieldTime->text(), "14:30:00");
  ASSERT_EQ(shown.ten_patient_Array.size(), 1u);
  // One row is 224 points, so the table's height constraint is 224; the ten-row test checks 10 ×
  // 224.
  EXPECT_EQ(shown.heightConstraintTBL->constant(), 224);
  // A missed-draw row comes with its locality already set to "Missed Draw", and its delete-photo
  // button starts hidden.
  EXPECT_EQ(viewCell(0)->txtFieldDrawLocality->text(), "Missed Draw");
  EXPECT_TRUE(viewCell(0)->btnDeleteImage->isHidden());

  // Before the list arrives the technician wheel is empty and its Done changes nothing.
  chooseTechnician(0, 0);
  // The list reply is still held back here, so the wheel has no entries; Done leaves technicianId
  // at 0 and the field blank.
  EXPECT_EQ(shown.technicianId, 0);
  EXPECT_EQ(viewCell(0)->txtSelectTechnician.lock()->text(), "");

  // The reply fills the screen's dataSource and the shared picker's name and id lists, paired by
  // index in reply order. The wheel then offers both names, with entry 1 being the second
  // technician.
  list.reply(technicians());
  ASSERT_TRUE(shown.dataSource);
  EXPECT_EQ(CustomDetailsView::shared()->dataSource, (std::vector<std::string>{"Dana Whitfield", "Marcus Ortega"}));
  EXPECT_EQ(CustomDetailsView::shared()->dataSourceID, (std::vector<int64_t>{7, 9}));
  app.tap(*viewCell(0)->btnSelectTechnician.lock());
  EXPECT_EQ(app.alertSeen()->message, "Choose technician");
  EXPECT_EQ(wheel()->numberOfRowsInComponent(0), 2);
  EXPECT_EQ(wheel()->titleForRow(1, 0), "Marcus Ortega");
  // Cancel closes the alert without choosing anyone.
  app.tapAlertAction("Cancel");
}

TEST_F(MissedDrawTest, TheReportHandsTheOrderToTheChosenTechnicianAndItsOkLeaves) {
  openWithTechnicians();
  choosePatient(0, 1);  // Ben, 14
  chooseTechnician(0, 1);
  EXPECT_EQ(viewCell(0)->txtSelectTechnician.lock()->text(), "Marcus Ortega");
  EXPECT_EQ(viewCell(0)->txtFieldDrawLocality->text(), "Missed Draw");
  // The time wheel is set 23 minutes before kOpening: 14:30 less 0:23 gives the 14:07:00 sent in
  // draw_date, whose date part comes from txtFieldDate.
  app.openWheel(*screen->txtFieldTime);
  app.pickDate(*std::dynamic_pointer_cast<kit::DatePicker>(screen->txtFieldTime->inputView()),
               kit::Date(kOpening - 23 * 60));
  app.tapWheelDone(*screen->txtFieldTime);

  // In the body, spaces go as "+" and colons as %3A. orderids carries only 501, the order named in
  // the title label, even though the screen opened with 501 and 502.
  auto report = update();
  EXPECT_TRUE(report.url().ends_with("/misseddraworders?")) << report.url();
  EXPECT_EQ(report.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(report.body(),
            "tech_id=7&client_id=31&orderids=501&patient_ids=14&draw_locality=missed+draw&newtechnicianid=9"
            "&draw_date=2026-03-05+14%3A07%3A00&latitude=39.9612&longitude=-83.0198");
  // The overlay runs while the report is on its way.
  EXPECT_TRUE(app.overlayRunning());
  report.reply({{"status", "OK"}, {"message", "Missed draw reported"}});
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Alert", "Missed draw reported", {"Ok"}}));
  // Until Ok is tapped the screen stays on the stack; Ok is what pops back to the opener.
  EXPECT_EQ(app.stackNames().back(), "NewCollectedViewVC");
  app.tapAlertAction("Ok");
  app.settle();
  EXPECT_EQ(app.topController(), opener);
}

// Kept as it is: with no technician chosen the order goes to technician "0", and the screen
// leaves as after any accepted report.
TEST_F(MissedDrawTest, WithNoTechnicianChosenTheReportNamesTechnicianZero) {
  openWithTechnicians();
  // Row entry 0 is patient 12, which becomes the report's only patient id.
  choosePatient(0, 0);
  auto report = update();
  EXPECT_EQ(report.field("newtechnicianid"), "0");
  EXPECT_EQ(report.field("patient_ids"), "12");
  report.reply({{"status", "OK"}, {"message", "Missed draw reported"}});
  app.tapAlertAction("Ok");
  app.settle();
  EXPECT_EQ(app.topController(), opener);
}

TEST_F(MissedDrawTest, ARefusedReportShowsItsMessageAndKeepsEverythingToSendAgain) {
  openWithTechnicians();
  choosePatient(0, 2);  // Cora, 15
  chooseTechnician(0, 0);
  auto first = update();
  // A FAIL status shows the server's message as well, but unlike OK its Ok keeps the screen, the
  // rows and the chosen technician.
  first.reply({{"status", "FAIL"}, {"message", "Order not found at this client"}});
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Alert", "Order not found at this client", {"Ok"}}));
  app.tapAlertAction("Ok");
  app.settle();
  EXPECT_EQ(app.topController(), screen) << "a refusal does not leave the screen";
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(cell(0)->txtFieldPatientName->text(), "Cora Lind");
  EXPECT_EQ(viewCell(0)->txtSelectTechnician.lock()->text(), "Dana Whitfield");

  // Both taps come before settle, so the second lands while the first is pending and sends
  // nothing. Only one new request results, and its body matches the refused one.
  app.tap(*screen->btnUpdate);  // a double tap
  auto again = update();
  EXPECT_EQ(again.body(), first.body());
  EXPECT_EQ(app.requests("misseddraworders").size(), 2u) << "one report a tap while none is on its way";
  // A reply without a message shows nothing and leaves the screen where it is.
  again.reply({{"status", "OK"}});
  EXPECT_FALSE(app.alert());
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(app.topController(), screen);
}

TEST_F(MissedDrawTest, OfflineOrWithoutAReadableAnswerTheScreenStaysAsItWas) {
  openWithTechnicians();
  choosePatient(0, 0);
  // Offline, the tap shows the connection alert and no request is made.
  app.setOnline(false);
  app.tap(*screen->btnUpdate);
  app.settle();
  EXPECT_TRUE(app.requests("misseddraworders").empty());
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");
  app.setOnline(true);

  // Each update() is a fresh tap, accepted because the previous answer ended the pending report. A
  // transport failure and a 502 with an HTML body are both dropped without an alert; the overlay
  // stops and the rows stay.
  update().failTransport();
  update().replyRaw("<html>502 Bad Gateway</html>", 502);
  EXPECT_FALSE(app.alert());
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(app.topController(), screen);
  EXPECT_EQ(cell(0)->txtFieldPatientName->text(), "Ana Lopez");
}

TEST_F(MissedDrawTest, TheReportNamesThePatientsOfTheRowsOnScreenNeverARemovedRows) {
  openWithTechnicians();
  choosePatient(0, 0);          // Ana, 12
  // A new row is inserted at the top, so earlier rows move down one index and index 0 is always
  // the newest.
  app.tap(*screen->btnAddRow);  // Ana moves down
  choosePatient(0, 2);          // Cora, 15
  app.tap(*screen->btnAddRow);
  choosePatient(0, 1);  // Ben, 14: the patient chosen last
  // pId follows the latest patient choice, not any particular row.
  EXPECT_EQ(screen->pId, 14);
  // Removing row 0 drops the row holding patient 14. pId keeps 14, but patient_ids is built from
  // the remaining rows, top to bottom: 15 then 12.
  app.tap(*cell(0)->btnRemoveRow);
  EXPECT_EQ(screen->pId, 14) << "the choice itself is kept";
  ASSERT_EQ(screen->ten_patient_Array.size(), 2u);

  auto report = update();
  EXPECT_EQ(report.field("patient_ids"), "15,12");
  report.reply({{"status", "OK"}, {"message", "Missed draw reported"}});
}

TEST_F(MissedDrawTest, ATopRowWithoutAPatientBlocksTheReportSilently) {
  openWithTechnicians();
  choosePatient(0, 0);
  // The new top row has no patient, so Update returns before sending, with neither alert nor
  // toast.
  app.tap(*screen->btnAddRow);
  app.tap(*screen->btnUpdate);
  app.settle();
  EXPECT_TRUE(app.requests("misseddraworders").empty());
  EXPECT_FALSE(app.alert());
  EXPECT_FALSE(app.lastToast());
}

TEST_F(MissedDrawTest, BackAndCancelLeaveWithoutSending) {
  // Each pass opens the screen afresh from the opener that the previous pass returned to.
  for (bool viaCancel : {false, true}) {
    SCOPED_TRACE(viaCancel ? "Cancel" : "Back");
    openWithTechnicians();
    choosePatient(0, 0);
    chooseTechnician(0, 1);
    app.tap(viaCancel ? *screen->btnCancel : *screen->btnBack);
    app.settle();
    EXPECT_EQ(app.topController(), opener);
    EXPECT_TRUE(app.requests("misseddraworders").empty());
  }
}

TEST_F(MissedDrawTest, TenRowsAreTheMostAndTheAddButtonThenDoesNothing) {
  openWithTechnicians();
  // Twelve taps stop at ten rows. The add button stays visible and the extra taps show nothing,
  // while the table has grown 224 points per row.
  for (int i = 0; i < 12; ++i) app.tap(*screen->btnAddRow);
  app.settle();
  EXPECT_EQ(screen->ten_patient_Array.size(), 10u);
  EXPECT_FALSE(screen->btnAddRow->isHidden());
  EXPECT_FALSE(app.alert());
  EXPECT_EQ(screen->heightConstraintTBL->constant(), 10 * 224);
}

TEST_F(MissedDrawTest, RowActionsReachTheRowUnderTheButtonAndTheirAnswersComeBackToIt) {
  openWithTechnicians();
  // Locality and tubes need a patient.
  for (auto tap : {&NewCollectedTableCell::btnDrawLocality, &NewCollectedTableCell::btnTubeDrawn}) {
    // A pointer to member picks each shared-cell button in turn. Without a patient, both show the
    // same alert and open no pop-up, so children stays empty.
    app.tap(*((*cell(0)).*tap));
    EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "Please select patient first", {"OK"}}));
    app.tapAlertAction("OK");
    EXPECT_TRUE(screen->children().empty());
  }
  // A photo needs none; it stays with the row and is never sent.
  auto picked = pickPhoto(0, photo(4, 3));
  EXPECT_EQ(screen->ten_patient_Array[0]->patientImg, picked);
  EXPECT_EQ(screen->captureImage, picked);

  choosePatient(0, 0);          // Ana, 12: soon the bottom row
  app.tap(*screen->btnAddRow);  // her cell keeps its stale tag 0
  // Despite the stale tag, the answer lands on the row under the button. Entries 0 and 1 are tubes
  // 3 and 5, so counts 2 and 1 give patient_tube_count entries joined by "@", and row 0 stays
  // empty.
  chooseTubes(1, {{0, "2"}, {1, "1"}});
  EXPECT_EQ(screen->ten_patient_Array[1]->tubeDrawnStr, "12_3_2@12_5_1");
  EXPECT_EQ(cell(1)->txtFieldTubeDrawn->text(), "Lavender,Gold");
  EXPECT_EQ(screen->ten_patient_Array[0]->tubeDrawnStr, "");
  // Locality entry 0 is stored prefixed with the row's patient id, the same way the tubes are.
  chooseLocality(1, 0);
  EXPECT_EQ(screen->ten_patient_Array[1]->drawLocalityStr, "12_LAM");

  // A patient added on the spot fills the tapped row and becomes the report's patient.
  auto added = addPatient(0, "Dee", "Marsh", kit::Date(kOpening), 1);
  added.reply(
      {{"status", "OK"},
       {"patientdatadetails", {{{"patient_id", 40}, {"patient_name", "Dee Marsh"}, {"patient_dob", "03/05/2026"}}}}});
  // The 0.3 s lets the add-patient pop-up close. The reply's patient 40 then fills row 0 and
  // becomes pId, but is not added to patientList_Array.
  app.advance(0.3);
  EXPECT_EQ(screen->ten_patient_Array[0]->patientId, "40");
  EXPECT_EQ(cell(0)->txtFieldPatientName->text(), "Dee Marsh");
  EXPECT_EQ(screen->pId, 40);
  EXPECT_EQ(screen->patientList_Array.size(), 4u) << "the wheel does not offer the new patient";
  EXPECT_TRUE(screen->children().empty()) << "the closed tube and add-patient pop-ups left the screen";

  // The birth-date wheel writes only the row's field.
  app.tap(*cell(1)->btnPatientDOV);
  ASSERT_TRUE(screen->datePickerDOB && screen->datePickerDOB->superview());
  app.pickDate(*screen->datePickerDOB, kit::Date(kOpening));
  EXPECT_EQ(cell(1)->txtFieldPatientDOB->text(), "March 5, 2026");
  EXPECT_EQ(screen->ten_patient_Array[1]->patientDob, "1980-04-02");
  EXPECT_TRUE(screen->toolBarDOB->tapItem("Done"));
  EXPECT_FALSE(screen->datePickerDOB->superview());

  auto report = update();
  // The ids are the added patient and the moved-down row, top to bottom. Exactly nine fields
  // travel, with no photo or tube field among them.
  EXPECT_EQ(report.field("patient_ids"), "40,12");
  EXPECT_EQ(report.fieldNames(),
            (std::vector<std::string>{"tech_id", "client_id", "orderids", "patient_ids", "draw_locality",
                                      "newtechnicianid", "draw_date", "latitude", "longitude"}));
  report.reply({{"status", "OK"}, {"message", "Missed draw reported"}});
}

TEST_F(MissedDrawTest, ARowMovedDownByANewRowStillShowsWhatWasChosenForIt) {
  openWithTechnicians();
  choosePatient(0, 0);
  chooseTubes(0, {{0, "2"}});
  chooseTechnician(0, 1);
  app.tap(*cell(0)->btnPatientDOV);
  app.pickDate(*screen->datePickerDOB, kit::Date(kOpening));
  EXPECT_TRUE(screen->toolBarDOB->tapItem("Done"));
  // After the add, everything chosen while the row was row 0 shows on row 1, including the
  // technician and the birth-date text; the new row 0 starts blank.
  app.tap(*screen->btnAddRow);
  app.settle();

  EXPECT_EQ(cell(1)->txtFieldPatientName->text(), "Ana Lopez");
  EXPECT_EQ(cell(1)->txtFieldPatientDOB->text(), "March 5, 2026");
  EXPECT_EQ(cell(1)->txtFieldTubeDrawn->text(), "Lavender");
  EXPECT_EQ(viewCell(1)->txtSelectTechnician.lock()->text(), "Marcus Ortega");
  EXPECT_EQ(cell(1)->txtFieldDrawLocality->text(), "Missed Draw");
  EXPECT_EQ(cell(0)->txtFieldPatientName->text(), "");
  EXPECT_EQ(cell(0)->txtFieldTubeDrawn->text(), "");
  EXPECT_EQ(viewCell(0)->txtSelectTechnician.lock()->text(), "");
}

TEST_F(MissedDrawTest, AButtonOverNoRowDoesNothing) {
  openWithTechnicians();
  choosePatient(0, 0);
  // A button below the last row, where no row is.
  auto stray = kit::View::make<kit::Button>(kit::Rect{20, 20 + 224, 40, 40});
  screen->TBLPatientList->addSubview(stray);
  using Action = void (NewCollectedViewVC::*)(kit::Control&);
  for (Action action : std::initializer_list<Action>{
           &NewCollectedViewVC::btnPatientActionWithSender, &NewCollectedViewVC::btnDrawLocalityActionWithSender,
           &NewCollectedViewVC::btnSelectTechnicianActionWithSender, &NewCollectedViewVC::btnTubeDrawnActionWithSender,
           &NewCollectedViewVC::btnSelectImageActionWithSender, &NewCollectedViewVC::btnCameraActionWithSender,
           &NewCollectedViewVC::btnPlusActionWithSender, &NewCollectedViewVC::btnPatientDOVActionWithSender,
           &NewCollectedViewVC::btnRemoveRowActionWithSender}) {
    ((*screen).*action)(*stray);
    app.settle();
    EXPECT_FALSE(app.presented());
    EXPECT_TRUE(screen->children().empty());
    EXPECT_FALSE(screen->datePickerDOB);
  }
  EXPECT_EQ(screen->ten_patient_Array.size(), 1u);
  EXPECT_EQ(screen->ten_patient_Array[0]->patientId, "12");
}

// One case: each row's patient id, top to bottom, and the patient_ids text expected for them.
struct PatientIdsCase {
  const char* name;
  std::vector<std::string> rows;
  std::string sent;
};

TEST(MissedDrawPatients, EachRowsPatientOnceInRowOrder) {
  // Empty ids and repeats are dropped, and first appearances keep their order. A lone empty row
  // and a lone id that is no decimal number both send "0".
  const PatientIdsCase cases[] = {
      {"one row", {"12"}, "12"},
      {"rows without a patient add none", {"12", "", "15"}, "12,15"},
      {"a patient in two rows", {"12", "15", "12"}, "12,15"},
      {"an id that is no decimal number", {"p-7"}, "0"},
      {"no patient at all", {""}, "0"},
  };
  for (const auto& c : cases) {
    RowList rows;
    for (const auto& id : c.rows) {
      // A blank row with only its patient id set, since the id list reads nothing else.
      rows.push_back(emptyPatientRow());
      rows.back()->patientId = id;
    }
    EXPECT_EQ(missedDrawPatientIds(rows), c.sent) << c.name;
  }
}

}  // namespace
}  // namespace collectiontest
