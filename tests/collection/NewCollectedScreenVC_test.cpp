// The collection screen: its set-up, the visit's lists, the rows (one to ten, new ones at the
// top, found from where their buttons are) and the choices made on them.

#include <gtest/gtest.h>

#include "collection/CollectionFixture.h"
#include "collection/CollectionRows.h"
#include "kit/ui/NavigationController.h"
#include "ui/LayerProperties.h"

namespace collectiontest {
namespace {

// Opens the screen for client "31" with the order line number 0. The visit and order ids in the
// request come from the fixture's shared state.
TEST_F(CollectionTest, OpensWithOneEmptyRowTheOrderLineTheVisitAndNowAndLoadsTheVisitsLists) {
  auto& shown = push("31", 0);
  EXPECT_EQ(app.nextRequest("getpatientsdata").body(), "tech_id=7&client_id=31&visit_client_id=88&order_ids=501%2C502");
  EXPECT_TRUE(app.consoleContains("Post String----->tech_id=7&client_id=31&visit_client_id=88&order_ids=501%2C502"));
  EXPECT_EQ(shown.lblChangeOrderStatusNo->text(), "Change the order status for #0");
  EXPECT_EQ(shown.lblTItleName->text(), "Ana Lopez");
  EXPECT_EQ(shown.txtFieldDate->text(), "2026-03-05");
  EXPECT_EQ(shown.txtFieldTime->text(), "14:30:00");
  ASSERT_EQ(shown.ten_patient_Array.size(), 1u);
  EXPECT_EQ(shown.ten_patient_Array[0]->patientId, "");
  EXPECT_EQ(shown.TBLPatientList->numberOfRowsInSection(0), 1);
  // Each row adds 207 points to the table's height constraint.
  EXPECT_EQ(shown.heightConstraintTBL->constant(), 207);
  EXPECT_EQ(cornerRadius(*shown.btnUpdate), 10);
  // Localities are indexed in this order by chooseLocality: 0 LAM, 1 LH, 2 RAM, 3 RH, 4 OTHER.
  EXPECT_EQ(shown.localityArray, (std::vector<std::string>{"LAM", "LH", "RAM", "RH", "OTHER"}));

  // The reply's message is not shown. Patients keep numeric ids, and tubes keep their name and
  // count.
  app.reply(patientsData());
  ASSERT_EQ(shown.patientList_Array.size(), 3u);
  EXPECT_EQ(shown.patientList_Array[1]->patientId, 14);
  ASSERT_EQ(shown.tubeList_Array.size(), 3u);
  EXPECT_EQ(shown.tubeList_Array[2]->tubeName, "Blue");
  EXPECT_EQ(shown.tubeList_Array[2]->tubeCount, "1");
  EXPECT_FALSE(app.lastToast()) << "the reply's message is not shown";
}

// With an empty client id no list is requested, so the patient wheel opens with zero rows and Done
// leaves the row without a patient.
TEST_F(CollectionTest, WithoutAClientNothingIsLoadedAndThePatientWheelIsEmpty) {
  push("");
  EXPECT_TRUE(app.requests("getpatientsdata").empty());
  app.tap(*cell(0)->btnPatient);
  ASSERT_TRUE(wheel());
  EXPECT_EQ(app.alertSeen()->message, "Choose patient");
  EXPECT_EQ(wheel()->numberOfRowsInComponent(0), 0);
  app.tapAlertAction("Done");
  EXPECT_EQ(screen->ten_patient_Array[0]->patientId, "");
}

TEST_F(CollectionTest, AFailedListReplyLoadsNothingAndShowsNothing) {
  push();
  app.nextRequest("getpatientsdata")
      .reply({{"status", "FAIL"}, {"message", "no"}, {"patientdatadetails", patientsData()["patientdatadetails"]}});
  EXPECT_TRUE(screen->patientList_Array.empty());
  EXPECT_TRUE(screen->tubeList_Array.empty());
  EXPECT_FALSE(app.lastToast());
  EXPECT_FALSE(app.overlayRunning());
}

TEST_F(CollectionTest, TenRowsAreTheMostAndNewRowsComeAtTheTop) {
  open();
  choosePatient(0, 0);
  // Nine taps make ten rows. Each new row is inserted at index 0 with the bottom animation, so the
  // first row ends at index 9.
  for (int i = 0; i < 9; ++i) app.tap(*screen->btnAddRow);
  ASSERT_EQ(screen->ten_patient_Array.size(), 10u);
  EXPECT_EQ(screen->ten_patient_Array[9]->patientId, "12") << "the first row moved down";
  EXPECT_EQ(screen->ten_patient_Array[0]->patientId, "");
  EXPECT_EQ(cell(0)->txtFieldPatientName->text(), "");
  EXPECT_EQ(screen->TBLPatientList->lastUpdates().front().animation, kit::TableViewRowAnimation::bottom);
  app.settle();
  // After the table settles, the height is ten rows: 10 × 207 = 2070.
  EXPECT_EQ(screen->heightConstraintTBL->constant(), 10 * 207);
  EXPECT_FALSE(screen->btnAddRow->isHidden());

  // The add button is still visible at ten rows. The eleventh tap adds nothing and hides it, and a
  // later removal leaves it hidden.
  app.tap(*screen->btnAddRow);
  EXPECT_EQ(screen->ten_patient_Array.size(), 10u);
  EXPECT_TRUE(screen->btnAddRow->isHidden());
  app.tap(*cell(3)->btnRemoveRow);
  EXPECT_EQ(screen->ten_patient_Array.size(), 9u);
  EXPECT_TRUE(screen->btnAddRow->isHidden()) << "it stays hidden";
}

TEST_F(CollectionTest, ARowIsFoundFromItsButtonsPlaceNotItsStaleTagAndTheLastRowStays) {
  open();
  // Removing the only row is refused.
  app.tap(*cell(0)->btnRemoveRow);
  EXPECT_EQ(screen->ten_patient_Array.size(), 1u) << "the only row cannot go";

  choosePatient(0, 0);          // Ana, soon the bottom row
  // Ana's cell keeps tag 0 although its row is now at index 2. The locality chosen on index 2
  // still lands on her, because rows are looked up from the button's place in the table.
  app.tap(*screen->btnAddRow);  // row 0 is new, Ana's cell keeps its tag 0
  app.tap(*screen->btnAddRow);
  chooseLocality(2, 3);
  EXPECT_EQ(screen->ten_patient_Array[2]->drawLocalityStr, "12_RH");
  EXPECT_EQ(screen->ten_patient_Array[0]->drawLocalityStr, "");

  // Removing the middle row leaves Ana at index 1, uses the automatic animation and shrinks the
  // height to 2 × 207.
  app.tap(*cell(1)->btnRemoveRow);
  ASSERT_EQ(screen->ten_patient_Array.size(), 2u);
  EXPECT_EQ(screen->ten_patient_Array[1]->patientId, "12");
  EXPECT_EQ(screen->TBLPatientList->lastUpdates().front().animation, kit::TableViewRowAnimation::automatic);
  EXPECT_EQ(screen->heightConstraintTBL->constant(), 2 * 207);
}

TEST_F(CollectionTest, LocalityAndTubesNeedAPatientAndKeepTheirPatientIdWhenThePatientChanges) {
  open();
  // Locality and tubes are refused with an alert until the row has a patient, and nothing is
  // presented over the screen.
  for (auto tap : {&NewCollectedTableCell::btnDrawLocality, &NewCollectedTableCell::btnTubeDrawn}) {
    app.tap(*((*cell(0)).*tap));
    EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "Please select patient first", {"OK"}}));
    app.tapAlertAction("OK");
    EXPECT_TRUE(screen->children().empty());
  }
  choosePatient(0, 2);  // Cora, 15
  EXPECT_EQ(cell(0)->txtFieldPatientName->text(), "Cora Lind");
  EXPECT_EQ(cell(0)->txtFieldPatientDOB->text(), "1990-01-15");
  chooseLocality(0, 3);
  // Choosing a locality sends no new list request; it uses the loaded list.
  EXPECT_EQ(app.requests("getpatientsdata").size(), 1u);
  chooseTubes(0, {{0, "1"}, {1, "2"}});
  // Switching patient changes the id and name only. Locality and tubes keep "15", the id they were
  // built with, while the tube field shows the tube names.
  choosePatient(0, 0);  // Ana, 12
  const auto& row = *screen->ten_patient_Array[0];
  EXPECT_EQ(row.patientId, "12");
  EXPECT_EQ(row.patientName, "Ana Lopez");
  EXPECT_EQ(row.drawLocalityStr, "15_RH");
  EXPECT_EQ(row.tubeDrawnStr, "15_3_1@15_5_2");
  EXPECT_EQ(cell(0)->txtFieldTubeDrawn->text(), "Lavender,Gold");
}

