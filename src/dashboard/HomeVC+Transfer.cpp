// Client transfer and service-hub marking on the shared picker: the dashboard asks for the list,
// fills the picker, offers the list on a wheel, sends the one update and shows the server's
// message in an alert whose "Ok" closes the picker and reloads.

#include "dashboard/HomeVC+Internal.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/AlertController.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "net/Utility.h"
#include "ui/FormSend.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

// Both endpoints keep their trailing "?". Each is the name the send uses and also the name
// `heldPicker` rebuilds, so the two must stay equal to what `postAtServiceHubUpdate` and
// `postTransferClient` pass.
constexpr const char* kServiceHubEndpoint = "atservicehubupdate?";
constexpr const char* kTransferEndpoint = "transferclients?";

// One picker is shared by every screen. Every read and write in this file goes through this
// instance, so another screen can change its lists, delegate or header in between.
CustomDetailsView& picker() { return *CustomDetailsView::shared(); }

// Builds a console line for the hub list. For status "OK", 2 records and hubs 4 "North" and 9
// "East", it gives "ServiceHubModel(status: OK, totalRecords: 2, servicehublist: [4 North, 9
// East])". The comma goes only before entries after the first.
std::string describe(const ServiceHubModel& model) {
  std::string text = "ServiceHubModel(status: " + model.status +
                     ", totalRecords: " + std::to_string(model.totalRecords) + ", servicehublist: [";
  for (size_t i = 0; i < model.servicehublist.size(); ++i) {
    const auto& hub = model.servicehublist[i];
    text += (i ? ", " : "") + std::to_string(hub.servicehubId) + " " + hub.servicehubName;
  }
  return text + "])";
}

}  // namespace

void HomeVC::emptyPickerLists() { picker().emptyLists(); }

// Opens a road and gives it a new number. List replies carry the number that was current when they
// were sent, so a later road makes earlier replies stale.
uint64_t HomeVC::beginPickerRoad() {
  pickerRoadOpen_ = true;
  return ++pickerRoad_;
}

// A reply counts only while three things hold: a road is open, its number is still the latest, and
// this dashboard is still the picker's delegate.
bool HomeVC::isCurrentPickerRoad(uint64_t road) const {
  // Another screen may have taken the shared picker over since (it is then its delegate).
  const auto* delegate = dynamic_cast<const HomeVC*>(picker().delegate.get());
  return pickerRoadOpen_ && road == pickerRoad_ && delegate == this;
}

// ---- The two roads

void HomeVC::startServiceHubRoad(const std::string& clientName) {
  kit::console("Service hub Action");
  // The road must begin before the list is asked for, because the request captures `pickerRoad_`
  // when it is sent.
  beginPickerRoad();
  postServiceHubList();
  picker().delegate = sharedAs<GetDetailsFromCustomView>();
  picker().showDetailsPopup(true);
  // Clearing the choice makes `submitDetails` refuse until a hub is picked on the wheel.
  technicianName = "";
  techIdSelected = 0;
  // With an empty client name, the header keeps whatever title it already had.
  if (!clientName.empty()) {
    picker().headerTitle =
        "Please confirm that you would like to mark all collected orders for " + clientName + " as At Hub";
    if (picker().titleHeader) picker().titleHeader->setText(*picker().headerTitle);
  }
}

void HomeVC::startTransferRoad(int index) {
  // The old names and ids go before the new request, so a previous road's list can't be picked
  // while this one loads.
  picker().dataSource.clear();
  picker().dataSourceID.clear();
  beginPickerRoad();
  postAvailableTechnicians();
  auto row = rowAt(index);
  // An index outside `dataArray`, or a row that is not an object, logs and returns. The picker is
  // then not made this dashboard's delegate and is not shown.
  if (!row || !row->isObject()) {
    kit::console("INVALID operation");
    return;
  }
  DashboardRow values(*row);
  selectedClientId = values.text("client_id");
  // Without a stored id, `techID` keeps its earlier value.
  if (auto technicianId = userDefaults().stringForKey(SessionKey::techUserId)) techID = *technicianId;
  if (auto clientName = values.optionalText("client_name")) {
    picker().headerTitle = "Please select the technician you would like to transfer " + *clientName + " To";
    if (picker().titleHeader) picker().titleHeader->setText(*picker().headerTitle);
  }
  picker().delegate = sharedAs<GetDetailsFromCustomView>();
  technicianName = "";
  techIdSelected = 0;
  picker().showDetailsPopup(false);
}

