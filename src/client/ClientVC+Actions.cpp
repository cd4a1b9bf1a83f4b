// The client screen's action strips: what each patient row offers, what a tap on an action or
// on the strip's header and footer buttons opens (with the values it hands over), and the
// label road of "Print".

#include <cstdlib>

#include "client/ChangeOrderPopUpVC.h"
#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "client/RejectOrderPopUp.h"
#include "collection/BatchPopUpVC.h"
#include "collection/DropOffVC.h"
#include "collection/PatientRowsScreen.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Nib.h"
#include "kit/ui/Storyboard.h"
#include "messaging/MessageVC.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "printing/LabelRoad.h"
#include "ui/LayerProperties.h"
#include "ui/PopUpAppearance.h"
#include "ui/Wiring.h"

namespace {

// Matches CustomStripEndView's 50×50 frame.
constexpr kit::Size kStripEndSize{50, 50};

// Pop-ups and messages always come from "Main", even when this screen was loaded from another
// storyboard.
kit::Storyboard& mainStoryboard() { return kit::Storyboard::named("Main"); }

}  // namespace

// ---- The strips

void ClientVC::prepareStrip(ClientCell& cell, int row) {
  // The tag carries the table row index. Every strip callback reads it back through rowAt, so a
  // reused cell must be prepared for its new row before its strip reloads.
  auto& strip = *cell.clientStatusList;
  strip.setTag(row);
  // The reuse identifier equals the nib name; viewForSupplementaryElementOfKind dequeues with that
  // same name.
  strip.registerNib(kit::Nib::named(CustomFooterView::nibName), kit::CollectionView::elementKindSectionFooter,
                    CustomFooterView::nibName);
  strip.registerNib(kit::Nib::named(CustomHeaderView::nibName), kit::CollectionView::elementKindSectionHeader,
                    CustomHeaderView::nibName);
  // This screen is the data source and delegate of every strip; the tag is what tells the strips
  // apart.
  strip.setDataSource(sharedAs<kit::CollectionViewDataSource>());
  strip.setDelegate(sharedAs<kit::CollectionViewDelegate>());
}

int ClientVC::numberOfItemsInSection(kit::CollectionView& strip, int) {
  const PatientRow* row = rowAt(strip.tag());
  // A tag with no row behind it gives an empty strip.
  if (!row) return 0;
  // The count comes from the same clientActions call as cellForItemAtIndexPath, so both agree on
  // indices.
  return static_cast<int>(clientActions(rowText(*row, "status"), rowInteger(*row, "order_type")).size());
}

