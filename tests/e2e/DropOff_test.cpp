// A drop-off over the real network: from a collected stop of the dashboard the technician
// delivers its specimens to a laboratory, the server marks the orders delivered, and the
// dashboard, reloaded, shows it.

#include <gtest/gtest.h>

#include "collection/DropOffVC.h"
#include "dashboard/HomeCell.h"
#include "dashboard/HomeVC.h"
#include "e2e/EndToEnd.h"
#include "kit/ui/AlertController.h"

using namespace e2e;

namespace {

// Linden Park of the demo day: collected, its one order not yet delivered.
constexpr const char* kDropOffStop = "Linden Park Community Clinic";

// Adds nothing to EndToEnd; each test still gets its own fresh server and application.
class DropOffEndToEnd : public EndToEnd {};

// Returns the status of the first row whose client name matches, or "" when that row has no
// status; the placeholder for a missing stop can never equal "Delivered".
std::string statusOf(const HomeVC& home, const std::string& name) {
  for (size_t i = 0; i < home.dataArray.size(); ++i) {
    if (home.dataArray[i]["client_name"].text() == name) return home.dataArray[i]["statusname"].text().value_or("");
  }
  return "(no such stop)";
}

TEST_F(DropOffEndToEnd, ADropOffFromTheDashboardMarksTheStopsOrdersDeliveredAndTheDashboardShowsIt) {
  auto technicians = demoTechnicians();
  ASSERT_FALSE(technicians.empty());
  auto& home = signInToDashboard(technicians.front());
  // Holds the index of the last matching row; it stays -1 when no row matches, so the ASSERT_GE
  // below fails.
  int row = -1;
  for (size_t i = 0; i < home.dataArray.size(); ++i) {
    if (home.dataArray[i]["client_name"].text() == kDropOffStop) row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0);
  EXPECT_NE(statusOf(home, kDropOffStop), "Delivered");
  // The reload is detected as one more logged list request than this count, so the list loaded at
  // sign-in is not mistaken for it.
  const size_t listsBefore = serverLog("dashboardorders").size();

  // The row is scrolled to first so that its cell is on screen when it is asked for.
  home.tblListOrders->scrollToRowAtIndexPath(kit::IndexPath::forRow(row, 0), kit::TableViewScrollPosition::middle,
                                             false);
  auto cell =
      std::dynamic_pointer_cast<HomeCell>(home.tblListOrders->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
  ASSERT_NE(cell, nullptr);
  app().tap(*cell->btnDropOFF);
  // The drop-off pop-up is added as the dashboard's newest child.
  auto popup = std::dynamic_pointer_cast<DropOffVC>(home.children().back());
  ASSERT_NE(popup, nullptr);
  // The laboratory list arrives over the network; tapping the selector before it comes would offer
  // nothing to pick.
  ASSERT_TRUE(waitFor([&] { return !popup->laboratory_DataArray.empty(); }, "the laboratories"));
  app().tap(*popup->btnSelectLaboratory);
  app().tapAlertAction("Done");
  app().type(*popup->txtFieldSignInNumber, "S-42");
  app().tap(*popup->viewChangeOrderStatus);

  auto delivered = waitForLogged("delivertolab");
  EXPECT_EQ(delivered.replyStatus(), "OK");
  EXPECT_EQ(delivered.field("client_id"), "2009");
  EXPECT_EQ(delivered.field("visit_client_id"), "7009");
  ASSERT_TRUE(waitFor([&] { return serverLog("dashboardorders").size() > listsBefore; }, "the dashboard's reload"));
  // The status only changes once the reloaded list arrives, so this wait comes after the reload is
  // seen.
  EXPECT_TRUE(waitFor([&] { return statusOf(home, kDropOffStop) == "Delivered"; }, "the stop shown delivered"));
  EXPECT_TRUE(waitFor([&] { return home.children().empty(); }, "the pop-up gone"));
}

}  // namespace
