// The collection pop-up's order buttons: each opens the rejection pop-up for its order, and a
// confirmed rejection takes the order off the list.

#include "client/ChangeOrderPopUpVC+Values.h"
#include "client/ChangeOrderPopUpVC.h"
#include "client/RejectOrderPopUp.h"
#include "kit/foundation/Console.h"
#include "kit/ui/Storyboard.h"
#include "ui/PopUpAppearance.h"

void ChangeOrderPopUpVC::btnOrderOneAction() { openRejectForOrder(0); }
void ChangeOrderPopUpVC::btnOrderTwoAction() { openRejectForOrder(1); }
void ChangeOrderPopUpVC::btnOrderThreeAction() { openRejectForOrder(2); }
void ChangeOrderPopUpVC::btnOrderFourAction() { openRejectForOrder(3); }
void ChangeOrderPopUpVC::btnOrderFiveAction() { openRejectForOrder(4); }
void ChangeOrderPopUpVC::btnOrderSixAction() { openRejectForOrder(5); }
void ChangeOrderPopUpVC::btnOrderSevenAction() { openRejectForOrder(6); }

void ChangeOrderPopUpVC::openRejectForOrder(size_t index) {
  if (!orderListArray.is_array() || index >= orderListArray.size()) return;
  const nlohmann::json entry = orderListArray[index];
  auto orderId = orderIdText(entry);
  if (!orderId) {
    // An entry without an order id names no order the server could reject.
    kit::console("This order has no id to reject");
    return;
  }
  rejectedOrderId = *orderId;
  rejectScope = valueOf(RejectScope::singleOrder);
  rejectOpenedFrom = valueOf(RejectOrigin::patientOrders);

  auto popup = kit::Storyboard::named("Main").instantiate("RejectOrderPopUp");
  if (!popup) return;
  if (auto reject = std::dynamic_pointer_cast<RejectOrderPopUp>(popup)) {
    reject->ORderIDs = rejectedOrderId;
    reject->rejectedPatientName = patientName;
    reject->singleRejectClientIDss = SingleRejectClientID;
    reject->rejectSinglePatientID = patientID;
    reject->rejectOrderCode = orderEntryText(entry, "ordercode");
    reject->LabTestCode = orderEntryText(entry, "labtestcode");
  }
  addPopUpAsChild(*this, popup);
}

void ChangeOrderPopUpVC::RejectedOrder(const RejectOrderPopUp* rejection) {
  const bool allOrders =
      rejection ? rejection->rejectsAllPatientOrders() : readRejectScope(rejectScope) == RejectScope::allPatientOrders;
  if (allOrders) {
    dismissPopUpAnimated(*this);
    return;
  }
  removeFirstOrder(orderListArray, rejection ? rejection->ORderIDs : rejectedOrderId);
  if (!orderListArray.is_array() || orderListArray.empty()) {
    dismissPopUpAnimated(*this);
    return;
  }
  // The ids sent later no longer carry the rejected order.
  showOrders(orderListArray);
}
