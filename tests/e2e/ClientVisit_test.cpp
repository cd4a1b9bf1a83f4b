// A client visit over the real network: the technician opens a stop from the dashboard, collects
// a patient's orders with a photo, or rejects them, and the server records it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <typeinfo>

#include "app/AppDelegate.h"
#include "client/ChangeOrderPopUpVC.h"
#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "client/RejectOrderPopUp.h"
#include "collection/AddPatientPOPUpVC.h"
#include "collection/NewCollectedScreenVC.h"
#include "collection/TubeDrawnPopupVC.h"
#include "dashboard/HomeVC.h"
#include "e2e/ClientVisit.h"
#include "kit/media/ImagePickerController.h"
#include "kit/net/JPEG.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Toolbar.h"

using namespace e2e;

namespace {

// The photo the technician picks from the library: a small gradient, a few hundred bytes once
// the application has compressed it.
std::shared_ptr<kit::Image> photoOfRequisition(int width, int height) {
  // The pixels are packed four bytes each (red, green, blue, alpha), row by row, so a 48 by 32
  // photo holds 6144 bytes before compression. Red rises by 4 per column and green by 5 per row.
  // The uint8_t conversion wraps, so from column 64 red starts again at 0.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rgba.insert(rgba.end(), {uint8_t(x * 4), uint8_t(y * 5), 120, 255});
  }
  // The width and height passed here are the ones the test later compares with the JPEG that the
  // server stored.
  return kit::Image::pixels(width, height, std::move(rgba));
}

}  // namespace

