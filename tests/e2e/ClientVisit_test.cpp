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
#include "e2e/EndToEnd.h"
#include "kit/media/ImagePickerController.h"
#include "kit/net/JPEG.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Toolbar.h"

using namespace e2e;

namespace {

// Riverside Manor of the demo day: arrived, with patients of both order types.
constexpr const char* kStopName = "Riverside Manor Nursing Center";

class ClientVisitEndToEnd : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    if (HasFatalFailure()) return;
    technicians = demoTechnicians();
    ASSERT_FALSE(technicians.empty());
  }

  // Signed in as the demo technician, at a known position, with the stop's patients on screen.
  ClientVC& openStop(const std::string& name) {
    // The technician allowed positions; once signed in, the device reports where they are.
    app().location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
    auto& home = signInToDashboard(technicians.front());
    app().location().deliver({{39.9612, -83.0198}});
    waitFor([&] { return !app().delegate().Lat.empty(); }, "the technician's position");

    int row = -1;
    for (size_t i = 0; i < home.dataArray.size(); ++i) {
      if (home.dataArray[i]["client_name"].text() == name) row = static_cast<int>(i);
    }
    if (row < 0) {
      ADD_FAILURE() << "the dashboard shows no stop \"" << name << "\"";
      throw std::runtime_error("no stop");
    }
    home.tblListOrders->scrollToRowAtIndexPath(kit::IndexPath::forRow(row, 0), kit::TableViewScrollPosition::middle,
                                               false);
    app().selectRow(*home.tblListOrders, row);
    if (!waitFor([&] { return app().topIs<ClientVC>(); }, "the client screen")) throw std::runtime_error("no client");
    auto& client = app().top<ClientVC>();
    if (!waitFor([&] { return !client.ClientAllDataArray.empty(); }, "the stop's patients")) {
      throw std::runtime_error("no patients");
    }
    return client;
  }

  static int rowOf(const ClientVC& client, const std::string& patientName) {
    for (size_t i = 0; i < client.ClientDataArray.size(); ++i) {
      if (client.ClientDataArray[i].value("patient_name", "") == patientName) return static_cast<int>(i);
    }
    ADD_FAILURE() << "the client screen lists no patient \"" << patientName << "\"";
    throw std::runtime_error("no patient");
  }

  static std::shared_ptr<ClientCell> cellOf(ClientVC& client, int row) {
    auto path = kit::IndexPath::forRow(row, 0);
    client.tblClientList->scrollToRowAtIndexPath(path, kit::TableViewScrollPosition::middle, false);
    return std::dynamic_pointer_cast<ClientCell>(client.tblClientList->cellForRowAtIndexPath(path));
  }

  // Taps the action titled `title` in the strip of the patient's row.
  void tapAction(ClientVC& client, const std::string& patientName, const std::string& title) {
    auto cell = cellOf(client, rowOf(client, patientName));
    ASSERT_NE(cell, nullptr);
    auto& strip = *cell->clientStatusList;
    std::vector<std::string> titles;
    for (int i = 0; i < strip.numberOfItemsInSection(0); ++i) {
      auto item = std::dynamic_pointer_cast<ClientStatusCell>(strip.cellForItemAtIndexPath(kit::IndexPath::forItem(i, 0)));
      titles.push_back(item ? item->lbTitle->text() : "");
    }
    auto found = std::find(titles.begin(), titles.end(), title);
    ASSERT_NE(found, titles.end()) << patientName << "'s row offers no \"" << title << "\"";
    app().tapItem(strip, static_cast<int>(found - titles.begin()));
  }

  // The pop-up the client screen laid over itself last, as a `T`.
  template <typename T>
  std::shared_ptr<T> popUpOver(ClientVC& client) {
    auto popUp = client.children().empty() ? nullptr : std::dynamic_pointer_cast<T>(client.children().back());
    if (!popUp) ADD_FAILURE() << "the client screen shows no " << typeid(T).name();
    return popUp;
  }

  // Opens a field's wheel, turns it, and taps the toolbar's Done.
  void useWheel(kit::TextField& field, const std::function<void()>& turn) {
    app().openWheel(field);
    turn();
    app().tapWheelDone(field);
  }

  // The server's row of a patient at the stop, asked beside the application.
  json serverRowOf(const std::string& clientId, const std::string& patientName) {
    json list = askServer("patientslist", {{"tech_id", technicians.front().id}, {"client_id", clientId}});
    for (const json& row : list.value("Order_Details", json::array())) {
      if (row.value("patient_name", "") == patientName) return row;
    }
    return json::object();
  }

  // The journal's entry of the kind `what`, or null.
  json journalEntry(const std::string& what) {
    for (const json& entry : serverJournal()) {
      if (entry.value("what", "") == what) return entry;
    }
    return json();
  }

  std::vector<DemoTechnician> technicians;
};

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
