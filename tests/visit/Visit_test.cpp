// A whole client visit as a technician makes it, against the recording server: a dashboard
// row opens the client screen, a patient's orders are collected with a photo, and the OK of the
// result alert returns to a dashboard that loads its list again and shows the stop's new state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/ChangeOrderPopUpVC.h"
#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "dashboard/HomeCell.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/Image.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Toolbar.h"
#include "support/AppHarness.h"
#include "support/ClientStrip.h"

namespace {

using testsupport::AppHarness;

nlohmann::json dashboardReply(const std::string& status, int collected) {
  return {{"status", "OK"},
          {"message", "Orders"},
          {"total_stops", 1},
          {"total_orders", 2},
          {"total_patients", 1},
          {"todaydate", "2026-12-14"},
          {"Client_Details",
           {{{"client_id", "31"},
             {"client_name", "Sunrise Care"},
             {"client_phone", "555-0142"},
             {"address", "12 Lake Rd"},
             {"visit_client_id", 88},
             {"order_ids", "501,502"},
             {"status", status},
             {"Total_Orders", 2},
             {"Total_collected", collected}}}}};
}

nlohmann::json patientsReply() {
  return {{"status", "OK"},
          {"message", "Patients list"},
          {"client_name", "Sunrise Care"},
          {"total_patients", 1},
          {"total_collectedpatient", 0},
          {"Order_Details",
           {{{"patient_name", "Ana Lopez"},
             {"patient_id", "P-9"},
             {"client_id", "31"},
             {"room", "12"},
             {"status", "4"},
             {"status_name", "Arrived"},
             {"order_type", 1},
             {"order_id", 501},
             {"order_code", "ORD-501"},
             {"orderlist",
              {{{"orderid", 501}, {"ordercode", "ORD-501"}, {"labtestcode", "CBC"}},
               {{"orderid", 502}, {"ordercode", "ORD-502"}, {"labtestcode", "LIP"}}}}}}}};
}

TEST(Visit, DashboardRowToClientScreenToCollectionAndBackToAReloadedDashboard) {
  AppHarness app;
  app.launchSignedIn("7");
  app.nextRequest("dashboardorders").reply(dashboardReply("4", 0));

  // The stop opens the client screen, which loads its patients.
  auto& home = app.top<HomeVC>();
  app.checkLayout();
  app.selectRow(*home.tblListOrders, 0);
  auto& client = app.top<ClientVC>();
  EXPECT_EQ(app.nextRequest("patientslist").body(), "tech_id=7&client_id=31");
  app.reply(patientsReply());
  app.checkLayout();

  // Collect: the pop-up over the client screen, a locality, notes and a photo.
  tapStripItem(app, client, 0, "Collect");
  ASSERT_FALSE(client.children().empty());
  auto popUp = std::dynamic_pointer_cast<ChangeOrderPopUpVC>(client.children().back());
  ASSERT_NE(popUp, nullptr);
  app.checkLayout();
  app.openWheel(*popUp->txtFieldLocality);
  app.tapWheelDone(*popUp->txtFieldLocality);
  app.type(*popUp->txtView, "Two tubes");
  app.tap(*popUp->btnSelectImage);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented());
  ASSERT_NE(picker, nullptr) << "the photo library opens";
  picker->pick(kit::Image::pixels(4, 2, std::vector<uint8_t>(4 * 2 * 4, 200)), nullptr);
  app.settle();
  app.tap(*popUp->btnUpdate);

  // The server receives the photo first, then the visit's values.
  auto upload = app.nextUpload("patientordercollected");
  ASSERT_FALSE(upload.parts().empty());
  EXPECT_EQ(upload.parts().front().name, "iosimage");
  EXPECT_EQ(upload.part("orderids")->data, "501,502");
  EXPECT_EQ(upload.part("statusnotes")->data, "Two tubes");
  upload.reply({{"status", "OK"}, {"message", "Orders collected"}});
  // The client screen asks for what the server now holds at once.
  app.nextRequest("patientslist").reply(patientsReply());

  // OK leaves the client screen; the dashboard appears again and loads its list anew.
  app.tapAlertAction("OK");
  ASSERT_TRUE(app.topIs<HomeVC>());
  app.nextRequest("dashboardorders").reply(dashboardReply("5", 2));
  auto row =
      std::dynamic_pointer_cast<HomeCell>(home.tblListOrders->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->lblCollectedCount->text(), "2");
}

}  // namespace