TEST_F(CollectionTest, APatientWithoutIdIsKeptAsZeroAndCancelChangesNothing) {
  push();
  app.nextRequest("getpatientsdata")
      .reply({{"status", "OK"},
              {"patientdatadetails", {{"patientdata", {{{"patient_id", "17"}, {"patient_name", "Eli Park"}}}}}}});
  app.tap(*cell(0)->btnPatient);
  app.tapAlertAction("Cancel");
  EXPECT_EQ(screen->ten_patient_Array[0]->patientId, "");
  choosePatient(0, 0);
  EXPECT_EQ(screen->ten_patient_Array[0]->patientId, "0");
  EXPECT_EQ(screen->ten_patient_Array[0]->patientDob, std::nullopt);
}

TEST_F(CollectionTest, TheDrawDateAndTimeComeFromTheirWheelsAndCancelKeepsTheText) {
  open();
  struct Case {
    std::shared_ptr<kit::TextField> field;
    const char* button;
    std::string expected;
  };
  // Two days and one hour five seconds after the fixture's clock, so both the date and the time
  // differ from the opening text.
  const kit::Date picked(1'772'721'000.0 - 2 * 86400 + 3600 + 5);  // 2026-03-03 15:30:05
  const Case cases[] = {{screen->txtFieldTime, "Cancel", "14:30:00"},
                        {screen->txtFieldTime, "Done", "15:30:05"},
                        {screen->txtFieldDate, "Cancel", "2026-03-05"},
                        {screen->txtFieldDate, "Done", "2026-03-03"}};
  // Cancel keeps the field's text and Done writes the wheel's value; either way the field gives up
  // focus.
  for (const auto& c : cases) {
    app.openWheel(*c.field);
    app.pickDate(*std::dynamic_pointer_cast<kit::DatePicker>(c.field->inputView()), picked);
    if (std::string(c.button) == "Done") {
      app.tapWheelDone(*c.field);
    } else {
      app.tapWheelCancel(*c.field);
    }
    EXPECT_EQ(c.field->text(), c.expected) << c.button;
    EXPECT_FALSE(c.field->isFirstResponder());
  }
  // The date field refuses typed text, so only its wheel can change it.
  app.type(*screen->txtFieldDate, "x");
  EXPECT_EQ(screen->txtFieldDate->text(), "2026-03-03") << "no typing into the date";
}

TEST_F(CollectionTest, ABirthDateShowsInTheRowsFieldInTheLongStyleAndIsNotKept) {
  open();
  choosePatient(0, 0);
  app.tap(*screen->btnAddRow);
  // Tapped on Ana's row, which the first add moved to index 1.
  app.tap(*cell(1)->btnPatientDOV);
  ASSERT_TRUE(screen->datePickerDOB);
  EXPECT_EQ(screen->datePickerDOB->superview(), screen->view());
  // The picker is added straight to the screen's view with its top at 544.
  EXPECT_EQ(screen->datePickerDOB->frame().y(), 844 - 300);
  // The wheel is still up and covers the button where the harness scrolls it; pressed directly.
  screen->btnAddRow->tap();  // Ana moves down again
  app.settle();
  app.pickDate(*screen->datePickerDOB, kit::Date(1'741'132'800.0));
  EXPECT_EQ(cell(2)->txtFieldPatientDOB->text(), "March 5, 2025");
  EXPECT_TRUE(app.consoleContains("Picked the date March 5, 2025"));
  // The picked day is shown in long style and logged, but the row's stored birth date stays the
  // one from the patient list.
  EXPECT_EQ(screen->ten_patient_Array[2]->patientDob, "1980-04-02");
  // Done on the toolbar removes both the picker and the toolbar from their superview.
  EXPECT_TRUE(std::dynamic_pointer_cast<kit::Toolbar>(screen->toolBarDOB)->tapItem("Done"));
  EXPECT_EQ(screen->datePickerDOB->superview(), nullptr);
  EXPECT_EQ(screen->toolBarDOB->superview(), nullptr);
}

TEST_F(CollectionTest, BackAndCancelLeaveTheScreenWhichThenDies) {
  std::weak_ptr<NewCollectedScreenVC> gone;
  // Both buttons pop back to the opener. Once the fixture lets go and a second passes, nothing
  // else keeps the screen alive.
  for (auto button : {&NewCollectedScreenVC::btnBack, &NewCollectedScreenVC::btnCancel}) {
    open();
    gone = screen;
    app.tap(*((*screen).*button));
    EXPECT_EQ(app.topController(), opener);
    screen.reset();
    app.advance(1);
    EXPECT_TRUE(gone.expired());
  }
}

// ---- Records and values without the screen

TEST(CollectionRows, RepliesOfOtherShapesFillWhatTheyCan) {
  struct Case {
    const char* name;
    nlohmann::json reply;
    size_t patients;
    size_t tubes;
  };
  // The lists start with 9 patients and 1 tube. A reply without status leaves both unchanged. With
  // OK, the patients are replaced by the object entries found, and each object tube entry is added
  // to the tubes already there. Non-object elements such as 1 and "x" are skipped.
  const Case cases[] = {
      {"details as a list",
       {{"status", "OK"}, {"patientdatadetails", nlohmann::json::array({patientsData()["patientdatadetails"]})}},
       0,
       1},
      {"no patients", {{"status", "OK"}, {"patientdatadetails", {{"testtubedata", {{{"testtube_id", 3}}}}}}}, 0, 2},
      {"odd elements",
       {{"status", "OK"}, {"patientdatadetails", {{"patientdata", {1, {{"patient_id", 2}}}}, {"testtubedata", {"x"}}}}},
       1,
       1},
      {"no status", {{"patientdatadetails", patientsData()["patientdatadetails"]}}, 9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The non-empty starting sizes show whether a reply clears a list, adds to it or leaves it as
    // it was.
    PatientList patients(9);
    TubeList tubes(1);
    fillPatientsData(*ServerReply::fromJson(c.reply), patients, tubes);
    EXPECT_EQ(patients.size(), c.patients);
    EXPECT_EQ(tubes.size(), c.tubes);
  }
}

TEST(CollectionRows, RowValuesAndFileNames) {
  auto tube = [](std::optional<int64_t> id, std::optional<std::string> count) {
    auto t = std::make_shared<tubeDrawnModel>();
    t->testtubeId = id;
    t->tubeCount = std::move(count);
    return t;
  };
  // Tubes are joined with "@" as id_testtube_count; a missing id or count becomes 0, and no tubes
  // gives an empty string.
  EXPECT_EQ(tubeDrawnValue("17", {tube(3, "1"), tube(5, "2")}), "17_3_1@17_5_2");
  EXPECT_EQ(tubeDrawnValue("17", {tube(std::nullopt, std::nullopt)}), "17_0_0");
  EXPECT_EQ(tubeDrawnValue("17", {}), "");
  EXPECT_EQ(drawLocalityValue("", "LAM"), "_LAM");
  EXPECT_EQ(collectionPhotoFileName("15", 2), "15_img2.jpg");
  // A patient_id of 12.0 becomes the text "12". A non-string name is dropped as empty, not
  // converted.
  auto model = patientModelFromDictionary({{"patient_id", 12.0}, {"patient_name", 3}});
  EXPECT_EQ(patientIdText(*model), "12");
  EXPECT_EQ(model->patientName, std::nullopt);
}

TEST_F(CollectionTest, APickedPhotoShowsWholeInItsBoxAndALongNameStopsShortOfTheChevron) {
  open();
  // A photo twice as tall as it is wide must fit inside the box whole, keeping its 0.5 aspect
  // ratio.
  pickPhoto(0, photo(256, 512));
  auto& box = *cell(0)->btnSelectImage;
  box.layoutIfNeeded();
  const kit::Rect shown = box.imageView()->frame();
  EXPECT_GE(shown.minX(), 0);
  EXPECT_GE(shown.minY(), 0);
  EXPECT_LE(shown.maxX(), box.bounds().width());
  EXPECT_LE(shown.maxY(), box.bounds().height());
  EXPECT_DOUBLE_EQ(shown.width() / shown.height(), 0.5) << "no centre crop: the whole photo";
  EXPECT_EQ(box.imageView()->contentMode(), kit::ContentMode::scaleAspectFit);

  // A patient added on the spot with a long name: the name is cut before the chevron.
  const std::string longName = "\u674E\u5C0F\u9F8D O'Brien-\u017B\u00F3\u0142kiewska de la Cruz";
  addPatient(0, "\u674E\u5C0F\u9F8D", "O'Brien-\u017B\u00F3\u0142kiewska de la Cruz", kit::Date(1'741'132'800.0), 0)
      .reply(
          {{"status", "OK"},
           {"patientdatadetails", {{{"patient_id", 901}, {"patient_name", longName}, {"patient_dob", "03/05/2025"}}}}});
  app.advance(0.25);
  auto& name = *cell(0)->txtFieldPatientName;
  ASSERT_EQ(name.text(), longName);
  const kit::Rect chevron = cell(0)->imgView->frame();
  // The name's text rect, moved into the cell by the field's x origin, must end at or before the
  // chevron's left edge.
  EXPECT_LE(name.frame().minX() + name.textRect().maxX(), chevron.minX());
}

TEST_F(CollectionTest, ARowMovedDownByANewRowStillShowsItsLocalityTubesAndPhoto) {
  open();
  choosePatient(0, 0);
  chooseLocality(0, 1);
  chooseTubes(0, {{1, "1"}});
  auto picked = pickPhoto(0, photo(4, 3));
  // The new empty row takes index 0. The moved row must show its own values in its new cell, while
  // the new top cell shows none and hides the delete button.
  app.tap(*screen->btnAddRow);
  app.settle();
  EXPECT_EQ(cell(1)->txtFieldDrawLocality->text(), "LH");
  EXPECT_EQ(cell(1)->txtFieldTubeDrawn->text(), "Gold");
  EXPECT_EQ(cell(1)->btnSelectImage->image(kit::ControlState::normal), picked);
  EXPECT_FALSE(cell(1)->btnDeleteImage->isHidden());
  EXPECT_EQ(cell(0)->txtFieldDrawLocality->text(), "");
  EXPECT_EQ(cell(0)->btnSelectImage->image(kit::ControlState::normal), nullptr);
  EXPECT_TRUE(cell(0)->btnDeleteImage->isHidden());
}

}  // namespace
}  // namespace collectiontest