// ---- The lists

void HomeVC::postServiceHubList() {
  // While the request is out, the picker and the model are both empty, and `selectFromList`
  // answers "List not available".
  dataSourceServiceHub.reset();
  emptyPickerLists();
  sendFormRequest(*this, "servicehub", {},
                  [self = sharedAs<HomeVC>(), road = pickerRoad_](const ServerReply& reply) {
                    // A list that comes after its road ended would fill the picker of another road.
                    if (self->isCurrentPickerRoad(road)) self->applyServiceHubList(reply);
                  },
                  {.checkConnectivity = false, .showOverlay = false});
}

void HomeVC::postAvailableTechnicians() {
  dataSource.reset();
  emptyPickerLists();
  sendFormRequest(*this, "availabletechnicianlist", {},
                  [self = sharedAs<HomeVC>(), road = pickerRoad_](const ServerReply& reply) {
                    if (self->isCurrentPickerRoad(road)) self->applyTechnicianList(reply);
                  },
                  {.checkConnectivity = false, .showOverlay = false});
}

// A reply that cannot be decoded leaves the picker empty. Names and ids are filled in the same
// order, so row n of the wheel names hub n and carries its id.
void HomeVC::applyServiceHubList(const ServerReply& reply) {
  auto model = decodeServiceHubModel(reply);
  if (!model) return;
  kit::console(describe(*model));
  dataSourceServiceHub = *model;
  std::vector<std::string> names;
  std::vector<int64_t> ids;
  for (const auto& hub : model->servicehublist) {
    names.push_back(hub.servicehubName);
    ids.push_back(hub.servicehubId);
  }
  picker().dataSource = std::move(names);
  picker().dataSourceID = std::move(ids);
}

void HomeVC::applyTechnicianList(const ServerReply& reply) {
  auto model = decodeTechModel(reply);
  if (!model) return;
  kit::console(describe(*model));
  dataSource = *model;
  picker().fillWithTechnicians(*model);
}

// ---- The wheel

void HomeVC::selectFromList() {
  // Setting the type is what lets the wheel's data source report rows; while it is unset, the
  // wheel shows none.
  currentPickerType = PickerType::laboratory;
  if (!picker().dataSource.empty()) {
    showListPicker();
    return;
  }
  showToast(*this, "List not available", homevc::kToastDuration);
}

// The wheel sits inside an alert. "Done" reads the row it rests on, through weak pointers, so a
// dismissed dashboard or wheel does nothing. "Cancel" leaves the choice as it was.
void HomeVC::showListPicker() {
  auto content = kit::ViewController::make();
  content->setPreferredContentSize(kit::Size{320, 280});
  auto wheel = kit::View::make<kit::PickerView>(kit::Rect{0, 0, 280, 280});
  wheel->setDataSource(sharedAs<kit::PickerViewDataSource>());
  wheel->setDelegate(sharedAs<kit::PickerViewDelegate>());
  content->view()->addSubview(wheel);

  auto alert = kit::AlertController::make(std::nullopt, "", kit::AlertControllerStyle::alert);
  alert->setContentViewController(content);
  auto weak = weakSelf(*this);
  std::weak_ptr<kit::PickerView> weakWheel = wheel;
  alert->addAction(
      kit::AlertAction::make("Done", kit::AlertActionStyle::defaultStyle, [weak, weakWheel](kit::AlertAction&) {
        auto self = weak.lock();
        auto turned = weakWheel.lock();
        if (self && turned) self->applyListPickerChoice(*turned);
      }));
  alert->addAction(kit::AlertAction::make("Cancel", kit::AlertActionStyle::cancel));
  presentViewController(alert, true);
}

