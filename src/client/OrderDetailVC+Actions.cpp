// The order detail's action buttons, what each one opens, and what the screen does when an
// order pop-up reports a change.

#include <algorithm>
#include <any>
#include <cmath>

#include "client/ChangeOrderPopUpVC.h"
#include "client/ClientRows.h"
#include "client/OrderDetailAllButtonCell.h"
#include "client/OrderDetailVC+Content.h"
#include "client/OrderDetailVC.h"
#include "client/OrderVC+Rows.h"
#include "client/RejectOrderPopUp.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "model/NotificationNames.h"
#include "model/SharedState.h"
#include "net/JsonValue.h"
#include "printing/LabelRoad.h"
#include "ui/LayerProperties.h"
#include "ui/PopUpAppearance.h"
#include "ui/Wiring.h"

namespace {

// A key that is absent, or whose value gives no text, yields an empty string, so each pop-up field
// still gets a value.
std::string textOf(const nlohmann::json& section, const char* key) {
  return JsonValue(&section)[key].text().value_or("");
}

}  // namespace

// ---- The buttons

void OrderDetailVC::chooseActionButtons() {
  // A status outside the known ones keeps the buttons of the previous reply.
  if (auto actions = orderDetailActions(statusCollected)) {
    // The three arrays are cleared and refilled together and stay parallel: cellForItemAtIndexPath
    // reads one title, image and colour at the same index.
    TitleArray.clear();
    ImageArray.clear();
    uiColourArray.clear();
    for (const auto& action : *actions) {
      TitleArray.push_back(action.title);
      ImageArray.push_back(kit::Image::named(action.imageName));
      uiColourArray.push_back(action.color);
    }
  }
  // Reloads in both branches, so the row is redrawn even when the previous buttons are kept.
  AllCollectionButtonList->reloadData();
}

// The button count comes from the titles alone; images and colours are read only where their
// arrays reach.
int OrderDetailVC::numberOfItemsInSection(kit::CollectionView&, int) { return static_cast<int>(TitleArray.size()); }

std::shared_ptr<kit::CollectionViewCell> OrderDetailVC::cellForItemAtIndexPath(kit::CollectionView& collection,
                                                                               const kit::IndexPath& indexPath) {
  auto cell =
      std::static_pointer_cast<OrderDetailAllButtonCell>(collection.dequeueReusableCell(reuseIdentifier, indexPath));
  // A null from the dequeue stays null after the static cast and is handed back as is.
  if (!cell) return cell;
  const auto item = static_cast<size_t>(indexPath.item());
  // The index is within TitleArray, since numberOfItemsInSection takes the item count from it.
  const std::string& title = TitleArray[item];
  cell->lblText->setText(title);
  cell->lblText->setTextColor(orderDetailActionTitleColor(title));
  cell->imgView->setImage(item < ImageArray.size() ? ImageArray[item] : nullptr);
  if (item < uiColourArray.size()) cell->viewBtn->setBackgroundColor(uiColourArray[item]);
  // The border and corner are set on every dequeue, because a reused cell may come back from
  // another item.
  setCornerRadius(*cell->viewBtn, 3);
  setBorderWidth(*cell->viewBtn, 2);
  setBorderColor(*cell->viewBtn, kit::Color::lightGray());
  return cell;
}

std::optional<kit::Size> OrderDetailVC::sizeForItemAtIndexPath(kit::CollectionView& collection, const kit::IndexPath&) {
  // At least 1, so an empty button row does not divide by zero.
  const double count = static_cast<double>(std::max<size_t>(TitleArray.size(), 1));
  // The buttons stand side by side, one column each, at the layout's line spacing.
  const double spacing = collection.collectionViewLayout().minimumLineSpacing;
  // Worked example: with a 355-point row, 4 buttons and 8-point spacing, (355 - 3 × 8) / 4 =
  // 82.75, which is floored to 82.
  const double shared = std::floor((collection.bounds().width() - (count - 1) * spacing) / count);
  // Capped at the cell's own width, so that a few buttons keep their normal size instead of
  // stretching across the row.
  return kit::Size{std::min(OrderDetailAllButtonCell::width, shared), OrderDetailAllButtonCell::height};
}

void OrderDetailVC::didSelectItemAtIndexPath(kit::CollectionView&, const kit::IndexPath& indexPath) {
  handleOrderAction(indexPath);
}

