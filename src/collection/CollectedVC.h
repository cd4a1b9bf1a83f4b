#pragma once

// The collected-clients screen, a side-menu screen: the clients whose orders the technician has
// collected ("Allcollectedorder", loaded once when the screen loads), each with its distance,
// status and counts. A row opens the client screen for that client; its call button dials the
// client. While it has been opened the side menu's "Home" pushes a new dashboard and
// "Collected Clients" only closes the menu.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "net/ServerReply.h"
#include "ui/SideMenuViewController.h"

class CollectedVC : public SideMenuViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
 public:
  const char* className() const override { return "CollectedVC"; }

  // ---- Outlets
  std::shared_ptr<kit::Label> lblNodataCollected;
  std::shared_ptr<kit::TableView> tblCollected;

  // ---- State
  nlohmann::json dataArray = nlohmann::json::array();  // rows of the last "OK" reply, as received
  int64_t selectedcollectedContact = -1;
  std::string phoneNumberss;
  kit::Application& application = kit::Application::shared();

  void loadView() override;
  void viewDidLoad() override;

  void requestCollectedOrders();
  void applyCollectedOrders(const ServerReply& reply);

  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;

  void ContactButtonActionWithSender(kit::Control& sender);
  void openCollectedClient(int row);
  void btnMenuAction() override;
};
