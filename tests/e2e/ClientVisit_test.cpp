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
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rgba.insert(rgba.end(), {uint8_t(x * 4), uint8_t(y * 5), 120, 255});
  }
  return kit::Image::pixels(width, height, std::move(rgba));
}

}  // namespace

TEST_F(ClientVisitEndToEnd, CollectingAPatientsOrdersWithAPhotoUploadsThePartsAndTheServerRecordsTheCollection) {
  auto& client = openStop(kStopName);
  auto list = waitForLogged("patientslist");
  EXPECT_EQ(list.fieldNames(), (std::vector<std::string>{"tech_id", "client_id"}));
  EXPECT_EQ(list.field("tech_id"), technicians.front().id);
  const std::string clientId = list.field("client_id").value_or("?");
  EXPECT_EQ(client.lblPatientName->text(), kStopName);

  // Margaret Ellison's orders are collected as a whole (order type 1): the pop-up, not a screen.
  const std::string patient = "Margaret Ellison";
  const json before = serverRowOf(clientId, patient);
  ASSERT_EQ(before.value("order_type", 0), 1) << before.dump();
  ASSERT_EQ(before.value("status", ""), "4");
  tapAction(client, patient, "Collect");
  auto popUp = popUpOver<ChangeOrderPopUpVC>(client);
  ASSERT_TRUE(popUp);

  useWheel(*popUp->txtFieldLocality, [] {});  // Done on the untouched wheel takes its first code
  app().type(*popUp->txtView, "Drawn at bedside, left arm");
  app().tap(*popUp->btnSelectImage);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app().presented());
  ASSERT_TRUE(picker) << "the photo library did not open";
  picker->pick(photoOfRequisition(48, 32));
  app().settle();
  ASSERT_TRUE(popUp->captureImage);

  app().tap(*popUp->btnUpdate);
  ASSERT_TRUE(waitFor([&] { return app().alert() != nullptr; }, "the answer to the collection"));
  EXPECT_EQ(app().alertSeen()->message, "Orders collected successfully");

  // The upload as the server read it: the photo part, then the text parts in order.
  auto upload = waitForLogged("patientordercollected");
  EXPECT_EQ(upload.method(), "POST");
  EXPECT_EQ(upload.line.value("content_type", "").rfind("multipart/form-data; boundary=", 0), 0u)
      << upload.line.value("content_type", "");
  EXPECT_EQ(upload.replyStatus(), "OK");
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
  EXPECT_TRUE(std::regex_match(upload.field("drawdate").value_or(""),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
      << upload.field("drawdate").value_or("(none)");
  EXPECT_EQ(upload.field("orderids"), std::to_string(before["orderlist"][0].value("orderid", 0)));
  EXPECT_EQ(upload.field("latitude"), app().delegate().Lat);
  EXPECT_EQ(upload.field("longitude"), app().delegate().Long);
  ASSERT_EQ(upload.files().size(), 1u);
  const json file = upload.files().front();
  EXPECT_EQ(file.value("name", ""), "iosimage");
  EXPECT_EQ(file.value("filename", ""), "patientName.jpg");
  EXPECT_EQ(file.value("content_type", ""), "image/jpg");
  EXPECT_GT(file.value("size", 0), 0);

  // The server holds the orders collected and the photo as the technician took it.
  EXPECT_EQ(serverRowOf(clientId, patient).value("status", ""), "5");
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
  EXPECT_EQ(app().stackNames(), (std::vector<std::string>{"LoginVC", "HomeVC"}));
  waitForLogged("dashboardorders", dashboardsBefore + 1);
}

TEST_F(ClientVisitEndToEnd, RejectingAPatientsOrdersWithAReasonReloadsTheListWithTheRejectedStatus) {
  auto& client = openStop(kStopName);
  const std::string clientId = waitForLogged("patientslist").field("client_id").value_or("?");

  // Harold Brennan has two open orders; both are rejected at once.
  const std::string patient = "Harold Brennan";
  const json before = serverRowOf(clientId, patient);
  ASSERT_EQ(before.value("status", ""), "4") << before.dump();
  ASSERT_EQ(before["orderlist"].size(), 2u);
  tapAction(client, patient, "Reject");
  auto popUp = popUpOver<RejectOrderPopUp>(client);
  ASSERT_TRUE(popUp);

  // The reasons come from the server; the technician takes the second one.
  ASSERT_TRUE(waitFor([&] { return popUp->reasonArray.size() >= 2; }, "the reject reasons"));
  const json reason = popUp->reasonArray[1];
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
  EXPECT_EQ(rejected.field("reason"), std::to_string(reason.value("id", -1)));
  EXPECT_EQ(rejected.field("status"), "1");
  EXPECT_EQ(rejected.field("statusnotes"), "Family asked to wait until Monday");
  EXPECT_EQ(rejected.field("latitude"), app().delegate().Lat);
  EXPECT_EQ(rejected.field("longitude"), app().delegate().Long);
  EXPECT_EQ(rejected.replyStatus(), "OK");

  // The pop-up closes and the client screen asks for its list again, now with the new status.
  waitForLogged("patientslist", listsBefore + 1);
  ASSERT_TRUE(waitFor(
      [&] {
        auto it = std::find_if(client.ClientAllDataArray.begin(), client.ClientAllDataArray.end(),
                               [&](const json& row) { return row.value("patient_name", "") == patient; });
        return it != client.ClientAllDataArray.end() && it->value("status", "") == "1";
      },
      "the reloaded list with the rejection"));
  EXPECT_TRUE(std::any_of(app().toasts().begin(), app().toasts().end(),
                          [](const auto& toast) { return toast.message == "Orders rejected"; }));
  EXPECT_TRUE(waitFor([&] { return popUp->view()->superview() == nullptr; }, "the rejection pop-up to close"));
  EXPECT_TRUE(app().topIs<ClientVC>());
  auto cell = cellOf(client, rowOf(client, patient));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->lblStatuss->text(), serverRowOf(clientId, patient).value("status_name", "?"));
  EXPECT_EQ(cell->lblStatuss->text(), "Rejected");

  // The server rejected both orders, with the reason the technician chose.
  const json entry = journalEntry("patient orders rejected");
  ASSERT_FALSE(entry.is_null()) << serverJournal().dump();
  EXPECT_EQ(entry.value("reason", ""), reason.value("reason", "?"));
  json orderIds = json::array();
  for (const json& order : before["orderlist"]) orderIds.push_back(order["orderid"]);
  EXPECT_EQ(entry["orders"], orderIds);
}
