#pragma once

// The client screen: one client stop of the day. It lists the visit's patients with the state
// of their orders ("patientslist"), lets the technician search them by name and sort them by
// name or room, opens a patient's order list when a row is tapped, and gives every row a strip
// of actions chosen by the row's status and order type (collect, batch collect, reject,
// message, drop off) with a header button (missed draw) and a footer button (collection).
//
// The list is fetched on every appearance, on pull to refresh and on each of five
// notifications, and never patched: a new reply replaces both lists, so a search or a sort
// ends with every reload.
//
// The opener sets the inputs on a fresh instance (storyboard "Main", identifier "ClientVC")
// before pushing it. The class spans two files:
//   ClientVC.cpp           set-up, the list request and reply, rows, search and sort
//   ClientVC+Actions.cpp   the action strips, the screens they open and the label road
//
// Requests hold the screen strongly (a pending request keeps it alive until handled); views,
// strips and observers hold it weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/ClientRows.h"
#include "collection/CollectedClientInputs.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/URL.h"
#include "kit/net/URLRequest.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "net/ServerReply.h"
#include "printing/PrintManager.h"

class ClientCell;

class ClientVC : public kit::ViewController,
                 public kit::TableViewDataSource,
                 public kit::TableViewDelegate,
                 public kit::TextFieldDelegate,
                 public kit::CollectionViewDataSource,
                 public kit::CollectionViewDelegate,
                 public EAAccessoryManagerConnectionStatusDelegate,
                 public CollectedClientInputs {
 public:
  // The button tags that carry the search and sort-panel states.
  static constexpr int kSearchOpenTag = 800;
  static constexpr int kSearchClosedTag = 801;
  static constexpr int kFilterShownTag = 900;
  static constexpr int kFilterHiddenTag = 901;

  const char* className() const override { return "ClientVC"; }

  // ---- Inputs, set by the opener before the push
  std::string selected_patient;                      // the client id of the stop; empty: nothing is loaded
  std::string contactsPerson;                        // the client's phone, handed on to the order list
  int64_t vistorIDs = 0;                             // the visit id
  std::string orderiDss;                             // the stop's order ids; replaced by every "OK" reply
  std::string latt_client_Value, long_client_Value;  // the position when the stop was opened
  // The collected-clients list hands over the phone and the client alone.
  void takeCollectedClient(const std::string& phone, const std::string& clientId) override {
    contactsPerson = phone;
    selected_patient = clientId;
  }

  // ---- Lists: patient rows exactly as received
  PatientRows ClientAllDataArray;  // every row of the last "OK" reply, in server order
  PatientRows ClientDataArray;     // the rows on display (all, a search result, a sorted copy)

  // ---- Outlets (built by loadView)
  std::shared_ptr<kit::Button> btnBack;
  std::shared_ptr<kit::Label> lblPatientName;  // the client's name
  std::shared_ptr<kit::View> viewPatientCount, viewTotalCollected;
  std::shared_ptr<kit::Label> lblPatientCount, lblTotalCollectedCount;
  std::shared_ptr<kit::Label> lblNoClientFound;
  std::shared_ptr<kit::TableView> tblClientList;
  std::shared_ptr<kit::Button> btnSearch;
  std::shared_ptr<kit::View> vwSearch;
  std::shared_ptr<kit::TextField> txtSearch;
  std::shared_ptr<kit::Label> lblStaticPatient;
  std::shared_ptr<kit::Button> btnFilter;
  std::shared_ptr<kit::View> vwFilter;
  std::shared_ptr<kit::Button> btnNameAtoZ, btnNameZtoA, btnAscRoom, btnDscRoom;
  std::shared_ptr<kit::RefreshControl> refreshControl = std::make_shared<kit::RefreshControl>();

  // ---- Values of the row whose action was tapped last
  std::string selectedPatientID;
  std::string selectedOrderID;
  std::string patientName;
  std::string OrderTitleLabelRefer;
  std::string selectedClientID;

  // The shared printer manager, taken when the screen is made; "Print" asks it directly.
  std::shared_ptr<PrintManager> printManager = PrintManager::shared();
  // A copy of the manager's state, made only when the manager tells its delegate (which this
  // screen never becomes); nothing reads it.
  bool isConnected = false;

  // ---- Screen
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- The list
  void reloadPatientList();
  void fetchPatientList(const std::string& techId, const std::string& clientId);
  void handlePatientListReply(const ServerReply& reply);
  void handleUnreadablePatientList();
  void refresh(kit::Control& sender);
  void btnBackAction(kit::Control& sender);

  // Notification selectors; each reloads the list.
  void PatientListReCall();
  void PatientListReCalled();
  void PatientOrderRejected();
  void PatientOrderCollected();
  void PatientOrderRejectedWithoutCheckBox();

  // ---- Search and sort
  void btnSearchClicked(kit::Control& sender);
  void closeSearch();
  void filterPatients(const std::string& term);
  bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                       const std::string& replacement) override;
  bool textFieldShouldEndEditing(kit::TextField& field) override;
  void btnFilterClicked(kit::Control& sender);
  void btnNameAToZ(kit::Control& sender);
  void btnNameZToA(kit::Control& sender);
  // Named apart from the outlets btnAscRoom and btnDscRoom, which they serve.
  void btnAscRoomAction(kit::Control& sender);
  void btnDscRoomAction(kit::Control& sender);
  void sortPatients(PatientSortKey key, bool ascending);

  // ---- The table
  int numberOfRowsInSection(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
  void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
  void openPatientOrders(int row);

  // ---- The action strips (ClientVC+Actions.cpp)
  int numberOfItemsInSection(kit::CollectionView&, int section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView&, const kit::IndexPath&) override;
  std::shared_ptr<kit::View> viewForSupplementaryElementOfKind(kit::CollectionView&, const std::string& kind,
                                                               const kit::IndexPath&) override;
  std::optional<kit::Size> referenceSizeForHeaderInSection(kit::CollectionView&, int) override;
  std::optional<kit::Size> referenceSizeForFooterInSection(kit::CollectionView&, int) override;
  void didSelectItemAtIndexPath(kit::CollectionView&, const kit::IndexPath&) override;
  void openMissedDrawScreen(int row);
  void openCollectionScreen(int row);

  // ---- The label road of "Print" (ClientVC+Actions.cpp)
  void fetchLabelFile(const std::string& techId, const std::string& clientId, const std::string& patientId);
  void handleLabelFileReply(const ServerReply& reply);
  void downloadLabelFile(const kit::URL& link);
  void handleLabelFileDownload(std::optional<kit::Data> download);
  void showFileDownloadedAlert(kit::Data data);
  void printDownloadedLabel(const kit::Data& data);

  void connectionStatusChanged() override;

 private:
  void configureCell(ClientCell& cell, int row);
  void prepareStrip(ClientCell& cell, int row);
  const PatientRow* rowAt(int row) const;
  // The screens the strip opens.
  void chooseAction(const std::string& title, const PatientRow& row);
  void openCollectScreen(const std::string& identifier, const PatientRow& row);
  void openChangeOrderPopUp(const PatientRow& row);
  void openRejectOrderPopUp(const PatientRow& row);
  void openMessages();
  void openDropOff(const PatientRow& row);
  void openBatchCollect(const PatientRow& row);
  void startPrint();
};