int HomeVC::pickerViewNumberOfRowsInComponent(kit::PickerView&, int) {
  if (!currentPickerType) return 0;
  return static_cast<int>(picker().dataSource.size());
}

std::string HomeVC::pickerViewTitleForRow(kit::PickerView&, int row, int) {
  const auto& names = picker().dataSource;
  // A row outside the names, or no picker type, gets an empty title rather than an out-of-range
  // read.
  if (!currentPickerType || row < 0 || static_cast<size_t>(row) >= names.size()) return "";
  return names[static_cast<size_t>(row)];
}

void HomeVC::applyListPickerChoice(kit::PickerView& wheel) {
  const int row = wheel.selectedRow(0);
  auto& list = picker();
  if (list.dataSource.empty()) return;
  // Both lists are checked because their lengths can differ. With 3 names and 2 ids, row 2 returns
  // without choosing.
  if (row < 0 || static_cast<size_t>(row) >= list.dataSource.size() ||
      static_cast<size_t>(row) >= list.dataSourceID.size()) {
    return;
  }
  const std::string name = list.dataSource[static_cast<size_t>(row)];
  const int64_t id = list.dataSourceID[static_cast<size_t>(row)];
  kit::console("Selected Value is " + name);
  technicianName = name;
  techIdSelected = id;
  // The chosen name is also stored on the picker and set as its button's title, so the shown
  // selection matches `technicianName`.
  list.titleButton = name;
  if (list.btnSelection) list.btnSelection->setTitle(name, kit::ControlState::normal);
}

// ---- Submit and the result

void HomeVC::submitDetails(const std::string& notes) {
  // Whether this is a hub or a transfer is read now and captured, so the later turn sends the kind
  // that was shown when Submit was tapped.
  const bool serviceHub = picker().isServiceHub;
  // The picker's placeholder titles count as no choice.
  if (technicianName.empty() || technicianName == CustomDetailsView::technicianButtonTitle ||
      technicianName == CustomDetailsView::serviceHubButtonTitle) {
    showToast(*this, serviceHub ? "please select service hub" : "please select technician", homevc::kToastDuration,
              kit::ToastPosition::bottom);
    return;
  }
  dataSource.reset();
  // The send runs on a later turn of the main queue. It reads `techID`, `techIdSelected` and
  // `selectedClientId` at that time, not now.
  kit::MainQueue::main().async([self = sharedAs<HomeVC>(), serviceHub, notes] {
    if (serviceHub) {
      self->postAtServiceHubUpdate(self->techID, self->selectedClientId);
    } else {
      self->postTransferClient(self->techID, std::to_string(self->techIdSelected), self->selectedClientId, notes);
    }
  });
}

// Builds the fields for both updates. For a hub, the chosen id is the hub's id, so
// `techIdSelected` 7 is sent as "servicehub_id" "7". For a transfer, the same value goes as
// "newtechnicianid", together with the notes.
FormFields HomeVC::pickerFields(bool serviceHub, const std::string& technicianId, const std::string& chosenId,
                                const std::string& clientId, const std::string& notes) const {
  // A client's stop is the record both set.
  if (serviceHub) {
    return {naming("tech_id", technicianId),
            naming("client_id", clientId),
            {"servicehub_id", chosenId},
            filledIn("latitude", lat),
            filledIn("longitude", long_)};
  }
  return {naming("tech_id", technicianId), {"newtechnicianid", chosenId},
          naming("client_id", clientId),   {"notes", notes},
          filledIn("latitude", lat),       filledIn("longitude", long_)};
}