void OrderDetailVC::handleOrderAction(const kit::IndexPath& indexPath) {
  const auto item = static_cast<size_t>(indexPath.item());
  // A tap on an item past the titles is ignored.
  if (item >= TitleArray.size()) return;
  const std::string title = TitleArray[item];
  // When the collection hands back the tapped cell, its label is set again to the title.
  if (auto cell = std::dynamic_pointer_cast<OrderDetailAllButtonCell>(
          AllCollectionButtonList->cellForItemAtIndexPath(indexPath))) {
    cell->lblText->setText(title);
  }

  // A tap is dispatched on the exact title text, so these strings must match the titles that
  // orderDetailActions gives.
  if (title == "Print") {
    printOrderLabel();
  } else if (title == "Collect") {
    openCollectPopUp();
  } else if (title == "Reject") {
    openRejectPopUp();
  } else if (title == "Message") {
    kit::console("Message");
    // Opens the order's conversation with the order id and the order code.
    pushOrderMessages(*this, selected_order, orderRef);
  }
  // "Drop Off" has no action on this screen: the drop-off pop-up works on a patient's order
  // list, which the client screen opens it with.
}

void OrderDetailVC::printOrderLabel() {
  kit::console("Print");
  // The label file is fetched only when the printer is ready, with an empty third argument.
  if (labelRoad::printerReadyForLabel(*this)) labelRoad::fetchLabelFile(*this, selected_order, "");
}

void OrderDetailVC::openCollectPopUp() {
  // Records this screen as where the collection pop-up was opened from, before the pop-up is
  // built.
  collectOpenedFrom = valueOf(CollectOrigin::orderDetail);
  kit::console("Collect");
  auto popup = kit::Storyboard::named("Main").instantiate("ChangeOrderPopUpVC");
  if (!popup) return;
  // The pop-up marks collected the order this id names. An id that cannot be read names no
  // order: it is cleared, so that the pop-up cannot send an earlier screen's id instead.
  statusChangeTargetId = decimalInteger(selectedOrderIdText);
  // The patient name is filled only when the pop-up is a ChangeOrderPopUpVC.
  if (auto collect = std::dynamic_pointer_cast<ChangeOrderPopUpVC>(popup)) {
    collect->patientName = textOf(patient_Detail, "Patient_name");
  }
  addPopUpAsChild(*this, popup);
}

void OrderDetailVC::openRejectPopUp() {
  kit::console("Reject");
  rejectOpenedFrom = valueOf(RejectOrigin::orderDetail);
  // The order id is read as number text. Without it no pop-up opens, and rejectedOrderId keeps
  // whatever it held before.
  auto orderId = JsonValue(&Order_Detail)["Order_id"].numberText();
  if (!orderId) return;  // no order to reject
  auto popup = kit::Storyboard::named("Main").instantiate("RejectOrderPopUp");
  if (!popup) return;
  // The id is stored only once both the order id and the pop-up exist.
  rejectedOrderId = *orderId;
  if (auto reject = std::dynamic_pointer_cast<RejectOrderPopUp>(popup)) {
    reject->rejectedPatientName = textOf(patient_Detail, "Patient_name");
    // For example, lab tests named CBC and Lipid give "CBC,Lipid".
    reject->LabTestCode = labTestCodes(LabTest_Array);
    reject->rejectOrderCode = textOf(Order_Detail, "Order_code");
  }
  kit::console(jsonDescription(LabTest_Array));
  addPopUpAsChild(*this, popup);
}

void OrderDetailVC::btnBackAction(kit::Control&) {
  // Pops back with animation, and does nothing when the screen is not in a navigation stack.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Caches the printer's connection state when the print manager reports a change.
void OrderDetailVC::connectionStatusChanged() { isConnected = printManager->isConnected(); }

// ---- Notifications

void OrderDetailVC::registerObservers() {
  auto& center = kit::NotificationCenter::defaultCenter();
  // Both handlers capture a weak pointer, so the notification center does not keep the screen
  // alive. After the screen is gone, lock fails and the notification is ignored.
  auto weak = weakSelf(*this);
  center.addObserver(weak, NotificationName::orderCollected, [weak](const kit::Notification& notification) {
    if (auto self = weak.lock()) self->handleOrderCollected(notification);
  });
  center.addObserver(weak, NotificationName::rejectOrder, [weak](const kit::Notification&) {
    if (auto self = weak.lock()) self->handleOrderRejected();
  });
}

void OrderDetailVC::handleOrderCollected(const kit::Notification& notification) {
  // The pointer form of any_cast gives null when the object is not a shared_ptr to a view
  // controller, including when it is empty.
  const auto* sender = std::any_cast<std::shared_ptr<kit::ViewController>>(&notification.object);
  auto collection = sender ? std::dynamic_pointer_cast<ChangeOrderPopUpVC>(*sender) : nullptr;
  // Only a ChangeOrderPopUpVC that has not confirmed keeps the screen in place. Any other sender,
  // or none, also pops back.
  if (!collection || collection->confirmed()) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
  }
  // The order is asked for again in every case, including after the pop.
  reloadOrderDetails();
}

// A rejection only refreshes the order, and the screen stays where it is.
void OrderDetailVC::handleOrderRejected() { reloadOrderDetails(); }
