// The client screen's action strips: what each patient row offers, what a tap on an action or
// on the strip's header and footer buttons opens (with the values it hands over), and the
// label road of "Print".
//
// The screens opened here belong to other subsystems. Each is handed exactly the values its
// class takes: a value is set when the class instantiated under the identifier has a member of
// that name, so a stand-in that takes fewer values still opens.

#include <cstdlib>

#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Nib.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "printing/LabelRoad.h"
#include "ui/LayerProperties.h"
#include "ui/PopUpAppearance.h"

#include "app/PlaceholderScreens.h"
#if __has_include("client/ChangeOrderPopUpVC.h")
#include "client/ChangeOrderPopUpVC.h"
#define CORVANE_HAS_CHANGE_ORDER_POPUP 1
#endif
#if __has_include("client/RejectOrderPopUp.h")
#include "client/RejectOrderPopUp.h"
#define CORVANE_HAS_REJECT_ORDER_POPUP 1
#endif
#if __has_include("messaging/MessageVC.h")
#include "messaging/MessageVC.h"
#define CORVANE_HAS_MESSAGE_SCREEN 1
#endif
#if __has_include("collection/NewCollectedScreenVC.h")
#include "collection/NewCollectedScreenVC.h"
#define CORVANE_HAS_COLLECTION_SCREEN 1
#endif
#if __has_include("collection/NewCollectedViewVC.h")
#include "collection/NewCollectedViewVC.h"
#define CORVANE_HAS_MISSED_DRAW_SCREEN 1
#endif
#if __has_include("collection/DropOffVC.h")
#include "collection/DropOffVC.h"
#define CORVANE_HAS_DROP_OFF_SCREEN 1
#endif
#if __has_include("collection/BatchPopUpVC.h")
#include "collection/BatchPopUpVC.h"
#define CORVANE_HAS_BATCH_POPUP 1
#endif

namespace {

constexpr kit::Size kStripEndSize{50, 50};

// Assigns `value` to the member `name` of `screen` when its class has one.
#define HAND_OVER(screen, name, value)                           \
  if constexpr (requires { screen.name = (value); }) {           \
    screen.name = (value);                                       \
  }

// Hands a patient's order list to the member `name` of `screen` when its class has one.
#define HAND_OVER_ORDERS(screen, name, list)                     \
  if constexpr (requires { screen.name; }) {                     \
    assignOrderList(screen.name, (list));                        \
  }

// The values the collection and missed-draw screens take.
struct CollectionHandOver {
  std::string clientID;
  int64_t orderID = 0;
  std::string patient_Name;
  int64_t vistorID_Value = 0;
  std::string orderIDs_Value;
  std::string lat_NewCollected_Value;
  std::string long_NewCollected_Value;

  template <typename Screen>
  void applyTo(Screen& screen) const {
    HAND_OVER(screen, clientID, clientID)
    HAND_OVER(screen, orderID, orderID)
    HAND_OVER(screen, patient_Name, patient_Name)
    HAND_OVER(screen, vistorID_Value, vistorID_Value)
    HAND_OVER(screen, orderIDs_Value, orderIDs_Value)
    HAND_OVER(screen, lat_NewCollected_Value, lat_NewCollected_Value)
    HAND_OVER(screen, long_NewCollected_Value, long_NewCollected_Value)
  }
};

// A patient's order list as the pop-ups keep it: the JSON list itself or its entries.
template <typename Target>
void assignOrderList(Target& target, const nlohmann::json& list) {
  if constexpr (std::is_same_v<Target, nlohmann::json>) {
    target = list;
  } else if constexpr (std::is_same_v<Target, std::vector<nlohmann::json>>) {
    target.assign(list.begin(), list.end());
  }
}

template <typename Screen>
void applyTo(const std::shared_ptr<kit::ViewController>& controller, const std::function<void(Screen&)>& apply) {
  if (auto screen = std::dynamic_pointer_cast<Screen>(controller)) apply(*screen);
}

kit::Storyboard& mainStoryboard() { return kit::Storyboard::named("Main"); }

}  // namespace

// ---- The strips

