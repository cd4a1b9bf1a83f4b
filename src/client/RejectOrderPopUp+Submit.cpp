// The rejection pop-up's requests: the reasons, and the rejection of one order or of a
// patient's orders, with what follows the server's answer.

#include <utility>

#include "client/RejectOrderPopUp+Texts.h"
#include "client/RejectOrderPopUp.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/StatusPalette.h"
#include "net/ReplyShapes.h"
#include "ui/PopUpAppearance.h"
#include "ui/RejectReason.h"

namespace {

constexpr double kRejectionToastDuration = 0.6;
constexpr double kRedirectDelay = 1.5;
// The reason sent when none was chosen (the first reason is the one the untouched wheel shows).
constexpr int64_t kFallbackReasonId = 1;

}  // namespace

void RejectOrderPopUp::fetchRejectReasons() {
  ::fetchRejectReasons(*this, [self = sharedAs<RejectOrderPopUp>()](const nlohmann::json& reasonList) {
    // An open wheel keeps its rows; the next one is built on this list.
    self->reasonArray = reasonList;
  });
}

void RejectOrderPopUp::btnSubmitAction() {
  if (origin_ == RejectOrigin::orderDetail) {
    // An order id the order list could not read names no order; nothing is sent for it.
    if (!statusChangeTargetId) {
      kit::console("No order to reject");
      return;
    }
    postOrderRejected();
    return;
  }

  lblName->setText(patientOrderRejectSubmittedTitle(rejectedPatientName, rejectedOrderId, rejectOrderCode));
  btnOrderStatus->setText("");
  if (selectedRejectedID == 0) selectedRejectedID = kFallbackReasonId;
  postPatientOrderRejected();
}

const char* RejectOrderPopUp::rejectionEndpoint() const {
  return origin_ == RejectOrigin::orderDetail ? "orderrejected" : "patientorderrejected";
}

FormFields RejectOrderPopUp::rejectionFields() const {
  const std::string techId = storedTechId();
  const std::string notes = notes_->textToSend();
  if (origin_ == RejectOrigin::orderDetail) {
    return {naming("tech_id", techId),
            naming("order_id", statusChangeTargetId ? std::to_string(*statusChangeTargetId) : std::string()),
            {"status", statusText(OrderStatus::rejected)},
            {"statusnotes", notes}};
  }
  const bool allOrders = scope_ == RejectScope::allPatientOrders;
  const int64_t reason = selectedRejectedID == 0 ? kFallbackReasonId : selectedRejectedID;
  FormFields fields{naming("tech_id", techId),
                    naming("client_id", allOrders ? rjectedIDS : singleRejectClientIDss),
                    naming("patient_id", allOrders ? patientIDSS : rejectSinglePatientID),
                    {"reason", std::to_string(reason)},
                    {"status", statusText(OrderStatus::rejected)},
                    {"statusnotes", notes}};
  // One order of a collection pop-up names itself; all of a patient's orders need no list.
  if (!allOrders) fields.push_back(naming("orderids", ORderIDs));
  fields.push_back(filledIn("latitude", appDelegate().Lat));
  fields.push_back(filledIn("longitude", appDelegate().Long));
  return fields;
}

void RejectOrderPopUp::postOrderRejected() {
  sendPopUpRequest([](RejectOrderPopUp& self, const ServerReply& reply, const FormAnswer& form) {
    self.handleRejectionReply(reply, true, form);
  });
}

void RejectOrderPopUp::postPatientOrderRejected() {
  sendPopUpRequest([](RejectOrderPopUp& self, const ServerReply& reply, const FormAnswer& form) {
    self.handleRejectionReply(reply, false, form);
  });
}

void RejectOrderPopUp::handleRejectionReply(const ServerReply& reply, bool orderRejected, const FormAnswer& form) {
  handleMessageFirstReply(
      form.sayOn(reply.isOK()).get(), reply, ReplyShapeOptions{ReplyToast{kRejectionToastDuration}}, [&] {
        auto self = sharedAs<RejectOrderPopUp>();
        form.succeeded(
            {.onTheForm =
                 [&] {
                   if (orderRejected) {
                     dismissPopUpAnimated(*this, {kRedirectDelay, [self] { self->AfterRejectedRedirected(); }});
                   } else {
                     dismissPopUpAnimated(*this);
                   }
                 },
             .serverNowHolds =
                 [&] {
                   kit::NotificationCenter::defaultCenter().post(
                       orderRejected ? NotificationName::rejectOrder : NotificationName::patientOrderRejected,
                       std::shared_ptr<kit::ViewController>(self));
                 }});
      });
}

void RejectOrderPopUp::AfterRejectedRedirected() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto& storyboard = this->storyboard() ? *this->storyboard() : kit::Storyboard::named("Main");
  if (auto home = storyboard.instantiate("HomeVC")) navigation->pushViewController(home, true);
}
