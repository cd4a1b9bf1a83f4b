#pragma once

// What the dashboard tests share: building the server's dashboard rows and replies, and
// launching the application signed in, down to a dashboard whose first list has arrived.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dashboard/HomeCell.h"
#include "dashboard/HomeVC.h"
#include "kit/ui/TableView.h"
#include "session/LoginVC.h"
#include "support/AppHarness.h"

namespace dashboardtest {

using testsupport::AppHarness;

// One client stop as the server sends it; tests override the keys they care about.
inline nlohmann::json stop(const std::string& clientId, const std::string& status, nlohmann::json extra = {}) {
  nlohmann::json row = {{"client_id", clientId},
                        {"client_name", "Client " + clientId},
                        {"client_phone", "555-01" + clientId},
                        {"distance", "2.4 mi"},
                        {"address", clientId + " Main Street, Springfield"},
                        {"status", status},
                        {"statusname", "Status " + status},
                        {"Total_collected", 0},
                        {"Total_Orders", 3},
                        {"servicehub_name", ""},
                        {"clienttransfer", 0},
                        {"drawtimepicture", 0},
                        {"client_type_status", 0},
                        {"warningstatus", 0},
                        {"visit_client_id", 900},
                        {"order_ids", "11,12,13"}};
  if (extra.is_object()) {
    for (auto& [key, value] : extra.items()) {
      if (value.is_null()) {
        row.erase(key);
      } else {
        row[key] = value;
      }
    }
  }
  return row;
}

// An "OK" dashboard reply with these rows and the shift-tracking value.
inline nlohmann::json dashboard(nlohmann::json rows, const std::string& shift = "0") {
  return {{"status", "OK"},
          {"message", "Dashboard orders found"},
          {"total_stops", rows.size()},
          {"total_orders", 12},
          {"total_patients", 5},
          {"todaydate", "Thursday, January 1, 2026"},
          {"tech_background_location_status", shift},
          {"Client_Details", std::move(rows)}};
}

// Launches signed in as technician "7"; the dashboard is the root of the navigation. Its first
// list request is answered with `reply` (unless it is null).
inline HomeVC& launchDashboard(AppHarness& app, const nlohmann::json& reply = dashboard(nlohmann::json::array())) {
  app.launchSignedIn("7", "Dana Reyes", "555-0100");
  auto& home = app.top<HomeVC>();
  if (!reply.is_null()) app.nextRequest("dashboardorders").reply(reply);
  return home;
}

// Signs in on the login screen as technician "7", Dana Reyes, whose picture is at `picture`,
// and waits the second until login pushes the dashboard.
inline HomeVC& signInWithPicture(AppHarness& app, const std::string& picture) {
  auto& login = app.top<LoginVC>();
  app.type(*login.txtFieldEmail, "dana@lab.example");
  app.type(*login.txtFieldPwsd, "secret");
  app.tap(*login.btnLogin);
  app.nextRequest("checklogin")
      .reply({{"status", "OK"},
              {"message", "Welcome"},
              {"tech_details",
               {{"id", "7"},
                {"tech_first_name", "Dana"},
                {"tech_last_name", "Reyes"},
                {"tech_phone", "555-0100"},
                {"tech_image", picture}}}});
  app.advance(1.0);
  return app.top<HomeVC>();
}

// The visible cell of a row.
inline HomeCell& cellAt(HomeVC& home, int row) {
  auto cell =
      std::dynamic_pointer_cast<HomeCell>(home.tblListOrders->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
  if (!cell) {
    ADD_FAILURE() << "row " << row << " has no visible cell";
    throw std::runtime_error("no cell");
  }
  return *cell;
}

// The titles of a swipe configuration; empty for none.
inline std::vector<std::string> titlesOf(const std::shared_ptr<kit::SwipeActionsConfiguration>& actions) {
  std::vector<std::string> titles;
  if (!actions) return titles;
  for (const auto& action : actions->actions()) titles.push_back(action->title());
  return titles;
}

}  // namespace dashboardtest
