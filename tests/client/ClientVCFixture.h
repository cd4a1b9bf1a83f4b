#pragma once

// The client screen on a navigation stack, signed in as technician "7", with the patient rows
// and replies the tests build on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "kit/accessory/AccessoryManager.h"
#include "kit/foundation/Date.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"

namespace clienttest {

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::ToastSeen;

// A patient row as the server sends it, with `changes` laid over it (a null value removes the key).
inline nlohmann::json patientRow(const nlohmann::json& changes = nlohmann::json::object()) {
  nlohmann::json row = {
      {"patient_name", "Ana Lopez"},
      {"room", "12"},
      {"total_orders", "2"},
      {"patient_dob", "1980-04-02"},
      {"labtest", {{{"labtestname", "CBC"}}, {{"labtestname", "Lipid"}}}},
      {"Urgency", "STAT"},
      {"status", "4"},
      {"status_name", "Arrived"},
      {"drawtimepicture", 0},
      {"drawtime", "09:30"},
      {"warningstatus", 0},
      {"order_type", 2},
      {"orderlist",
       {{{"orderid", 501}, {"ordercode", "ORD-501"}, {"labtestcode", "CBC"}},
        {{"orderid", 502}, {"ordercode", "ORD-502"}, {"labtestcode", "LIP"}}}},
      {"patient_id", "P-9"},
      {"order_id", 501},
      {"order_code", "ORD-501"},
      {"client_id", "31"},
  };
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      row.erase(key);
    } else {
      row[key] = value;
    }
  }
  return row;
}

inline nlohmann::json patientsReply(const std::vector<nlohmann::json>& rows, nlohmann::json total = 3,
                                    nlohmann::json collected = 1) {
  return {{"status", "OK"},        {"message", "Patients list"}, {"client_name", "Sunrise Care"},
          {"Order_Details", rows}, {"total_patients", total},    {"total_collectedpatient", collected}};
}

// What the pop-ups laid over the client screen and the order detail are given: two orders of one
// patient, and the server's reasons for a rejection.
inline const nlohmann::json kTwoOrders = {{{"orderid", 501}, {"ordercode", "ORD-501"}, {"labtestcode", "CBC"}},
                                          {{"orderid", 502}, {"ordercode", "ORD-502"}, {"labtestcode", "LIP"}}};
inline const nlohmann::json kRejectReasons = {
    {"status", "OK"},
    {"reasonlist", {{{"id", 4}, {"reason", "Patient refused"}}, {{"id", 5}, {"reason", "Patient absent"}}}}};

// The order collection pop-up's clock: 2026-01-01 09:41:07 UTC, when it opens, and two moments
// before it.
constexpr double kPopUpOpening = 1'767'225'600.0 + 9 * 3600 + 41 * 60 + 7;
inline const kit::Date kChristmasEve8am(1'767'225'600.0 - 8 * 86400 + 8 * 3600);  // 2025-12-24 08:00:00
inline const kit::Date kNewYear0715(1'767'225'600.0 + 7 * 3600 + 15 * 60 + 30);   // 2026-01-01 07:15:30

class ClientVCTest : public ::testing::Test {
 protected:
  // The screen pushed over a plain screen, as an opener pushes it, with the opener's values.
  ClientVC& open(const std::string& clientId = "31") {
    app.defaults().setString(SessionKey::loggedin, SessionKey::loggedInYes);
    app.defaults().setString(SessionKey::techUserId, "7");
    opener = kit::ViewController::make();
    app.window().setRootViewController(kit::NavigationController::withRootViewController(opener));
    app.window().makeKeyAndVisible();
    client = kit::Storyboard::named("Main").instantiate<ClientVC>("ClientVC");
    EXPECT_NE(client, nullptr) << "\"ClientVC\" is registered";
    client->selected_patient = clientId;
    client->contactsPerson = "555-0142";
    client->vistorIDs = 88;
    client->orderiDss = "501,502,610";
    client->latt_client_Value = "45.0";
    client->long_client_Value = "-93.25";
    app.navigation()->pushViewController(client, true);
    app.settle();
    return *client;
  }

  // Opens the screen and answers its first list request with `rows`.
  ClientVC& openWith(const std::vector<nlohmann::json>& rows) {
    open();
    app.nextRequest("patientslist").reply(patientsReply(rows));
    app.checkLayout();
    return *client;
  }

  std::shared_ptr<ClientCell> cellAt(int row) {
    return std::dynamic_pointer_cast<ClientCell>(
        client->tblClientList->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
  }

  kit::CollectionView& stripOf(int row) {
    auto cell = cellAt(row);
    if (!cell) throw std::runtime_error("row " + std::to_string(row) + " is not on screen");
    return *cell->clientStatusList;
  }

  std::vector<std::string> patientNames() const {
    std::vector<std::string> names;
    for (const auto& row : client->ClientDataArray) names.push_back(row.value("patient_name", std::string("?")));
    return names;
  }

  std::shared_ptr<kit::Accessory> attachPrinter() {
    kit::Accessory printer;
    printer.name = "ZQ610";
    printer.serialNumber = "XXZQ1234";
    printer.protocolStrings = {"com.zebra.rawport"};
    return kit::AccessoryManager::shared().accessoryConnected(printer);
  }

  AppHarness app;
  std::shared_ptr<kit::ViewController> opener;
  std::shared_ptr<ClientVC> client;
};

}  // namespace clienttest