void ClientVC::prepareStrip(ClientCell& cell, int row) {
  auto& strip = *cell.clientStatusList;
  strip.setTag(row);
  strip.registerNib(kit::Nib::named(CustomFooterView::nibName), kit::CollectionView::elementKindSectionFooter,
                    CustomFooterView::nibName);
  strip.registerNib(kit::Nib::named(CustomHeaderView::nibName), kit::CollectionView::elementKindSectionHeader,
                    CustomHeaderView::nibName);
  strip.setDataSource(sharedAs<kit::CollectionViewDataSource>());
  strip.setDelegate(sharedAs<kit::CollectionViewDelegate>());
}

int ClientVC::numberOfItemsInSection(kit::CollectionView& strip, int) {
  const PatientRow* row = rowAt(strip.tag());
  if (!row) return 0;
  return static_cast<int>(clientActions(rowText(*row, "status"), rowInteger(*row, "order_type")).size());
}

std::shared_ptr<kit::CollectionViewCell> ClientVC::cellForItemAtIndexPath(kit::CollectionView& strip,
                                                                         const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ClientStatusCell>(
      strip.dequeueReusableCell(ClientStatusCell::reuseIdentifier, indexPath));
  const PatientRow* row = rowAt(strip.tag());
  if (!cell || !row) return cell;
  auto actions = clientActions(rowText(*row, "status"), rowInteger(*row, "order_type"));
  if (indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= actions.size()) return cell;
  const auto& action = actions[static_cast<size_t>(indexPath.item())];

  cell->lbTitle->setText(action.title);
  cell->lbTitle->setTextColor(action.title == "Reject" ? kit::Color::white() : kit::Color::black());
  cell->imgView->setImage(kit::Image::named(action.imageName));
  auto& background = *cell->viewForBackground;
  background.setBackgroundColor(action.color);
  setCornerRadius(background, 5);
  setBorderColor(background, kit::Color::black());
  setBorderWidth(background, 0.5);
  setShadowColor(background, kit::Color::lightGray());
  setShadowOpacity(background, 1);
  setShadowOffset(background, kit::Size{5, 5});
  setShadowRadius(background, 4);
  return cell;
}

// Header and footer keep their place whether or not their button shows.
std::optional<kit::Size> ClientVC::referenceSizeForHeaderInSection(kit::CollectionView&, int) { return kStripEndSize; }
std::optional<kit::Size> ClientVC::referenceSizeForFooterInSection(kit::CollectionView&, int) { return kStripEndSize; }

std::shared_ptr<kit::View> ClientVC::viewForSupplementaryElementOfKind(kit::CollectionView& strip,
                                                                      const std::string& kind,
                                                                      const kit::IndexPath& indexPath) {
  const bool footer = kind == kit::CollectionView::elementKindSectionFooter;
  if (!footer && kind != kit::CollectionView::elementKindSectionHeader) {
    kit::console("Unexpected element kind");
    std::abort();
  }
  const int index = strip.tag();
  const PatientRow* row = rowAt(index);
  const std::string status = row ? rowText(*row, "status") : "";
  const int64_t orderType = row ? rowInteger(*row, "order_type") : 0;

  auto view = std::dynamic_pointer_cast<CustomStripEndView>(strip.dequeueReusableSupplementaryView(
      kind, footer ? CustomFooterView::nibName : CustomHeaderView::nibName, indexPath));
  if (!view) return nullptr;
  const bool shown = footer ? showsCollectionButton(status, orderType) : showsMissedDrawButton(status, orderType);
  if (shown) {
    view->setShowBtn(true);
  } else {
    view->setIsHideBtn(true);
  }
  view->callbackClickToOpen = [weak = std::weak_ptr<ClientVC>(sharedAs<ClientVC>()), index, footer](const std::string&) {
    auto self = weak.lock();
    if (!self) return;
    if (footer) {
      self->openCollectionScreen(index);
    } else {
      self->openMissedDrawScreen(index);
    }
  };
  return view;
}

// ---- A tap on an action

