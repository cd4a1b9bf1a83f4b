#pragma once

// The technician's home screen, the dashboard: the day's client stops of the signed-in
// technician (one HomeCell per stop) with the totals, the date, the technician's name, phone and
// picture, the current address and the shift controls.
//
// The list comes from "dashboardorders" and is reloaded, never patched: on every appearance, on
// pull to refresh, on each reload notification the status pop-ups and the drop-off pop-up post,
// on return to the foreground, after a pop-up cancel and after a transfer or service-hub marking.
// Every live dashboard reloads on every such notification (several can live at once: each push
// of "HomeVC" makes a new one).
//
// The class spans five files by concern:
//   HomeVC.cpp           set-up, appearance, the list request and reply, opening a client,
//                        the observers, the picture
//   HomeVC+Rows.cpp      the table: row configuration and the swipe actions
//   HomeVC+Shift.cpp     its own position source, the address label, shift start and the
//                        delayed position upload
//   HomeVC+Actions.cpp   the row buttons, the route, map, menu and logout buttons, the status
//                        pop-up openings and the en-route directions
//   HomeVC+Transfer.cpp  client transfer and service-hub marking on the shared picker
//   HomeVC+SignOut.cpp   what stops when the sign-in ends
//
// Requests and delayed work hold the dashboard strongly (a pending request or upload keeps it
// alive until handled); views and observers hold it weakly. Once a logout has ended the sign-in
// (NotificationName::signedOut) a dashboard still alive sends nothing more: its position
// updates, observers and share of the picker end, and its pending work finds it signed out.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collection/DropOffModel.h"
#include "dashboard/DashboardRows.h"
#include "kit/location/Coordinate.h"
#include "kit/location/LocationManager.h"
#include "kit/location/Placemark.h"
#include "kit/maps/PinMapView.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "model/SharedState.h"
#include "net/JsonValue.h"
#include "net/ServerReply.h"
#include "net/ServiceHubModel.h"
#include "net/TechModel.h"
#include "ui/CustomDetailsView.h"
#include "ui/FormSend.h"
#include "ui/SideMenuViewController.h"

class HomeCell;

