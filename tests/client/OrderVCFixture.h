#pragma once

// What the order-list and order-detail tests share: the server's order rows and replies, and
// the application signed in as technician "7" with a stand-in dashboard at the root, onto
// which the tests push the order list the way the client screen does.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/OrderDetailVC.h"
#include "client/OrderVC.h"
#include "client/orderCell.h"
#include "kit/accessory/AccessoryManager.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/TableView.h"
#include "messaging/MessageVC.h"
#include "support/AppHarness.h"
#include "support/JsonWith.h"

namespace ordertest {

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::ToastSeen;

using testsupport::with;

// One order of a patient as the server lists it.
inline nlohmann::json order(int64_t id, const std::string& code, nlohmann::json extra = {}) {
  return with({{"order_id", id},
               {"order_code", code},
               {"statusname", "Arrived"},
               {"patient_name", "Ana Lima"},
               {"service_date", "2026-01-01"},
               {"labtestcode", "CBC BMP"},
               {"room", ""},
               {"drawtimepicture", 0},
               {"drawtime", "09:30"},
               {"warningstatus", 0},
               {"patient_phone", "555-0142"}},
              extra);
}

// An "OK" reply of "patientsorderrecords".
inline nlohmann::json orders(nlohmann::json rows, const std::string& patientName = "Ana Lima") {
  return {{"status", "OK"}, {"message", "Orders found"}, {"patient_name", patientName}, {"Order_Details", rows}};
}

// An "OK" reply of "order_records_details" for order 55; `extra` overrides top-level keys.
inline nlohmann::json details(const std::string& status, nlohmann::json extra = {}) {
  nlohmann::json reply = {{"status", "OK"},
                          {"message", "Order found"},
                          {"Order_Details",
                           {{"status", status},
                            {"Order_id", 55},
                            {"Order_code", "ORD-55"},
                            {"Client_name", "Sunrise Care"},
                            {"Address", "12 Main Street"},
                            {"Service_Date", "2026-01-01"}}},
                          {"Patient_details",
                           {{"Patient_name", "Ana Lima"},
                            {"patient_name", "ana lima"},
                            {"Patient_dob", "1950-02-03"},
                            {"Patient_Gender", "F"},
                            {"SSN", "123-45-6789"},
                            {"Patient_room", ""}}},
                          {"Lab_test", {{{"labtest_name", "CBC"}}, {{"labtest_name", "BMP"}}}},
                          {"Other_Information",
                           {{"Urgency", "Routine"},
                            {"Service_name", "Blood draw"},
                            {"Fasting", "Yes"},
                            {"Notes", "Left arm"},
                            {"Laboratory", "Central Lab"},
                            {"Warning", "Fragile veins"},
                            {"drawtime", "09:30"},
                            {"drawtimepicture", 0}}},
                          {"Progress_Notes",
                           {{"Assigned_Notes", {{"date", "2026-01-01 08:00"}, {"message", "Assigned to Dana"}}},
                            {"Accepted_Notes", {{"date", "2026-01-01 08:05"}, {"message", "Accepted by Dana"}}}}}};
  return with(reply, extra);
}

// The dashboard's stand-in: the order screens lie above it, and the delayed "HomeVC" pushes of
// the order pop-ups make another.
class DashboardStandIn : public kit::ViewController {
 public:
  const char* className() const override { return "HomeVC"; }
};

// What a message screen was told when it opened.
struct ConversationSeen {
  std::string screenType;
  std::string orderID;
  std::string orderRef;
  friend bool operator==(const ConversationSeen&, const ConversationSeen&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const ConversationSeen& c) {
  return os << "{" << c.screenType << ", " << c.orderID << ", " << c.orderRef << "}";
}

inline std::optional<ConversationSeen> conversationOf(const std::shared_ptr<kit::ViewController>& screen) {
  if (auto message = std::dynamic_pointer_cast<MessageVC>(screen)) {
    return ConversationSeen{message->screenType, message->orderID, message->orderRef};
  }
  return std::nullopt;
}

class OrderScreens {
 public:
  OrderScreens() {
    auto& main = kit::Storyboard::named("Main");
    main.registerController<DashboardStandIn>("HomeVC");
    app.launchSignedIn("7");
  }

  // The order list as the client screen opens it; its two first requests stay unanswered.
  OrderVC& openOrders(const std::string& clientId = "31", const std::string& patientId = "501",
                      const std::string& contact = "555-0100") {
    auto screen = kit::Storyboard::named("Main").instantiate<OrderVC>("OrderVC");
    screen->selected_client = clientId;
    screen->patient_ID = patientId;
    screen->contactss = contact;
    app.navigation()->pushViewController(screen, true);
    app.settle();
    return app.top<OrderVC>();
  }

  // The order list with both first requests answered by `reply`.
  OrderVC& openOrdersWith(const nlohmann::json& reply) {
    auto& list = openOrders();
    app.nextRequest("patientsorderrecords").reply(reply);
    app.nextRequest("patientsorderrecords").reply(reply);
    app.checkLayout();
    return list;
  }

  // The order detail of row `row` of the list, opened by selecting the row; its request stays
  // unanswered.
  OrderDetailVC& selectOrder(OrderVC& list, int row) {
    app.selectRow(*list.tblOrderList, row);
    return app.top<OrderDetailVC>();
  }

  // The order list with order 55, and the detail of that order answered by `reply`.
  OrderDetailVC& openDetailWith(const nlohmann::json& reply) {
    auto& list = openOrdersWith(orders({order(55, "ORD-55")}));
    auto& detail = selectOrder(list, 0);
    app.nextRequest("order_records_details").reply(reply);
    app.checkLayout();
    return detail;
  }

  // A label printer attached as a Bluetooth accessory.
  void attachPrinter() {
    kit::Accessory printer;
    printer.name = "ZQ610";
    printer.serialNumber = "XXZQ1234";
    printer.protocolStrings = {"com.zebra.rawport"};
    kit::AccessoryManager::shared().accessoryConnected(printer);
    app.settle();
  }

  AppHarness app;
};

// The visible cell of a row of the order list.
inline orderCell& orderCellAt(OrderVC& list, int row) {
  auto cell =
      std::dynamic_pointer_cast<orderCell>(list.tblOrderList->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
  if (!cell) {
    ADD_FAILURE() << "row " << row << " has no visible cell";
    throw std::runtime_error("no cell");
  }
  return *cell;
}

// The order codes the rows on display show, top to bottom (lists short enough to be seen whole).
inline std::vector<std::string> displayedCodes(OrderVC& list) {
  std::vector<std::string> codes;
  for (int row = 0; row < list.tblOrderList->numberOfRowsInSection(0); ++row) {
    codes.push_back(orderCellAt(list, row).lblOrderName->text());
  }
  return codes;
}

}  // namespace ordertest