// One order-type-1 patient is followed from the strip's Collect through the pop-up, the multipart
// upload, the server's stored photo and the return to the dashboard.
TEST_F(ClientVisitEndToEnd, CollectingAPatientsOrdersWithAPhotoUploadsThePartsAndTheServerRecordsTheCollection) {
  auto& client = openStop(kStopName);
  // This is the request the client screen sent when it opened. Its client_id is kept because the
  // server is asked with it below and the upload must carry the same value.
  auto list = waitForLogged("patientslist");
  EXPECT_EQ(list.fieldNames(), (std::vector<std::string>{"tech_id", "client_id"}));
  EXPECT_EQ(list.field("tech_id"), technicians.front().id);
  // value_or("?") lets a missing field fail the later comparisons with a readable value instead of
  // throwing.
  const std::string clientId = list.field("client_id").value_or("?");
  EXPECT_EQ(client.lblPatientName->text(), kStopName);

  // Margaret Ellison's orders are collected as a whole (order type 1): the pop-up, not a screen.
  const std::string patient = "Margaret Ellison";
  // The row is read straight from the server before anything is tapped. The assertions check the
  // starting state, and the patient_id and first orderid that the upload must carry come from this
  // row.
  const json before = serverRowOf(clientId, patient);
  ASSERT_EQ(before.value("order_type", 0), 1) << before.dump();
  ASSERT_EQ(before.value("status", ""), "4");
  tapAction(client, patient, "Collect");
  auto popUp = popUpOver<ChangeOrderPopUpVC>(client);
  ASSERT_TRUE(popUp);

  // The empty turn leaves the wheel where it opened, and the upload's expected draw_locality of
  // "LAM" depends on that first code.
  useWheel(*popUp->txtFieldLocality, [] {});  // Done on the untouched wheel takes its first code
  app().type(*popUp->txtView, "Drawn at bedside, left arm");
  app().tap(*popUp->btnSelectImage);
  // The image button presents the picker. The pick must be followed by settle() so the pop-up has
  // the image before captureImage is checked.
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app().presented());
  ASSERT_TRUE(picker) << "the photo library did not open";
  picker->pick(photoOfRequisition(48, 32));
  app().settle();
  ASSERT_TRUE(popUp->captureImage);

  app().tap(*popUp->btnUpdate);
  // The answer comes over the network, so the alert is waited for. ASSERT stops the test on a
  // timeout before the message is read.
  ASSERT_TRUE(waitFor([&] { return app().alert() != nullptr; }, "the answer to the collection"));
  EXPECT_EQ(app().alertSeen()->message, "Orders collected successfully");

  // The upload as the server read it: the photo part, then the text parts in order.
  auto upload = waitForLogged("patientordercollected");
  EXPECT_EQ(upload.method(), "POST");
  // rfind with position 0 is a prefix test. The boundary changes with every upload, so only the
  // start of the content type is compared.
  EXPECT_EQ(upload.line.value("content_type", "").rfind("multipart/form-data; boundary=", 0), 0u)
      << upload.line.value("content_type", "");
  EXPECT_EQ(upload.replyStatus(), "OK");
  // The names are compared as a vector, so the order of the text parts matters as well as which
  // parts are present.
  EXPECT_EQ(upload.fieldNames(),
            (std::vector<std::string>{"tech_id", "client_id", "patient_id", "status", "statusnotes", "draw_locality",
                                      "other_data", "drawdate", "orderids", "latitude", "longitude"}));
  const std::string patientId = before.value("patient_id", "?");
  EXPECT_EQ(upload.field("tech_id"), technicians.front().id);
  EXPECT_EQ(upload.field("client_id"), clientId);
  EXPECT_EQ(upload.field("patient_id"), patientId);
  EXPECT_EQ(upload.field("status"), "5");
  EXPECT_EQ(upload.field("statusnotes"), "Drawn at bedside, left arm");
  EXPECT_EQ(upload.field("draw_locality"), "LAM");
  EXPECT_EQ(upload.field("other_data"), "");
  // drawdate depends on the moment of the tap, so only its shape is checked: date, a space, then
  // hours, minutes and seconds.
  EXPECT_TRUE(
      std::regex_match(upload.field("drawdate").value_or(""), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
      << upload.field("drawdate").value_or("(none)");
  // A type-1 collection sends the first listed order's id as a plain number in text.
  EXPECT_EQ(upload.field("orderids"), std::to_string(before["orderlist"][0].value("orderid", 0)));
  // Lat and Long are what the delegate kept from the position delivered in openStop, and the
  // upload must carry them exactly.
  EXPECT_EQ(upload.field("latitude"), app().delegate().Lat);
  EXPECT_EQ(upload.field("longitude"), app().delegate().Long);
  // ASSERT on exactly one file guards the front() below.
  ASSERT_EQ(upload.files().size(), 1u);
  const json file = upload.files().front();
  EXPECT_EQ(file.value("name", ""), "iosimage");
  EXPECT_EQ(file.value("filename", ""), "patientName.jpg");
  EXPECT_EQ(file.value("content_type", ""), "image/jpg");
  EXPECT_GT(file.value("size", 0), 0);

  // The server holds the orders collected and the photo as the technician took it.
  EXPECT_EQ(serverRowOf(clientId, patient).value("status", ""), "5");
  // The journal entry names the stored photo. Fetching it from /files/ must give bytes of the
  // uploaded size that decode back to 48 by 32.
  const json collected = journalEntry("patient orders collected");
  ASSERT_FALSE(collected.is_null()) << serverJournal().dump();
  auto stored = fetchFromServer("/files/" + collected.value("photo", std::string()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(static_cast<int>(stored->size()), file.value("size", -1));
  auto photo = kit::decodeJPEG(*stored);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->size(), (kit::Size{48, 32}));

  // The alert's OK leaves the client screen for the dashboard, which asks for the day again.
  const size_t dashboardsBefore = serverLog("dashboardorders").size();
  app().tapAlertAction("OK");
  ASSERT_TRUE(waitFor([&] { return app().topIs<HomeVC>(); }, "the dashboard after the collection"));
  // Only LoginVC and HomeVC remain, so the client screen was popped rather than covered.
  EXPECT_EQ(app().stackNames(), (std::vector<std::string>{"LoginVC", "HomeVC"}));
  waitForLogged("dashboardorders", dashboardsBefore + 1);
}

TEST_F(ClientVisitEndToEnd, RejectingAPatientsOrdersWithAReasonReloadsTheListWithTheRejectedStatus) {
  auto& client = openStop(kStopName);
  const std::string clientId = waitForLogged("patientslist").field("client_id").value_or("?");

  // Harold Brennan has two open orders; both are rejected at once.
  const std::string patient = "Harold Brennan";
  // The two order ids in this row are what the journal's entry must list at the end, in the same
  // order.
  const json before = serverRowOf(clientId, patient);
  ASSERT_EQ(before.value("status", ""), "4") << before.dump();
  ASSERT_EQ(before["orderlist"].size(), 2u);
  tapAction(client, patient, "Reject");
  auto popUp = popUpOver<RejectOrderPopUp>(client);
  ASSERT_TRUE(popUp);

  // The reasons come from the server; the technician takes the second one.
  ASSERT_TRUE(waitFor([&] { return popUp->reasonArray.size() >= 2; }, "the reject reasons"));
  // The second reason is copied before the wheel turns, so its wording and id can be checked
  // against the field and the upload.
  const json reason = popUp->reasonArray[1];
  // Turning to row 1 and then tapping Done is what writes the second reason into txtFieldReason.
  useWheel(*popUp->txtFieldReason, [&] { app().turnPicker(*popUp->pickerReason, 1); });
  EXPECT_EQ(popUp->txtFieldReason->text(), reason.value("reason", "?"));
  app().type(*popUp->txtView, "Family asked to wait until Monday");

  const size_t listsBefore = serverLog("patientslist").size();
  app().tap(*popUp->btnSubmit);

  auto rejected = waitForLogged("patientorderrejected");
  EXPECT_EQ(rejected.fieldNames(), (std::vector<std::string>{"tech_id", "client_id", "patient_id", "reason", "status",
                                                             "statusnotes", "latitude", "longitude"}));
  EXPECT_EQ(rejected.field("tech_id"), technicians.front().id);
  EXPECT_EQ(rejected.field("client_id"), clientId);
  EXPECT_EQ(rejected.field("patient_id"), before.value("patient_id", "?"));
  // The upload carries the reason's numeric id as text, while the journal checked at the end
  // records the reason's wording.
  EXPECT_EQ(rejected.field("reason"), std::to_string(reason.value("id", -1)));
  EXPECT_EQ(rejected.field("status"), "1");
  EXPECT_EQ(rejected.field("statusnotes"), "Family asked to wait until Monday");
  EXPECT_EQ(rejected.field("latitude"), app().delegate().Lat);
  EXPECT_EQ(rejected.field("longitude"), app().delegate().Long);
  EXPECT_EQ(rejected.replyStatus(), "OK");

  // The pop-up closes and the client screen asks for its list again, now with the new status.
  waitForLogged("patientslist", listsBefore + 1);
  // The reload completes asynchronously, so Harold's row is polled until it carries status "1".
  ASSERT_TRUE(waitFor(
      [&] {
        auto it = std::find_if(client.ClientAllDataArray.begin(), client.ClientAllDataArray.end(),
                               [&](const json& row) { return row.value("patient_name", "") == patient; });
        return it != client.ClientAllDataArray.end() && it->value("status", "") == "1";
      },
      "the reloaded list with the rejection"));
  EXPECT_TRUE(std::any_of(app().toasts().begin(), app().toasts().end(),
                          [](const auto& toast) { return toast.message == "Orders rejected"; }));
  // The pop-up counts as closed once its view has no superview.
  EXPECT_TRUE(waitFor([&] { return popUp->view()->superview() == nullptr; }, "the rejection pop-up to close"));
  EXPECT_TRUE(app().topIs<ClientVC>());
  auto cell = cellOf(client, rowOf(client, patient));
  ASSERT_NE(cell, nullptr);
  // The label must match the server's status_name and also read "Rejected", so text left over from
  // the earlier list fails.
  EXPECT_EQ(cell->lblStatuss->text(), serverRowOf(clientId, patient).value("status_name", "?"));
  EXPECT_EQ(cell->lblStatuss->text(), "Rejected");

  // The server rejected both orders, with the reason the technician chose.
  const json entry = journalEntry("patient orders rejected");
  ASSERT_FALSE(entry.is_null()) << serverJournal().dump();
  EXPECT_EQ(entry.value("reason", ""), reason.value("reason", "?"));
  json orderIds = json::array();
  // The ids are gathered in the order of the before row's orderlist, and entry["orders"] must
  // match them element for element.
  for (const json& order : before["orderlist"]) orderIds.push_back(order["orderid"]);
  EXPECT_EQ(entry["orders"], orderIds);
}

// ---- Collecting for several patients at once (order type 2)

TEST_F(ClientVisitEndToEnd, CollectingForThreePatientsWithANewOneTubesAndPhotosLandsAndTheOrdersShowCollected) {
  auto& client = openStop(kStopName);
  const std::string clientId = waitForLogged("patientslist").field("client_id").value_or("?");
  const json harold = serverRowOf(clientId, "Harold Brennan");
  const json rosa = serverRowOf(clientId, "Rosa Delgado");
  // Both patients must be order type 2, which takes Collect to the full collection screen instead
  // of the pop-up.
  ASSERT_EQ(harold.value("order_type", 0), 2) << harold.dump();
  ASSERT_EQ(rosa.value("order_type", 0), 2) << rosa.dump();

  tapAction(client, "Harold Brennan", "Collect");
  ASSERT_TRUE(waitFor([&] { return app().topIs<NewCollectedScreenVC>(); }, "the collection screen"));
  auto& screen = app().top<NewCollectedScreenVC>();
  ASSERT_TRUE(waitFor([&] { return screen.patientList_Array.size() >= 3; }, "the visit's patients"));
  EXPECT_EQ(waitForLogged("getpatientsdata").fieldNames(),
            (std::vector<std::string>{"tech_id", "client_id", "visit_client_id", "order_ids"}));
  // Two more rows are added, so rows 0, 1 and 2 exist for the three patients filled in below.
  app().tap(*screen.btnAddRow);
  app().tap(*screen.btnAddRow);
  auto cell = [&](int row) { return screen.cellOfRow(row); };
  auto pickPhoto = [&](int row, int width, int height) {
    app().tap(*cell(row)->btnSelectImage);
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app().presented());
    ASSERT_TRUE(picker);
    picker->pick(photoOfRequisition(width, height));
    app().settle();
  };
  // Each tick is a pair: an entry in section 1 of the tube list, and the count to type. The old
  // count is deleted first, and the check button is tapped after the keyboard closes.
  auto chooseTubes = [&](int row, const std::vector<std::pair<int, std::string>>& ticks) {
    app().tap(*cell(row)->btnTubeDrawn);
    auto picker = std::dynamic_pointer_cast<TubeDrawnPopupVC>(screen.children().back());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitFor([&] { return picker->tubeList_Array.size() >= 3; }, "the tube kinds"));
    for (const auto& [entry, count] : ticks) {
      auto tube = std::dynamic_pointer_cast<SelectTubeCell>(
          picker->TBLSelectLabourList->cellForRowAtIndexPath(kit::IndexPath::forRow(entry, 1)));
      ASSERT_TRUE(tube);
      tube->txtCount->becomeFirstResponder();
      tube->txtCount->deleteBackward();
      app().type(*tube->txtCount, count);
      app().dismissKeyboard();
      app().tap(*tube->btnCheck);
    }
    app().tap(*picker->btnSubmit);
  };

  // Bottom row: Harold, left arm, two kinds of tube, a photo.
  app().tap(*cell(2)->btnPatient);
  chooseOnWheel(app(), "Harold Brennan");
  app().tap(*cell(2)->btnDrawLocality);
  chooseOnWheel(app(), "LAM");
  chooseTubes(2, {{0, "2"}, {2, "1"}});
  pickPhoto(2, 48, 32);
  // Middle row: Rosa, right hand, one tube, no photo.
  app().tap(*cell(1)->btnPatient);
  chooseOnWheel(app(), "Rosa Delgado");
  app().tap(*cell(1)->btnDrawLocality);
  chooseOnWheel(app(), "RH");
  chooseTubes(1, {{1, "3"}});
  // Top row: a patient added on the spot, with a photo.
  app().tap(*cell(0)->btnPlus);
  auto form = std::dynamic_pointer_cast<AddPatientPOPUpVC>(screen.children().back());
  ASSERT_TRUE(form);
  app().type(*form->txtfieldFirstName, "Nadia");
  app().type(*form->txtFieldLastName, "Farrow");
  useWheel(*form->txtFieldDOB, [] {});
  app().tap(*form->btnGender);
  chooseOnWheel(app(), "Female");
  app().tap(*form->btnSumbit);
  // The new patient's id appears only once the server has answered the form, so it is waited for
  // before being read.
  ASSERT_TRUE(waitFor([&] { return !textOf(screen.ten_patient_Array[0]->patientId).empty(); }, "the new patient"));
  const std::string newId = *screen.ten_patient_Array[0]->patientId;
  app().tap(*cell(0)->btnDrawLocality);
  chooseOnWheel(app(), "LH");
  pickPhoto(0, 40, 30);

  app().tap(*screen.btnUpdate);
  ASSERT_TRUE(waitFor([&] { return app().alert() != nullptr; }, "the answer to the collection"));
  EXPECT_EQ(app().alertSeen()->message, "Collection saved successfully");

  // The server read the photos first, in row order, then the nine fields.
  auto upload = waitForLogged("collectnewpatientsdata");
  EXPECT_EQ(upload.replyStatus(), "OK");
  // Rows 0 and 2 had photos and row 1 had none, so there are two files. Each file is named after
  // its patient's id and row, as _img0 and _img2.
  ASSERT_EQ(upload.files().size(), 2u);
  EXPECT_EQ(upload.files()[0].value("filename", ""), newId + "_img0.jpg");
  EXPECT_EQ(upload.files()[1].value("filename", ""), harold.value("patient_id", "?") + "_img2.jpg");
  EXPECT_EQ(upload.files()[1].value("content_type", ""), "image/jpg");
  EXPECT_EQ(upload.fieldNames(),
            (std::vector<std::string>{"client_id", "orderids", "patient_ids", "draw_locality", "tube_drawn", "latitude",
                                      "longitude", "tech_id", "draw_date"}));
  const std::string haroldId = harold.value("patient_id", "?");
  const std::string rosaId = rosa.value("patient_id", "?");
  // The ids run from the top row down: the new patient, then Rosa, then Harold.
  EXPECT_EQ(upload.field("patient_ids"), newId + "," + rosaId + "," + haroldId);
  EXPECT_EQ(upload.field("draw_locality"), newId + "_LH," + rosaId + "_RH," + haroldId + "_LAM");
  // Rows are joined by commas, and the new patient's row had no tubes, so the field begins with an
  // empty entry. Harold's two ticks are joined by "@". Here, entry 0 with count 2 appears as _1_2,
  // and entry 2 with count 1 appears as _3_1.
  EXPECT_EQ(upload.field("tube_drawn"), "," + rosaId + "_2_3," + haroldId + "_1_2@" + haroldId + "_3_1");
  EXPECT_EQ(upload.field("tech_id"), technicians.front().id);
  EXPECT_TRUE(
      std::regex_match(upload.field("draw_date").value_or(""), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));

  // OK leaves for the client screen, which lists Harold's and Rosa's orders collected.
  app().tapAlertAction("OK");
  ASSERT_TRUE(waitFor([&] { return app().topIs<ClientVC>(); }, "the client screen"));
  auto statusOf = [&](const std::string& name) {
    for (const json& row : client.ClientAllDataArray) {
      if (row.value("patient_name", "") == name) return row.value("status", "");
    }
    return std::string("(not listed)");
  };
  // The list reloads after OK, so both statuses are polled. On a timeout the message shows both
  // statuses and the logged upload.
  EXPECT_TRUE(waitFor([&] { return statusOf("Harold Brennan") == "5" && statusOf("Rosa Delgado") == "5"; },
                      "the list with the collected orders"))
      << statusOf("Harold Brennan") << " " << statusOf("Rosa Delgado") << " " << upload.line.dump();
  // Margaret Ellison is not part of this collection, so her row must keep status "4".
  EXPECT_EQ(statusOf("Margaret Ellison"), "4");
  // The new patient is the visit's from now on.
  json data = askServer("getpatientsdata", {{"client_id", clientId}});
  EXPECT_NE(data.dump().find("Nadia Farrow"), std::string::npos) << data.dump();
}
