// Sending a visit's collection: what the server receives, and what is left on the screen after
// each kind of answer.

#include <gtest/gtest.h>

#include "ui/FormSend.h"

#include "collection/CollectionFixture.h"
#include "kit/net/JPEG.h"
#include "kit/ui/NavigationController.h"

namespace collectiontest {
namespace {

// The nine text parts, in the order every upload puts them after any photo parts; the tests
// compare part names against this list, so reordering it changes what they expect.
const std::vector<std::string> kTextParts = {"client_id", "orderids",  "patient_ids", "draw_locality", "tube_drawn",
                                             "latitude",  "longitude", "tech_id",     "draw_date"};

// Three rows as a technician fills them: from the top, a patient added on the spot with a photo,
// Ben Okafor without a photo, and Ana Lopez with a photo; tubes with counts on the first two.
class ThreeRowCollection : public CollectionTest {
 protected:
  // Builds the three rows bottom-up, because each Add Row tap puts the new empty row at index 0
  // and pushes the earlier rows down. After the two taps, index 2 is the first row and index 0 is
  // the newest.
  void fill() {
    open();
    app.tap(*screen->btnAddRow);
    app.tap(*screen->btnAddRow);
    ASSERT_EQ(screen->ten_patient_Array.size(), 3u);

    choosePatient(2, 0);   // Ana Lopez, 12
    chooseLocality(2, 3);  // RH
    anaPhoto = pickPhoto(2, photo(6, 4, 30));

    choosePatient(1, 1);   // Ben Okafor, 14
    chooseLocality(1, 0);  // LAM
    chooseTubes(1, {{0, "2"}, {2, "1"}});

    // Adds a new patient through the add form on the top row. The answer's patient_id 3004 becomes
    // the row's id, and that id appears in every field of the upload that follows.
    auto added = addPatient(0, "Dora", "Quist", kit::Date(1'741'132'800.0), 1);  // 2025-03-05, Female
    added.reply({{"status", "OK"},
                 {"patientdatadetails",
                  {{{"patient_id", 3004}, {"patient_name", "Dora Quist"}, {"patient_dob", "03/05/2025"}}}}});
    // Lets a quarter second pass so the new-patient reply has filled the row before locality,
    // tubes and photo are chosen on it.
    app.advance(0.25);
    chooseLocality(0, 1);  // LH
    chooseTubes(0, {{1, "3"}});
    newPhoto = pickPhoto(0, photo(4, 4, 200));
  }

  // Held so the tests can compare the uploaded bytes and the rows' images against the exact picked
  // photos.
  std::shared_ptr<kit::Image> anaPhoto;
  std::shared_ptr<kit::Image> newPhoto;
};

TEST_F(ThreeRowCollection, GoesOutAsOneUploadPhotosFirstInRowOrderThenTheNineFields) {
  fill();
  app.tap(*screen->btnUpdate);
  // Update must produce one multipart upload to collectnewpatientsdata, with no other request
  // before it.
  auto upload = app.nextUpload("collectnewpatientsdata");

  std::vector<std::string> names = {"attachment[]", "attachment[]"};
  names.insert(names.end(), kTextParts.begin(), kTextParts.end());
  EXPECT_EQ(upload.partNames(), names);
  // Photo files are named patient id, then "_img", then the row index, so row 0 gives 3004_img0
  // and row 2 gives 12_img2; Ben's row has no photo and adds no part.
  EXPECT_EQ(upload.parts()[0].fileName, "3004_img0.jpg");
  EXPECT_EQ(upload.parts()[1].fileName, "12_img2.jpg");
  for (int i : {0, 1}) {
    EXPECT_EQ(upload.parts()[i].mimeType, "image/jpg");
  }
  // The photos are sent as JPEG at quality 0.2, encoded from the same images that were picked.
  EXPECT_EQ(upload.parts()[0].data, *kit::encodeJPEG(*newPhoto, 0.2));
  EXPECT_EQ(upload.parts()[1].data, *kit::encodeJPEG(*anaPhoto, 0.2));
  EXPECT_EQ(kit::headerValue(upload.headers(), "Accept"), "application/json");

  EXPECT_EQ(part(upload, "client_id"), "31");
  EXPECT_EQ(part(upload, "orderids"), "501,502");
  // Every list field is comma-joined in row order, top to bottom, one entry per row.
  EXPECT_EQ(part(upload, "patient_ids"), "3004,14,12");
  EXPECT_EQ(part(upload, "draw_locality"), "3004_LH,14_LAM,12_RH");
  // Tubes within one row are joined with "@" as id_testtube_count. Row 0 chose tube index 1 (id 5,
  // count 3), and Ben chose index 0 (id 3) and index 2 (id 8). Ana has no tubes, which gives an
  // empty last entry and so the trailing comma.
  EXPECT_EQ(part(upload, "tube_drawn"), "3004_5_3,14_3_2@14_8_1,");
  EXPECT_EQ(part(upload, "latitude"), "39.9612");
  EXPECT_EQ(part(upload, "longitude"), "-83.0198");
  EXPECT_EQ(part(upload, "tech_id"), "7");
  EXPECT_EQ(part(upload, "draw_date"), "2026-03-05 14:30:00");
  for (const auto& text : kTextParts) {
    EXPECT_FALSE(upload.part(text)->fileName) << text;
    EXPECT_FALSE(upload.part(text)->mimeType) << text;
  }

  // What the technician saw on the rows.
  EXPECT_EQ(cell(0)->txtFieldPatientName->text(), "Dora Quist");
  EXPECT_EQ(cell(0)->txtFieldPatientDOB->text(), "03/05/2025");
  EXPECT_EQ(cell(1)->txtFieldTubeDrawn->text(), "Lavender,Blue");
  EXPECT_EQ(cell(2)->txtFieldDrawLocality->text(), "RH");

  // While the upload is still unanswered, the progress overlay is shown.
  upload.progress(0.5);
  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::progress);
  upload.reply({{"status", "OK"}, {"message", "Collection saved successfully"}});
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "Collection saved successfully", {"OK"}}));
  // The screen stays under the success alert; it pops back to the opener only when OK is tapped.
  EXPECT_TRUE(app.topIs<NewCollectedScreenVC>()) << "only OK leaves";
  app.tapAlertAction("OK");
  EXPECT_EQ(app.topController(), opener);
}

