#pragma once

// The orders of one patient at the client visit: one orderCell per order, with a search bar
// that filters on the device and pull to refresh. The client screen opens it for a patient row
// (setting `selected_client`, `patient_ID` and `contactss` first); selecting a row opens the
// order's detail, and each row's buttons open the order's conversation or call the patient.
//
// The list comes from "patientsorderrecords" and is loaded again whenever the screen is about
// to be shown (so the first display asks twice: once on loading, once on appearing), and on
// pull to refresh. Only a successful reply replaces the rows. The screen adds no observers.
//
// Requests hold the screen strongly (a pending request keeps it alive until handled); views
// hold it weakly.

#include <memory>
#include <string>

#include "client/OrderVC+Rows.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/ViewController.h"
#include "net/ServerReply.h"
#include "printing/PrintManager.h"

class orderCell;

class OrderVC : public kit::ViewController,
                public kit::TableViewDataSource,
                public kit::TableViewDelegate,
                public kit::SearchBarDelegate,
                public EAAccessoryManagerConnectionStatusDelegate {
 public:
  const char* className() const override { return "OrderVC"; }

  // ---- Outlets (built by loadView)
  std::shared_ptr<kit::SearchBar> searchBaar;
  std::shared_ptr<kit::Label> lblNoDataFound;
  std::shared_ptr<kit::Label> lblTitleName;
  std::shared_ptr<kit::TableView> tblOrderList;
  std::shared_ptr<kit::Button> btnBack;
  std::shared_ptr<kit::Button> btnSearch;

  // ---- State
  int selectedClicked = -1;  // row of the button tapped last
  OrderRows dataArray;       // rows of the last successful reply
  OrderRows filterArray;     // rows on display: all of dataArray, or the search result
  std::string selected_client;
  std::string patient_ID;
  std::string contactss;  // the client's phone; the phone button puts the patient's phone here
  std::shared_ptr<kit::RefreshControl> refreshControl = std::make_shared<kit::RefreshControl>();
  kit::Application& application = kit::Application::shared();
  std::shared_ptr<PrintManager> printManager = PrintManager::shared();
  bool isConnected = false;

  // ---- Screen
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- The list
  // Asks for the list when a client and a technician id are known; returns whether it did.
  bool loadOrders();
  void fetchPatientOrders(const std::string& techId, const std::string& clientId, const std::string& patientId);
  void handlePatientOrdersReply(const ServerReply& reply);
  void refresh(kit::Control& sender);

  int numberOfSectionsInTableView(kit::TableView&) override { return 1; }
  int numberOfRowsInSection(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
  void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

  // ---- Search
  void searchBarTextDidChange(kit::SearchBar&, const std::string& searchText) override;
  void searchBarCancelButtonClicked(kit::SearchBar&) override;
  void searchBarSearchButtonClicked(kit::SearchBar&) override;
  void searchBarTextDidBeginEditing(kit::SearchBar&) override;
  void searchBarTextDidEndEditing(kit::SearchBar&) override;
  void filterOrders(const std::string& searchText);
  void cancelOrderSearch();

  // ---- Actions
  void btnBackAction(kit::Control& sender);
  void btnSearchAction(kit::Control& sender);
  void MessageActionWithSender(kit::Control& sender);
  void PhoneActionWithSender(kit::Control& sender);
  void DetailActionWithSender(kit::Control& sender);
  void openOrderMessages(int index);
  void callPatient(int index);
  void openOrderDetail(int index);

  void connectionStatusChanged() override;

 private:
  // The displayed row at `index`, or nothing when the list has changed since the button was
  // set up.
  const OrderRow* displayedRow(int index) const;
  void configure(orderCell& cell, int index);
};
