#pragma once

// One patient order: the patient, the order and its client, the other order information, the
// ordered lab tests and the order's progress notes, with a row of action buttons that the
// order's status decides. The order list opens it (setting `selected_order` and `orderRef`
// first); the whole page scrolls, and both tables are as tall as their content.
//
// The order comes from "order_records_details" once when the view loads and again when an
// order pop-up reports a change: "OrderCollected" takes the screen off the navigation stack
// (back to the order list) and asks again, "RejectOrder" only asks again. A successful reply
// replaces everything shown; a failure keeps it.
//
// The class spans two files by concern:
//   OrderDetailVC.cpp           layout, loading, the reply, labels and the two tables
//   OrderDetailVC+Actions.cpp   the action buttons, what each opens, and the notifications
//
// Requests hold the screen strongly (a pending request keeps it alive until handled); views and
// observers hold it weakly.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "net/ServerReply.h"
#include "printing/PrintManager.h"

class OrderDetailVC : public kit::ViewController,
                      public kit::TableViewDataSource,
                      public kit::TableViewDelegate,
                      public kit::CollectionViewDataSource,
                      public kit::CollectionViewDelegate,
                      public EAAccessoryManagerConnectionStatusDelegate {
 public:
  const char* className() const override { return "OrderDetailVC"; }

  // ---- Outlets (built by loadView)
  std::shared_ptr<kit::Label> lblName, lblDate, lblAddress, lblGender, lblOrderName, lblContact, lblOrderDetail,
      lblUrgency, lblOrderDetailDate, lblService, lblFasting, lblNotes, lblLaboratory, lblWarning, lblTime;
  std::shared_ptr<kit::ImageView> imgTime;
  std::shared_ptr<kit::View> viewDetail;     // the patient card
  std::shared_ptr<kit::View> viewSubDetail;  // the order card
  // Heights of the lab-test table and of the progress-note table.
  std::shared_ptr<kit::LayoutConstraint> firstTblHeightContraint = std::make_shared<kit::LayoutConstraint>(0);
  std::shared_ptr<kit::LayoutConstraint> tableHeight = std::make_shared<kit::LayoutConstraint>(0);
  std::shared_ptr<kit::TableView> tblOrderList;       // the lab tests
  std::shared_ptr<kit::TableView> tblAssignmentList;  // the progress notes
  std::shared_ptr<kit::CollectionView> AllCollectionButtonList;
  std::shared_ptr<kit::LayoutConstraint> scrollViewHeight = std::make_shared<kit::LayoutConstraint>(0);
  std::shared_ptr<kit::Label> lblRoom;
  std::shared_ptr<kit::ScrollView> scrollView;  // the page
  std::shared_ptr<kit::Button> btnBack;

  // ---- State
  std::string selected_order;                                // id of the order shown
  nlohmann::json patient_Detail = nlohmann::json::object();  // reply section Patient_details
  nlohmann::json Order_Detail = nlohmann::json::object();    // reply section Order_Details
  nlohmann::json LabTest_Array = nlohmann::json::array();    // reply section Lab_test
  nlohmann::json Other_Info = nlohmann::json::object();      // reply section Other_Information
  nlohmann::json Progress_Notes = nlohmann::json::object();  // reply section Progress_Notes
  std::vector<nlohmann::json> Progress_Array;                // the notes on display, each with its "title"
  std::string reuseIdentifier = "OrderDetailAllButtonCell";
  std::string statusCollected;  // the order's status code
  std::string orderRef;         // the order code, handed to the conversation
  std::vector<std::string> TitleArray;
  std::vector<std::shared_ptr<kit::Image>> ImageArray;
  std::vector<kit::Color> uiColourArray;
  std::string OrderDetailPatientName;
  std::shared_ptr<PrintManager> printManager = PrintManager::shared();
  bool isConnected = false;

  // ---- Screen
  void loadView() override;
  void viewDidLoad() override;
  // Both tables take their content's height, so the page scrolls as a whole.
  void viewDidLayoutSubviews() override;

  // ---- The order
  void getOrderDetails(const std::string& techId, const std::string& orderId);
  void showOrderDetails(const ServerReply& reply);
  void buildProgressNotes();
  void chooseActionButtons();

  // ---- The tables (lab tests and progress notes)
  int numberOfSectionsInTableView(kit::TableView&) override { return 1; }
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath&) override;

  // ---- The action buttons (OrderDetailVC+Actions.cpp)
  int numberOfItemsInSection(kit::CollectionView&, int section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView&, const kit::IndexPath&) override;
  void didSelectItemAtIndexPath(kit::CollectionView&, const kit::IndexPath&) override;
  // Every button within the row's width: narrower when more of them share it.
  std::optional<kit::Size> sizeForItemAtIndexPath(kit::CollectionView&, const kit::IndexPath&) override;
  void handleOrderAction(const kit::IndexPath& indexPath);
  void btnBackAction(kit::Control& sender);
  // "OrderCollected": the order is asked for again, and the detail makes way for the order list
  // when the collection pop-up that posted it took the reply (one cancelled or changed on the
  // way leaves the person where they are).
  void handleOrderCollected(const kit::Notification& notification);
  void handleOrderRejected();
  void connectionStatusChanged() override;

 private:
  // Asks for the order again, when an order and a technician id are known.
  void reloadOrderDetails();
  void registerObservers();
  void fillLabels();
  void reloadTables();
  // Places both tables at their constraint heights, one under the other, and sizes the page.
  void placeTables();
  void printOrderLabel();
  void openCollectPopUp();
  void openRejectPopUp();
};
