#pragma once

// The client visit over the real network, as a technician reaches it: signed in, at a known
// position, a stop opened from the dashboard, and a patient row's strip actions.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/AppDelegate.h"
#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "dashboard/HomeVC.h"
#include "e2e/EndToEnd.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Toolbar.h"

namespace e2e {

// Riverside Manor of the demo day: arrived, with patients of both order types.
constexpr const char* kStopName = "Riverside Manor Nursing Center";

// A collection screen's wheel alert: turn it to the entry titled `title`, then Done.
inline void chooseOnWheel(AppHarness& app, const std::string& title) {
  auto alert = app.alert();
  ASSERT_TRUE(alert && alert->contentViewController()) << "no choice wheel";
  auto wheel = std::dynamic_pointer_cast<kit::PickerView>(alert->contentViewController()->view()->subviews().front());
  ASSERT_TRUE(wheel);
  int row = -1;
  for (int i = 0; i < wheel->numberOfRowsInComponent(0); ++i) {
    if (wheel->titleForRow(i, 0) == title) row = i;
  }
  ASSERT_GE(row, 0) << "the wheel offers no \"" << title << "\"";
  app.turnPicker(*wheel, row);
  app.tapAlertAction("Done");
}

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
      auto item =
          std::dynamic_pointer_cast<ClientStatusCell>(strip.cellForItemAtIndexPath(kit::IndexPath::forItem(i, 0)));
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

}  // namespace e2e
