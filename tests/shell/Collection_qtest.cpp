// The collection screen in the window, reached and filled with the mouse: a stop's patient
// collected on the screen of several rows, a patient added on the spot, tubes and a photo.

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>

#include "ShellHarness.h"
#include "TreeDump.h"
#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "collection/AddPatientPOPUpVC.h"
#include "collection/NewCollectedScreenVC.h"
#include "collection/TubeDrawnPopupVC.h"
#include "dashboard/HomeVC.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/ProgressOverlay.h"

namespace shell::testing {
namespace {

TEST(Collection, ThreeRowsFilledWithTheMouseAndSent) {
  ShellHarness app;
  // Picture file in the build folder, drawn below and handed out by the file chooser.
  std::string photoFile = std::string(CORVANE_BINARY_DIR) + "/shell-test-requisition.png";
  {
    // A 320x240 gradient crossed by ruled lines, saved as PNG so the screen has a real image to
    // load.
    QImage picture(320, 240, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient light(0, 0, 320, 240);
    light.setColorAt(0, QColor(236, 240, 244));
    light.setColorAt(1, QColor(180, 196, 210));
    painter.fillRect(picture.rect(), light);
    painter.setPen(QColor(60, 70, 90));
    for (int y = 40; y < 220; y += 22) painter.drawLine(30, y, 290, y);
    painter.end();
    ASSERT_TRUE(picture.save(QString::fromStdString(photoFile)));
  }
  // Whatever the dialog asks, the chooser answers with the drawn picture's path, so each image
  // button gets it without a dialog; the lambda keeps photoFile by reference, which lives until
  // the test ends.
  app.session().media().setFileChooser([&](const QString&, const QString&) { return photoFile; });

  ASSERT_TRUE(app.signIn());
  std::shared_ptr<HomeVC> home;
  ASSERT_TRUE(app.waitUntil(
      [&] {
        home = app.top<HomeVC>();
        // Waits up to 15 s for more than three stops and for the progress overlay to be gone.
        return home && home->dataArray.size() > 3 && !kit::ProgressOverlay::shared().isVisible();
      },
      15000));
  int stop = -1;
  // Picks the stop by its client name; with several matches the last one wins, and with none stop
  // stays -1 and the assertion ends the test.
  for (size_t i = 0; i < home->dataArray.size(); ++i) {
    if (home->dataArray[i]["client_name"].text() == "Riverside Manor Nursing Center") stop = int(i);
  }
  ASSERT_GE(stop, 0);
  app.tap(*home->tblListOrders->cellForRowAtIndexPath(kit::IndexPath::forRow(stop, 0)));
  std::shared_ptr<ClientVC> client;
  ASSERT_TRUE(app.waitUntil(
      [&] {
        client = app.top<ClientVC>();
        // The stop's screen counts only once its data has arrived, within 8 s.
        return client && !client->ClientAllDataArray.empty();
      },
      8000))
      << describeTree(*app.window(), 5);

  // Harold Brennan's row: "Collect" in its action strip.
  int harold = -1;
  for (size_t i = 0; i < client->ClientDataArray.size(); ++i) {
    // Finds the patient's row by name; as with the stop, the last match wins.
    if (client->ClientDataArray[i].value("patient_name", "") == "Harold Brennan") harold = int(i);
  }
  ASSERT_GE(harold, 0);
  auto row = std::dynamic_pointer_cast<ClientCell>(
      client->tblClientList->cellForRowAtIndexPath(kit::IndexPath::forRow(harold, 0)));
  ASSERT_TRUE(row);
  auto& strip = *row->clientStatusList;
  // Taps every strip item titled "Collect", which opens the collection screen.
  for (int item = 0; item < strip.numberOfItemsInSection(0); ++item) {
    auto status =
        std::dynamic_pointer_cast<ClientStatusCell>(strip.cellForItemAtIndexPath(kit::IndexPath::forItem(item, 0)));
    if (status && status->lbTitle->text() == "Collect") app.tap(*status);
  }
  std::shared_ptr<NewCollectedScreenVC> screen;
  ASSERT_TRUE(app.waitUntil([&] {
    screen = app.top<NewCollectedScreenVC>();
    // At least three patients must be loaded for the wheels used below.
    return screen && screen->patientList_Array.size() >= 3 && !kit::ProgressOverlay::shared().isVisible();
  })) << describeTree(*app.window(), 5);

  // Picks a title on the wheel of the alert that opens next: the first subview of its content is
  // taken as the picker, its last row with that title is scrolled to, and Done is tapped after 300
  // ms; a failed assertion ends only this call, not the test.
  auto chooseOnWheel = [&](const std::string& title) {
    std::shared_ptr<kit::AlertController> alert;
    ASSERT_TRUE(app.waitUntil([&] { return (alert = app.top<kit::AlertController>()) != nullptr; }));
    auto wheel = std::dynamic_pointer_cast<kit::PickerView>(alert->contentViewController()->view()->subviews().front());
    for (int i = 0; i < wheel->numberOfRowsInComponent(0); ++i) {
      if (wheel->titleForRow(i, 0) == title) wheel->userScrollTo(i);
    }
    app.settle(300);
    for (const auto& button : alert->actionButtons()) {
      if (button->currentTitle() == "Done") app.tap(*button);
    }
    ASSERT_TRUE(app.waitUntil([&] { return app.top<kit::AlertController>() == nullptr; }));
  };
  // The cell is looked up at each use, so a tap goes to whatever cell the screen holds for that
  // row at that moment.
  auto cell = [&](int r) { return screen->cellOfRow(r); };

  app.tap(*screen->btnAddRow);
  app.settle(300);
  app.tap(*screen->btnAddRow);
  // Two taps on add-row, then a wait until there are three rows and the third has a cell.
  ASSERT_TRUE(app.waitUntil([&] { return screen->ten_patient_Array.size() == 3 && cell(2); }));
  app.settle(400);

  app.tap(*cell(2)->btnPatient);
  chooseOnWheel("Harold Brennan");
  app.tap(*cell(2)->btnDrawLocality);
  chooseOnWheel("LAM");
  app.tap(*cell(2)->btnSelectImage);
  // The image arrives from the file chooser set above.
  ASSERT_TRUE(app.waitUntil([&] { return screen->ten_patient_Array[2]->patientImg != nullptr; }));

  app.tap(*cell(1)->btnPatient);
  chooseOnWheel("Rosa Delgado");
  app.tap(*cell(1)->btnTubeDrawn);
  std::shared_ptr<TubeDrawnPopupVC> tubes;
  ASSERT_TRUE(app.waitUntil([&] {
    // The tube pop-up is the screen's last child view controller; it counts once it lists at least
    // three tubes.
    tubes =
        screen->children().empty() ? nullptr : std::dynamic_pointer_cast<TubeDrawnPopupVC>(screen->children().back());
    return tubes && tubes->tubeList_Array.size() >= 3;
  }));
  app.settle(400);
  // Checks the first and third tubes, rows 0 and 2 of section 1.
  for (int entry : {0, 2}) {
    auto tube = std::dynamic_pointer_cast<SelectTubeCell>(
        tubes->TBLSelectLabourList->cellForRowAtIndexPath(kit::IndexPath::forRow(entry, 1)));
    app.tap(*tube->btnCheck);
  }
  app.settle(2300);
  app.screenshot("collection-tubes");
  app.tap(*tubes->btnSubmit);
  // Submitting closes the pop-up, leaving the screen with no children.
  ASSERT_TRUE(app.waitUntil([&] { return screen->children().empty(); }));

  app.tap(*cell(0)->btnPlus);
  std::shared_ptr<AddPatientPOPUpVC> form;
  ASSERT_TRUE(app.waitUntil([&] {
    // The plus button opens the add-patient form as the screen's last child.
    form =
        screen->children().empty() ? nullptr : std::dynamic_pointer_cast<AddPatientPOPUpVC>(screen->children().back());
    return form != nullptr;
  }));
  app.settle(400);
  app.tap(*form->txtfieldFirstName);
  app.type("Nadia");
  app.tap(*form->txtFieldLastName);
  app.type("Farrow");
  app.tap(*form->txtFieldDOB);
  app.settle(200);
  // Done on the date field's toolbar takes the date the picker shows.
  std::dynamic_pointer_cast<kit::Toolbar>(form->txtFieldDOB->inputAccessoryView())->tapItem("Done");
  app.tap(*form->btnGender);
  chooseOnWheel("Female");
  app.settle(100);
  app.screenshot("collection-add-patient");
  app.tap(*form->btnSumbit);
  ASSERT_TRUE(
      app.waitUntil([&] { return !screen->ten_patient_Array[0]->patientId->empty() && screen->children().empty(); }));
  app.tap(*cell(0)->btnDrawLocality);
  chooseOnWheel("LH");
  app.tap(*cell(0)->btnSelectImage);
  ASSERT_TRUE(app.waitUntil([&] { return screen->ten_patient_Array[0]->patientImg != nullptr; }));
  app.settle(2300);  // the overlay's completion mark goes
  app.screenshot("collection-filled");

  // Brings the update button into view first, so the tap lands on it where it is drawn.
  screen->scrollContent->scrollRectToVisible(screen->btnUpdate->frame());
  app.settle(200);
  app.tap(*screen->btnUpdate);
  // Saving may take up to 15 s before the confirming alert shows.
  ASSERT_TRUE(app.waitUntil([&] { return app.top<kit::AlertController>() != nullptr; }, 15000));
  EXPECT_EQ(app.top<kit::AlertController>()->message(), "Collection saved successfully");
  app.settle(300);
  app.screenshot("collection-saved");
}

}  // namespace
}  // namespace shell::testing