// Rebuilds the request from what the picker and the dashboard hold now. The endpoint depends on
// `isServiceHub`, and the notes come from the notes field, or are empty when there is none.
RequestContent HomeVC::heldPicker(const HomeVC& home) {
  const auto& shown = picker();
  const bool serviceHub = shown.isServiceHub;
  return RequestContent(serviceHub ? kServiceHubEndpoint : kTransferEndpoint)
      .withFields(home.pickerFields(serviceHub, home.techID, std::to_string(home.techIdSelected), home.selectedClientId,
                                    shown.txtNotes ? shown.txtNotes->text() : std::string()));
}

// The picker counts as open only while it is shown and this dashboard's road is still current.
bool HomeVC::pickerOpen(const HomeVC& home) { return picker().isShown() && home.isCurrentPickerRoad(home.pickerRoad_); }

void HomeVC::postAtServiceHubUpdate(const std::string& technicianId, const std::string& clientId) {
  if (signedOut_) return;
  // The hub update sends no notes. Its chosen id is `techIdSelected` as it stands when the send
  // runs.
  sendForm(SendingForm<HomeVC>{sharedAs<HomeVC>(), &HomeVC::heldPicker, &HomeVC::pickerOpen}, kServiceHubEndpoint,
           pickerFields(true, technicianId, std::to_string(techIdSelected), clientId, ""),
           [self = sharedAs<HomeVC>()](const ServerReply& reply, const FormAnswer& form) {
             self->showPickerResult(reply, form);
           });
}

void HomeVC::postTransferClient(const std::string& technicianId, const std::string& newTechnicianId,
                                const std::string& clientId, const std::string& notes) {
  if (signedOut_) return;
  sendForm(SendingForm<HomeVC>{sharedAs<HomeVC>(), &HomeVC::heldPicker, &HomeVC::pickerOpen}, kTransferEndpoint,
           pickerFields(false, technicianId, newTechnicianId, clientId, notes),
           [self = sharedAs<HomeVC>()](const ServerReply& reply, const FormAnswer& form) {
             self->showPickerResult(reply, form);
           });
}

void HomeVC::showPickerResult(const ServerReply& reply, const FormAnswer& form) {
  printServerReply(reply);
  progressOverlay::stop();
  auto message = reply.message();
  // Where to show the result is asked only when the reply has a message; otherwise it is null.
  auto sayOn = message ? form.sayOn(reply.isOK()) : nullptr;
  // What the server now holds shows on the dashboard, whatever became of the picker: at once, or
  // when the result's "Ok" is tapped.
  if (!sayOn && reply.isOK()) form.succeeded({.serverNowHolds = [this] { refreshDashboard(); }});
  if (!message) return;
  // The picker may show another client's road by now, or notes written since: they stay. What
  // it holds is asked once, before this empties it.
  const bool held = form.stillHeld();
  // The lists and notes are emptied only while the picker still holds this road.
  if (held) {
    emptyPickerLists();
    if (picker().txtNotes) picker().txtNotes->setText("");
  }
  // When there is nowhere to show the message, nothing more happens and the picker stays as it is.
  if (!sayOn) return;
  // The server's message is shown whatever its status; "Ok" ends its road either way.
  auto alert = kit::AlertController::make("", *message, kit::AlertControllerStyle::alert);
  // "Ok" closes the picker and reloads when the picker still held this road. Otherwise it only
  // reloads, so the dashboard shows what the server now holds either way.
  alert->addAction(kit::AlertAction::make("Ok", kit::AlertActionStyle::defaultStyle,
                                          [weak = weakSelf(*this), held](kit::AlertAction&) {
                                            auto self = weak.lock();
                                            if (!self) return;
                                            if (held) {
                                              self->closePickerAndReload();
                                            } else {
                                              self->refreshDashboard();
                                            }
                                          }));
  // The alert is shown once the screen chosen by `sayOn` is free to present it.
  presentWhenFree(*sayOn, alert);
}

void HomeVC::closePickerAndReload() {
  // The road ends first, so list replies still on their way are dropped instead of filling the
  // closed picker.
  endPickerRoad();
  emptyPickerLists();
  if (picker().parentView) picker().parentView->removeFromSuperview();
  refreshDashboard();
}