std::shared_ptr<kit::CollectionViewCell> ClientVC::cellForItemAtIndexPath(kit::CollectionView& strip,
                                                                          const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ClientStatusCell>(
      strip.dequeueReusableCell(ClientStatusCell::reuseIdentifier, indexPath));
  const PatientRow* row = rowAt(strip.tag());
  if (!cell || !row) return cell;
  auto actions = clientActions(rowText(*row, "status"), rowInteger(*row, "order_type"));
  // Guards against the row's actions changing between the count and the cell request; the cell is
  // then returned unfilled.
  if (indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= actions.size()) return cell;
  const auto& action = actions[static_cast<size_t>(indexPath.item())];

  cell->lbTitle->setText(action.title);
  // Only Reject uses a red background, so only its title is white.
  cell->lbTitle->setTextColor(action.title == "Reject" ? kit::Color::white() : kit::Color::black());
  cell->imgView->setImage(kit::Image::named(action.imageName));
  auto& background = *cell->viewForBackground;
  background.setBackgroundColor(action.color);
  // Layer styling is reapplied on every dequeue, whatever the cell showed before.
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
  // Any kind other than header or footer stops the program.
  if (!footer && kind != kit::CollectionView::elementKindSectionHeader) {
    kit::console("Unexpected element kind");
    std::abort();
  }
  const int index = strip.tag();
  const PatientRow* row = rowAt(index);
  // With no row, the status is "" and the type is 0, so both buttons are hidden.
  const std::string status = row ? rowText(*row, "status") : "";
  const int64_t orderType = row ? rowInteger(*row, "order_type") : 0;

  auto view = std::dynamic_pointer_cast<CustomStripEndView>(strip.dequeueReusableSupplementaryView(
      kind, footer ? CustomFooterView::nibName : CustomHeaderView::nibName, indexPath));
  if (!view) return nullptr;
  const bool shown = footer ? showsCollectionButton(status, orderType) : showsMissedDrawButton(status, orderType);
  // Both setters are always given true; which one is called decides the effect.
  if (shown) {
    view->setShowBtn(true);
  } else {
    view->setIsHideBtn(true);
  }
  // The callback is replaced on every dequeue, so a reused view acts for its current row. It holds
  // the screen weakly and does nothing once the screen is gone. The index is fixed at dequeue time
  // and is looked up again only on tap.
  view->callbackClickToOpen = [weak = weakSelf(*this), index, footer](const std::string&) {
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
  // The visible cell's title is used when there is one; otherwise the title is recomputed from the
  // row, and it stays empty if the index is out of range.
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
  // "0" when the row has no order id.
  selectedOrderID = rowNumberText(row, "order_id");
  patientName = rowText(row, "patient_name");
  OrderTitleLabelRefer = rowText(row, "order_code");
  selectedClientID = rowText(row, "client_id");
  // Called last because the open* functions read the fields set above.
  chooseAction(title, row);
}

void ClientVC::chooseAction(const std::string& title, const PatientRow& row) {
  // An empty or unknown title does nothing. So does Collect when the order type is neither
  // newCollection nor statusChange.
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
  // openCollectScreen takes the name from the patientName field, not from the row, so the field is
  // set first.
  patientName = rowText(*row, "patient_name");
  openCollectScreen("NewCollectedViewVC", *row);
}

void ClientVC::openCollectionScreen(int index) {
  const PatientRow* row = rowAt(index);
  if (!row) return;
  patientName = rowText(*row, "patient_name");
  // The footer opens the same screen as Collect on a newCollection row; the header opens
  // NewCollectedViewVC instead.
  openCollectScreen("NewCollectedScreenVC", *row);
}

void ClientVC::openCollectScreen(const std::string& identifier, const PatientRow& row) {
  // This screen's own storyboard is preferred, with "Main" only as a fallback.
  auto& storyboard = this->storyboard() ? *this->storyboard() : mainStoryboard();
  auto screen = storyboard.instantiate(identifier);
  if (!screen) return;
  // The collection and missed-draw screens take the same values.
  if (auto rows = std::dynamic_pointer_cast<PatientRowsScreen>(screen)) {
    rows->clientID = rowText(row, "client_id");
    // 0 when the row has no order id.
    rows->orderID = rowInteger(row, "order_id");
    rows->patient_Name = patientName;
    rows->vistorID_Value = vistorIDs;
    rows->orderIDs_Value = orderiDss;
    rows->lat_NewCollected_Value = latt_client_Value;
    rows->long_NewCollected_Value = long_client_Value;
  }
  // Without a navigation controller, the screen is created but never shown.
  if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void ClientVC::openChangeOrderPopUp(const PatientRow& row) {
  // The origin is recorded in shared state before the pop-up opens.
  collectOpenedFrom = valueOf(CollectOrigin::clientVisit);
  // A client id that is no number leaves no earlier target behind: the pop-up sends nothing
  // for it.
  statusChangeTargetId = decimalInteger(selected_patient);
  auto popup = mainStoryboard().instantiate<ChangeOrderPopUpVC>("ChangeOrderPopUpVC");
  if (!popup) return;
  popup->orderListArray = rowOrderList(row);
  popup->patientID = selectedPatientID;
  popup->SingleRejectClientID = selectedClientID;
  popup->patientName = patientName;
  // Pop-ups are added as child views over this screen, while the message and collection screens
  // are pushed instead.
  addPopUpAsChild(*this, popup);
}

void ClientVC::openRejectOrderPopUp(const PatientRow& row) {
  // Both values are set before the pop-up is created, whether or not it is created.
  rejectOpenedFrom = valueOf(RejectOrigin::patientOrders);
  rejectScope = valueOf(RejectScope::allPatientOrders);
  auto popup = mainStoryboard().instantiate<RejectOrderPopUp>("RejectOrderPopUp");
  if (!popup) return;
  popup->patientIDSS = selectedPatientID;
  popup->rjectedIDS = selectedClientID;
  popup->rejectedPatientName = patientName;
  popup->OrderListArrayyy = rowOrderList(row);
  // Comma-joined names of the row's lab tests.
  popup->LabTestCode = labTestNames(row);
  addPopUpAsChild(*this, popup);
}

void ClientVC::openMessages() {
  auto messages = mainStoryboard().instantiate<MessageVC>("MessageVC");
  if (!messages) return;
  messages->screenType = "order";
  messages->orderID = selectedOrderID;
  messages->orderRef = OrderTitleLabelRefer;
  messages->selectedMessagePatientID = selectedPatientID;
  messages->selectedMessageClientID = selectedClientID;
  // The origin is set after the message screen is filled, just before the push.
  messageOpenedFrom = valueOf(MessageOrigin::clientVisit);
  if (auto navigation = navigationController()) navigation->pushViewController(messages, true);
}

void ClientVC::openDropOff(const PatientRow& row) {
  auto popup = mainStoryboard().instantiate<DropOffVC>("DropOffVC");
  if (!popup) return;
  popup->orderListArray = rowOrderList(row);
  popup->latt_Drop_Value = latt_client_Value;
  popup->long_Drop_Value = long_client_Value;
  // DropOffOrigin tells the drop-off pop-up it was opened from a client visit.
  popup->isFromClientListORDashBoard = valueOf(DropOffOrigin::clientVisit);
  addPopUpAsChild(*this, popup);
}

void ClientVC::openBatchCollect(const PatientRow& row) {
  auto popup = mainStoryboard().instantiate<BatchPopUpVC>("BatchPopUpVC");
  if (!popup) return;
  popup->latt_Drop_Value = latt_client_Value;
  popup->long_Drop_Value = long_client_Value;
  popup->clientID = rowText(row, "client_id");
  // 0 when the row has no order id.
  popup->orderID = rowInteger(row, "order_id");
  addPopUpAsChild(*this, popup);
}

// ---- "Print": the patient's label

void ClientVC::startPrint() {
  // Without a connected printer, only an alert is shown and nothing is fetched.
  if (!printManager->isConnected()) {
    labelRoad::showPrinterNotConnectedAlert(*this);
    return;
  }
  // The label is fetched for the tech id stored on the device and the client and patient chosen in
  // didSelectItemAtIndexPath.
  fetchLabelFile(storedTechId(), selectedClientID, selectedPatientID);
}

void ClientVC::fetchLabelFile(const std::string& techId, const std::string& clientId, const std::string& patientId) {
  // This and the members below only forward to the labelRoad function of the same name, passing
  // this screen, so the label flow itself lives there.
  labelRoad::fetchPatientLabelFile(*this, techId, clientId, patientId);
}

void ClientVC::handleLabelFileReply(const ServerReply& reply) { labelRoad::handleLabelFileReply(*this, reply); }

void ClientVC::downloadLabelFile(const kit::URL& link) { labelRoad::downloadLabelFile(*this, link); }

void ClientVC::handleLabelFileDownload(std::optional<kit::Data> download) {
  // The download result is moved on, so it is not copied.
  labelRoad::handleLabelFileDownload(*this, std::move(download));
}

void ClientVC::showFileDownloadedAlert(kit::Data data) { labelRoad::showFileDownloadedAlert(*this, std::move(data)); }

void ClientVC::printDownloadedLabel(const kit::Data& data) { labelRoad::printDownloadedLabel(*this, data); }