class HomeVC : public SideMenuViewController,
               public kit::TableViewDataSource,
               public kit::TableViewDelegate,
               public kit::LocationManagerDelegate,
               public kit::PinMapViewDelegate,
               public GetDetailsFromCustomView,
               public kit::PickerViewDataSource,
               public kit::PickerViewDelegate {
 public:
  const char* className() const override { return "HomeVC"; }

  // ---- Outlets (built by loadView)
  std::shared_ptr<kit::RefreshControl> refreshControl = std::make_shared<kit::RefreshControl>();
  std::shared_ptr<kit::Label> lblStops, lblPatients, lblOrders, lblDate, lblContactName, lblContactNumber;
  std::shared_ptr<kit::ImageView> imgProfile;  // shown as a circle
  std::shared_ptr<kit::Label> lblLocation;     // the current address, or "Private"
  std::shared_ptr<kit::Button> btnRefresh, btnLogout;
  std::shared_ptr<kit::View> viewCurrentLocatin;  // the panel around the address
  std::shared_ptr<kit::TableView> tblListOrders;
  std::shared_ptr<kit::View> viewStartShift;  // hidden at load; nothing shows it again
  std::shared_ptr<kit::Button> btnEndShift;
  std::shared_ptr<kit::Label> noDataFound;
  // Buttons of the layout behind the route actions, the map and shift start (the last one sits
  // in the start-shift panel).
  std::shared_ptr<kit::Button> btnAcceptRoute, btnRejectRoute, btnMapView, btnStartShift;

  // ---- State
  std::string ProfileImage;  // the technician's picture, set by login before the push
  // The `Client_Details` rows of the last "OK" reply that carried them, in server order (views
  // into `dataReply_`); emptied by a reply whose status is not "OK".
  std::vector<JsonValue> dataArray;
  std::string techID;
  std::shared_ptr<kit::LocationManager> locationManager = kit::LocationManager::make();
  std::shared_ptr<kit::PinMapView> map;  // hidden; one at a time
  int selectedEnRouteTab = -1;
  int selectedContactTab = -1;
  kit::Location currentLocation;
  kit::Coordinate currentLatLong;  // the last changed position, for the upload
  std::string phoneNumber;
  kit::Application& application = kit::Application::shared();
  std::string statusCode;  // only logged
  std::string Client_ID;
  // The current position as text, for shift start, transfer and service hub (`long` is a C++
  // keyword, hence the underscore).
  std::string lat, long_;
  std::optional<TechModel> dataSource;
  std::optional<ServiceHubModel> dataSourceServiceHub;
  int64_t techIdSelected = 0;
  std::string selectedClientId;
  std::string technicianName;
  std::optional<PickerType> currentPickerType;
  double currentLat = 0, currentLong = 0;  // origin of directions
  bool locationUpdating = false;           // a position upload is pending

  // ---- Screen
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- The list
  void refreshDashboard();
  void reloadDashboard(const std::string& technicianId);
  void postDashboardOrders(const std::string& technicianId);
  void handleDashboardReply(const ServerReply& reply);
  void refresh(kit::Control& sender);  // pull to refresh

  int numberOfSectionsInTableView(kit::TableView&) override { return 1; }
  int numberOfRowsInSection(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
  bool canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override { return true; }
  void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
  std::shared_ptr<kit::SwipeActionsConfiguration> leadingSwipeActionsConfigurationForRowAtIndexPath(
      kit::TableView&, const kit::IndexPath&) override;
  std::shared_ptr<kit::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAtIndexPath(
      kit::TableView&, const kit::IndexPath&) override;

  // ---- Notifications
  void registerObservers();
  void Allaccepted();
  void AllRejected();
  void IndividualAccept();
  void IndividualReject();
  // En route recorded: directions to the stop the request was sent for when its pop-up was
  // confirmed (still open on what it sent); otherwise a reload.
  void EnRoutess(const kit::Notification& notification);
  void Arrivedss();
  void Endshift();
  void appMovedToForeground();
  void DropOffReCall();
  void getCancelEventWithNotification(const kit::Notification& notification);
  void handlePopUpCancel();

  // ---- Shift and position (HomeVC+Shift.cpp)
  void setUpLocationTracking();
  void checkLocationAuthorization();
  void showLocationSettingsAlert(const std::string& message);
  void updateCurrentAddress();
  void applyGeocodedAddress(const std::vector<kit::Placemark>& placemarks);
  void btnRefreshAction(kit::Control& sender);
  void btnStartShiftAction(kit::Control& sender);
  void postStartShift(const std::string& technicianId);
  void handleStartShiftReply(const ServerReply& reply);
  // What the start-shift button sends (the technician; the position is the dashboard's own).
  static RequestContent heldShiftStart(const HomeVC& home);
  void locationManagerDidUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>&) override;
  void locationManagerDidFailWithError(kit::LocationManager&, const kit::LocationError&) override;
  void postTrackLocation();
  void handleTrackLocationReply(const ServerReply& reply);
  void openDirections(const std::string& destinationName, double latitude, double longitude);

  // ---- Actions (HomeVC+Actions.cpp)
  // The status pop-up of `kind`, for the client `clientId` names (the client kinds).
  void openStatusPopUp(PopUpKind kind, const std::string& clientId = {});
  void EnRouteActionWithSender(kit::Control& sender);
  void ArrivedAction(const std::string& clientId = {});
  void ContactButtonActionWithSender(kit::Control& sender);
  void clientTrnsferClickedWithSender(kit::Control& sender);
  void btnDropOffActionWithSender(kit::Control& sender);
  void openDropOff(int row);
  void btnAcceptAction(kit::Control& sender);
  void btnRejectAction(kit::Control& sender);
  void btnEndShiftAction(kit::Control& sender);
  void btnMapViewClicked(kit::Control& sender);
  using SideMenuViewController::btnMenuAction;
  // Opens the side menu as the menu item does, on a plain white panel.
  void btnMenuAction(kit::Control& sender);
  void btnLogOutAction(kit::Control& sender);
  void logoutFromDashboard();
  // Directions to the stop of client `clientId`, wherever its row is now; none when it is no
  // longer listed (or when no en route is waiting).
  void openEnRouteDirections(const std::string& clientId);

  // ---- Transfer and service hub (HomeVC+Transfer.cpp)
  // The service-hub road for `selectedClientId`, named `clientName` in the header.
  void startServiceHubRoad(const std::string& clientName);
  void startTransferRoad(int row);
  void postServiceHubList();
  void postAvailableTechnicians();
  void applyServiceHubList(const ServerReply& reply);
  void applyTechnicianList(const ServerReply& reply);
  void selectFromList() override;
  void submitDetails(const std::string& notes) override;
  void showListPicker();
  void applyListPickerChoice(kit::PickerView& wheel);
  int numberOfComponentsInPickerView(kit::PickerView&) override { return 1; }
  int pickerViewNumberOfRowsInComponent(kit::PickerView&, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView&, int row, int component) override;
  void postAtServiceHubUpdate(const std::string& technicianId, const std::string& clientId);
  void postTransferClient(const std::string& technicianId, const std::string& newTechnicianId,
                          const std::string& clientId, const std::string& notes);
  // The result of an update sent from the picker. The picker's lists and notes are emptied, and
  // its alert's "Ok" closes it, only while the picker is still open and holds what was sent: a
  // picker cancelled and opened again for another client since, or whose notes were edited
  // meanwhile, stays as it is, and the dashboard reloads.
  void showPickerResult(const ServerReply& reply, const FormAnswer& picker);
  void closePickerAndReload();

  // ---- The end of the sign-in (HomeVC+SignOut.cpp)
  void endSignedInWork();

 private:
  // The row at `index` of `dataArray`, or nothing when the index is out of range (the list
  // was reloaded shorter since the button or the swipe was set up).
  std::optional<JsonValue> rowAt(int index) const;
  void configure(HomeCell& cell, int index);
  void storeClientIdOfRow(const JsonValue& row);
  // The row of client `clientId` now; nothing when none is listed.
  std::optional<JsonValue> rowOfClient(const std::string& clientId) const;
  // The shared picker's lists, emptied together.
  static void emptyPickerLists();
  // A list reply belongs to the road that asked for it; one that arrives after that road ended
  // (cancelled, finished, or replaced by a newer road) is dropped.
  uint64_t beginPickerRoad();
  bool isCurrentPickerRoad(uint64_t road) const;
  void endPickerRoad() { pickerRoadOpen_ = false; }

  // What the shared picker holds as this dashboard's update: the service hub or the technician
  // chosen, the client, the notes; and whether it is open on this dashboard's road.
  FormFields pickerFields(bool serviceHub, const std::string& technicianId, const std::string& chosenId,
                          const std::string& clientId, const std::string& notes) const;
  static RequestContent heldPicker(const HomeVC& home);
  static bool pickerOpen(const HomeVC& home);

  // Keeps the rows of `dataArray` alive.
  std::optional<ServerReply> dataReply_;
  uint64_t pickerRoad_ = 0;
  bool pickerRoadOpen_ = false;
  bool signedOut_ = false;
  // A look at the authorisation is already due: failures that arrive meanwhile (a refusal fails
  // both the updates and the significant changes) share it, so the settings alert comes once.
  bool locationRecheckDue_ = false;
};

// Loads the picture at `address` into `imageView`. Only http and https addresses are fetched;
// anything else ends there, as an invalid address does. The picture is downloaded once per
// address and kept for later calls; while it comes, a view with no image yet shows a grey
// spinner, which goes however the download ends. A failed download is logged and tried again
// by the next call; a body that is no image, or one longer than kMaxPictureBytes (refused while
// it streams), leaves the view without one and is not asked for again until the next start.
void loadImage(kit::ImageView& imageView, const std::string& address);

// The longest picture fetched: room for a 48-megapixel phone photo as a fine JPEG (about 15 to
// 25 MB), the largest picture the decoder shows at all.
inline constexpr int64_t kMaxPictureBytes = 32 * 1024 * 1024;
