// A missed draw over the real network: from a patient row's header button the technician
// reports that the draw was missed and hands the order to another technician, on whose day the
// order then is.

#include <gtest/gtest.h>

#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "collection/NewCollectedViewVC.h"
#include "e2e/ClientVisit.h"
#include "kit/ui/CollectionView.h"

using namespace e2e;

TEST_F(ClientVisitEndToEnd, AMissedDrawHandedToAnotherTechnicianMovesTheOrderToTheirDay) {
  // A second technician must exist to receive the handed-over order.
  ASSERT_GE(technicians.size(), 2u);
  const DemoTechnician& other = technicians[1];
  auto& client = openStop(kStopName);
  // The client id comes from the patientslist request the application logged when the stop opened;
  // "?" stands in the field when it is absent.
  const std::string clientId = waitForLogged("patientslist").field("client_id").value_or("?");
  const json margaret = serverRowOf(clientId, "Margaret Ellison");
  // The order id is turned into text so that it can be compared with the screen's label and with
  // the report's orderids field; a row without one gives "0".
  const std::string orderId = std::to_string(margaret.value("order_id", 0));
  // hasStop asks the server for a technician's day and is true only if some Client_Details row
  // carries this stop's client id; a reply without that array gives false.
  auto hasStop = [&](const std::string& techId) {
    json day = askServer("dashboardorders", {{"tech_id", techId}});
    for (const json& row : day.value("Client_Details", json::array())) {
      if (row.value("client_id", "") == clientId) return true;
    }
    return false;
  };
  ASSERT_FALSE(hasStop(other.id)) << "the stop starts on the demo technician's day only";

  // The status strip's section 0 header carries the button that opens the missed-draw screen, and
  // it must be showing before it can be tapped.
  auto strip = cellOf(client, rowOf(client, "Margaret Ellison"))->clientStatusList;
  auto header = std::dynamic_pointer_cast<CustomStripEndView>(
      strip->supplementaryView(kit::CollectionView::elementKindSectionHeader, 0));
  ASSERT_TRUE(header && !header->btnAction->isHidden());
  app().tap(*header->btnAction);
  ASSERT_TRUE(waitFor([&] { return app().topIs<NewCollectedViewVC>(); }, "the missed-draw screen"));
  auto& screen = app().top<NewCollectedViewVC>();
  EXPECT_EQ(screen.lblChangeOrderStatusNo->text(), "Change the order status for #" + orderId);
  // The patient wheel and the technician wheel need at least three patients and the technicians'
  // data source before either can be used.
  ASSERT_TRUE(waitFor([&] { return screen.patientList_Array.size() >= 3 && screen.dataSource.has_value(); },
                      "the visit's patients and the technicians"));

  // Row 0 is the row that both choices below are made on.
  auto cell = screen.viewCellOfRow(0);
  ASSERT_TRUE(cell);
  app().tap(*cell->btnPatient);
  chooseOnWheel(app(), "Margaret Ellison");
  app().tap(*cell->btnSelectTechnician.lock());
  chooseOnWheel(app(), other.firstName + " " + other.lastName);
  app().tap(*screen.btnUpdate);
  ASSERT_TRUE(waitFor([&] { return app().alert() != nullptr; }, "the answer to the report"));
  EXPECT_EQ(app().alertSeen()->title, "Alert");

  // The report must name this order, Margaret's patient id, the chosen technician and the
  // missed-draw locality.
  auto report = waitForLogged("misseddraworders");
  EXPECT_EQ(report.replyStatus(), "OK");
  EXPECT_EQ(report.field("orderids"), orderId);
  EXPECT_EQ(report.field("patient_ids"), margaret.value("patient_id", "?"));
  EXPECT_EQ(report.field("newtechnicianid"), other.id);
  EXPECT_EQ(report.field("draw_locality"), "missed draw");

  // The report is read from the log before the alert is dismissed, and dismissing it returns the
  // application to the client screen.
  app().tapAlertAction("Ok");
  ASSERT_TRUE(waitFor([&] { return app().topIs<ClientVC>(); }, "the client screen"));
  EXPECT_TRUE(hasStop(other.id)) << "the order's client is on the other technician's day";
  json detail = askServer("order_records_details", {{"tech_id", other.id}, {"order_id", orderId}});
  EXPECT_EQ(detail.value("status", ""), "OK") << detail.dump();
}