// After any answer but "OK" (and offline) every row, photo and choice is still there, and the
// same collection can be sent again unchanged.
TEST_F(ThreeRowCollection, AFailedOrOfflineUploadLeavesEveryRowAndSendsTheSameAgain) {
  struct Case {
    const char* name;
    std::function<void(AppHarness&)> answer;
    std::optional<ToastSeen> toast;
  };
  // Each case answers a fresh Update in its own way. A refusal without a message, the only case
  // with no toast, shows nothing, which is checked by comparing the toast count.
  const Case cases[] = {
      {"refused",
       [](AppHarness& a) {
         a.nextUpload("collectnewpatientsdata").reply({{"status", "FAIL"}, {"message", "Mark the client as arrived"}});
       },
       ToastSeen{"Mark the client as arrived", 3.0}},
      {"refused without a message",
       [](AppHarness& a) {
         a.nextUpload("collectnewpatientsdata").reply({{"status", "FAIL"}});
       },
       std::nullopt},
      {"transport failure", [](AppHarness& a) { a.nextUpload("collectnewpatientsdata").failTransport(); },
       ToastSeen{kNoAnswerText, 3.0}},
      {"not JSON", [](AppHarness& a) { a.nextUpload("collectnewpatientsdata").replyRaw("<html>502</html>"); },
       ToastSeen{kUnreadableAnswerText, 3.0}},
      {"body not built", [](AppHarness& a) { a.nextUpload("collectnewpatientsdata").failEncoding("disk full"); },
       ToastSeen{"disk full", 3.0}},
  };
  fill();
  app.tap(*screen->btnUpdate);
  auto first = app.nextUpload("collectnewpatientsdata");
  // The parts of the first attempt are kept so the last Update can be checked as byte-for-byte the
  // same upload.
  const auto sent = first.parts();
  first.reply({{"status", "FAIL"}, {"message", "try again"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t toastsBefore = app.toasts().size();
    app.tap(*screen->btnUpdate);
    c.answer(app);
    // Two seconds pass so that any timed steps after the answer have run before the screen is
    // checked.
    app.advance(2.0);
    EXPECT_FALSE(app.overlayRunning());
    EXPECT_FALSE(app.alert());
    EXPECT_TRUE(app.topIs<NewCollectedScreenVC>());
    if (c.toast) {
      EXPECT_EQ(app.lastToast(), c.toast);
    } else {
      EXPECT_EQ(app.toasts().size(), toastsBefore);
    }
  }

  // Offline, Update stops at the connection alert before any upload or overlay.
  app.setOnline(false);
  app.tap(*screen->btnUpdate);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Alert", "Internet Connection not Available!", {"OK"}}));
  EXPECT_FALSE(app.overlayRunning());
  app.tapAlertAction("OK");
  app.setOnline(true);

  ASSERT_EQ(screen->ten_patient_Array.size(), 3u);
  // The rows still hold the very same image objects that were picked, not copies.
  EXPECT_EQ(screen->ten_patient_Array[0]->patientImg, newPhoto);
  EXPECT_EQ(screen->ten_patient_Array[2]->patientImg, anaPhoto);
  EXPECT_EQ(cell(0)->btnSelectImage->currentImage(), newPhoto);
  EXPECT_FALSE(cell(0)->btnDeleteImage->isHidden());
  EXPECT_EQ(cell(1)->txtFieldTubeDrawn->text(), "Lavender,Blue");
  EXPECT_EQ(screen->txtFieldDate->text(), "2026-03-05");
  app.tap(*screen->btnUpdate);
  // After five failures and an offline attempt, the resend carries exactly the parts of the first
  // attempt.
  EXPECT_EQ(app.nextUpload("collectnewpatientsdata").parts(), sent);
  // This last upload is never answered, and the call marks that as expected for this test.
  app.allowUnansweredRequests();
}

TEST_F(CollectionTest, OneRowWithoutAPhotoSendsOnlyTheNineTextParts) {
  open();
  choosePatient(0, 2);
  app.tap(*screen->btnUpdate);
  auto upload = app.nextUpload("collectnewpatientsdata");
  EXPECT_EQ(upload.partNames(), kTextParts);
  EXPECT_EQ(part(upload, "patient_ids"), "15");
  // A row with no locality or tubes gives empty strings, not an id with an empty value.
  EXPECT_EQ(part(upload, "draw_locality"), "");
  EXPECT_EQ(part(upload, "tube_drawn"), "");
  upload.reply({{"status", "OK"}});
  // A success reply without a message still raises the alert, with an empty message.
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "", {"OK"}}));
  app.tapAlertAction("OK");
  EXPECT_EQ(app.topController(), opener);
}