void ClientVC::didSelectItemAtIndexPath(kit::CollectionView& strip, const kit::IndexPath& indexPath) {
  const PatientRow* found = rowAt(strip.tag());
  if (!found) return;
  const PatientRow row = *found;  // the list may be replaced by what the action starts

  // The action is told apart by the title its cell shows.
  std::string title;
  if (auto cell = std::dynamic_pointer_cast<ClientStatusCell>(strip.cellForItemAtIndexPath(indexPath))) {
    title = cell->lbTitle->text();
  } else {
    auto actions = clientActions(rowText(row, "status"), rowInteger(row, "order_type"));
    if (indexPath.item() >= 0 && static_cast<size_t>(indexPath.item()) < actions.size()) {
      title = actions[static_cast<size_t>(indexPath.item())].title;
    }
  }

  // Whatever the action, the row's values are kept first.
  selectedPatientID = rowText(row, "patient_id");
  // An order id that cannot be read is not left pointing at the previous row's order.
  clientRowOrderId = rowIntegerIfPresent(row, "order_id");
  selectedOrderID = rowNumberText(row, "order_id");
  patientName = rowText(row, "patient_name");
  OrderTitleLabelRefer = rowText(row, "order_code");
  selectedClientID = rowText(row, "client_id");
  chooseAction(title, row);
}

void ClientVC::chooseAction(const std::string& title, const PatientRow& row) {
  if (title == "Print") {
    startPrint();
  } else if (title == "Collect") {
    const int64_t orderType = rowInteger(row, "order_type");
    if (orderType == static_cast<int64_t>(OrderType::newCollection)) {
      openCollectScreen("NewCollectedScreenVC", row);
    } else if (orderType == static_cast<int64_t>(OrderType::statusChange)) {
      openChangeOrderPopUp(row);
    }
  } else if (title == "Reject") {
    openRejectOrderPopUp(row);
  } else if (title == "Message") {
    openMessages();
  } else if (title == "Drop Off") {
    openDropOff(row);
  } else if (title == "Batch Collect") {
    openBatchCollect(row);
  }
}

void ClientVC::openMissedDrawScreen(int index) {
  const PatientRow* row = rowAt(index);
  if (!row) return;
  patientName = rowText(*row, "patient_name");
  openCollectScreen("NewCollectedViewVC", *row);
}

void ClientVC::openCollectionScreen(int index) {
  const PatientRow* row = rowAt(index);
  if (!row) return;
  patientName = rowText(*row, "patient_name");
  openCollectScreen("NewCollectedScreenVC", *row);
}