TEST_F(CollectionTest, AnEmptyMiddleRowGivesEmptyEntriesAndAPhotoWithoutPatientIsNamedFromItsPlace) {
  open();
  app.tap(*screen->btnAddRow);
  app.tap(*screen->btnAddRow);
  choosePatient(0, 0);
  choosePatient(2, 2);
  chooseLocality(2, 4);
  pickPhoto(1, photo(2, 2));
  app.tap(*screen->btnUpdate);
  auto upload = app.nextUpload("collectnewpatientsdata");
  // The empty middle row still gives an empty entry in each list, so the positions line up with
  // the rows.
  EXPECT_EQ(part(upload, "patient_ids"), "12,,15");
  EXPECT_EQ(part(upload, "draw_locality"), ",,15_OTHER");
  EXPECT_EQ(part(upload, "tube_drawn"), ",,");
  // The photo on the row with no patient takes its name from an empty id plus the row index.
  EXPECT_EQ(upload.parts()[0].fileName, "_img1.jpg");
  app.allowUnansweredRequests();
}

// The row with a patient is below the empty top row. Update then does nothing at all: no upload,
// no alert and no overlay.
TEST_F(CollectionTest, UpdateSendsNothingWhileTheTopRowHasNoPatient) {
  open();
  app.tap(*screen->btnAddRow);
  choosePatient(1, 0);
  app.tap(*screen->btnUpdate);
  EXPECT_TRUE(app.uploads().empty());
  EXPECT_FALSE(app.alert());
  EXPECT_FALSE(app.overlayRunning());
}

TEST_F(CollectionTest, ADroppedPhotoIsNotSentAndASecondPhotoReplacesTheFirst) {
  open();
  app.tap(*screen->btnAddRow);
  choosePatient(0, 0);
  choosePatient(1, 1);
  pickPhoto(0, photo(2, 2, 10));
  // Deleting the photo hides the delete button and clears the image, but keeps the box's single
  // outline sublayer.
  app.tap(*cell(0)->btnDeleteImage);
  EXPECT_TRUE(cell(0)->btnDeleteImage->isHidden());
  EXPECT_EQ(cell(0)->btnSelectImage->currentImage(), nullptr);
  EXPECT_EQ(cell(0)->btnSelectImage->layer().sublayers.size(), 1u) << "the dashed outline stays";
  pickPhoto(1, photo(2, 2, 20));
  // A second pick on row 1 replaces the first, so only the later photo is sent.
  auto second = pickPhoto(1, photo(3, 3, 40));
  app.tap(*screen->btnUpdate);
  auto upload = app.nextUpload("collectnewpatientsdata");
  ASSERT_EQ(upload.partNames()[0], "attachment[]");
  EXPECT_EQ(upload.partNames()[1], "client_id");
  EXPECT_EQ(upload.parts()[0].fileName, "14_img1.jpg");
  EXPECT_EQ(upload.parts()[0].data, *kit::encodeJPEG(*second, 0.2));
  app.allowUnansweredRequests();
}

}  // namespace
}  // namespace collectiontest