void ClientVC::openCollectScreen(const std::string& identifier, const PatientRow& row) {
  auto& storyboard = this->storyboard() ? *this->storyboard() : mainStoryboard();
  auto screen = storyboard.instantiate(identifier);
  if (!screen) return;
  CollectionHandOver handOver{rowText(row, "client_id"), rowInteger(row, "order_id"), patientName, vistorIDs,
                              orderiDss, latt_client_Value, long_client_Value};
#ifdef CORVANE_HAS_COLLECTION_SCREEN
  applyTo<::NewCollectedScreenVC>(screen, [&](auto& s) { handOver.applyTo(s); });
#endif
#ifdef CORVANE_HAS_MISSED_DRAW_SCREEN
  applyTo<::NewCollectedViewVC>(screen, [&](auto& s) { handOver.applyTo(s); });
#endif
  (void)handOver;
  if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void ClientVC::openChangeOrderPopUp(const PatientRow& row) {
  collectOpenedFrom = valueOf(CollectOrigin::clientVisit);
  // A client id that is no number leaves no earlier target behind: the pop-up sends nothing
  // for it.
  statusChangeTargetId = decimalInteger(selected_patient);
  auto popup = mainStoryboard().instantiate("ChangeOrderPopUpVC");
  if (!popup) return;
#ifdef CORVANE_HAS_CHANGE_ORDER_POPUP
  applyTo<::ChangeOrderPopUpVC>(popup, [&](auto& screen) {
    HAND_OVER_ORDERS(screen, orderListArray, rowOrderList(row))
    HAND_OVER(screen, patientID, selectedPatientID)
    HAND_OVER(screen, SingleRejectClientID, selectedClientID)
    HAND_OVER(screen, patientName, patientName)
  });
#endif
  (void)row;
  addPopUpAsChild(*this, popup);
}

void ClientVC::openRejectOrderPopUp(const PatientRow& row) {
  rejectOpenedFrom = valueOf(RejectOrigin::patientOrders);
  rejectScope = valueOf(RejectScope::allPatientOrders);
  auto popup = mainStoryboard().instantiate("RejectOrderPopUp");
  if (!popup) return;
#ifdef CORVANE_HAS_REJECT_ORDER_POPUP
  applyTo<::RejectOrderPopUp>(popup, [&](auto& screen) {
    HAND_OVER(screen, patientIDSS, selectedPatientID)
    HAND_OVER(screen, rjectedIDS, selectedClientID)
    HAND_OVER(screen, rejectedPatientName, patientName)
    HAND_OVER_ORDERS(screen, OrderListArrayyy, rowOrderList(row))
    HAND_OVER(screen, LabTestCode, labTestNames(row))
  });
#endif
  (void)row;
  addPopUpAsChild(*this, popup);
}

void ClientVC::openMessages() {
  auto messages = mainStoryboard().instantiate("MessageVC");
  if (!messages) return;
  auto handOver = [this](auto& screen) {
    HAND_OVER(screen, screenType, std::string("order"))
    HAND_OVER(screen, orderID, selectedOrderID)
    HAND_OVER(screen, orderRef, OrderTitleLabelRefer)
    HAND_OVER(screen, selectedMessagePatientID, selectedPatientID)
    HAND_OVER(screen, selectedMessageClientID, selectedClientID)
  };
#ifdef CORVANE_HAS_MESSAGE_SCREEN
  applyTo<::MessageVC>(messages, handOver);
#endif
  applyTo<placeholder::MessageVC>(messages, handOver);
  messageOpenedFrom = valueOf(MessageOrigin::clientVisit);
  if (auto navigation = navigationController()) navigation->pushViewController(messages, true);
}

void ClientVC::openDropOff(const PatientRow& row) {
  auto popup = mainStoryboard().instantiate("DropOffVC");
  if (!popup) return;
#ifdef CORVANE_HAS_DROP_OFF_SCREEN
  applyTo<::DropOffVC>(popup, [&](auto& screen) {
    HAND_OVER_ORDERS(screen, orderListArray, rowOrderList(row))
    HAND_OVER(screen, latt_Drop_Value, latt_client_Value)
    HAND_OVER(screen, long_Drop_Value, long_client_Value)
    HAND_OVER(screen, isFromClientListORDashBoard, std::string("0"))
  });
#endif
  (void)row;
  addPopUpAsChild(*this, popup);
}

void ClientVC::openBatchCollect(const PatientRow& row) {
  auto popup = mainStoryboard().instantiate("BatchPopUpVC");
  if (!popup) return;
  auto handOver = [&](auto& screen) {
    HAND_OVER(screen, latt_Drop_Value, latt_client_Value)
    HAND_OVER(screen, long_Drop_Value, long_client_Value)
    HAND_OVER(screen, clientID, rowText(row, "client_id"))
    HAND_OVER(screen, orderID, rowInteger(row, "order_id"))
  };
#ifdef CORVANE_HAS_BATCH_POPUP
  applyTo<::BatchPopUpVC>(popup, handOver);
#endif
  applyTo<placeholder::BatchPopUpVC>(popup, handOver);
  addPopUpAsChild(*this, popup);
}

// ---- "Print": the patient's label

void ClientVC::startPrint() {
  if (!printManager->isConnected()) {
    labelRoad::showPrinterNotConnectedAlert(*this);
    return;
  }
  fetchLabelFile(userDefaults().stringForKey(SessionKey::techUserId).value_or(""), selectedClientID, selectedPatientID);
}

void ClientVC::fetchLabelFile(const std::string& techId, const std::string& clientId, const std::string& patientId) {
  labelRoad::fetchPatientLabelFile(*this, techId, clientId, patientId);
}

void ClientVC::handleLabelFileReply(const ServerReply& reply) { labelRoad::handleLabelFileReply(*this, reply); }

void ClientVC::downloadLabelFile(const kit::URL& link) { labelRoad::downloadLabelFile(*this, link); }

void ClientVC::handleLabelFileDownload(std::optional<kit::Data> data, std::optional<kit::URLError> error) {
  labelRoad::handleLabelFileDownload(*this, std::move(data), std::move(error));
}

void ClientVC::showFileDownloadedAlert(kit::Data data) { labelRoad::showFileDownloadedAlert(*this, std::move(data)); }

void ClientVC::printDownloadedLabel(const kit::Data& data) { labelRoad::printDownloadedLabel(*this, data); }
