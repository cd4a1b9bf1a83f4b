// The collection pop-up's Update on its two roads, and Cancel.

#include <utility>

#include "client/ChangeOrderPopUpVC+Values.h"
#include "client/ChangeOrderPopUpVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/net/JPEG.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/StatusPalette.h"
#include "net/Reachability.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "net/Utility.h"
#include "ui/DrawMoment.h"
#include "ui/PopUpAppearance.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr double kCollectedToastDuration = 0.8;
constexpr double kRedirectDelay = 1.5;
constexpr double kPhotoQuality = 0.2;

// Both roads of a collection end with the same fields, after their own ids.
template <class Values>
FormFields withCollectedFields(FormFields ids, const Values& values) {
  FormFields fields = std::move(ids);
  fields.insert(fields.end(), {{"status", statusText(OrderStatus::collected)},
                               {"statusnotes", values.notes},
                               {"draw_locality", values.locality},
                               {"other_data", values.others},
                               {"drawdate", values.drawDate},
                               {"orderids", values.orderIds},
                               {"latitude", values.latitude},
                               {"longitude", values.longitude}});
  return fields;
}

}  // namespace

void ChangeOrderPopUpVC::btnUpdateAction() { updateStatus(); }

void ChangeOrderPopUpVC::updateStatus() {
  for (const std::string* text :
       {&txtFieldLocality->text(), &txtIFieldDrawDate->text(), &txtFieldDrawTime->text(), &txtView->text()}) {
    if (text->empty()) return;
  }
  const std::string techId = storedTechId();
  // The target is an order id on the order-detail road and a client id on the other. An id the
  // opener could not read names nothing, so nothing is sent for it.
  if (!statusChangeTargetId) {
    kit::console("No order or client to mark collected");
    return;
  }
  const CollectedValues values{notes_->textToSend(),
                               txtFieldLocality->text(),
                               txtFieldOthers->text(),
                               drawDateToSend(chosenDrawDate_, chosenDrawTime_),
                               ordersIDS,
                               appDelegate().Lat,
                               appDelegate().Long};
  if (origin_ == CollectOrigin::orderDetail) {
    postCollectedStatus(techId, *statusChangeTargetId, values);
  } else {
    uploadPatientOrderCollected(techId, *statusChangeTargetId, values);
  }
}

// ---- One order, from the order detail

void ChangeOrderPopUpVC::postCollectedStatus(const std::string& techId, int64_t orderId,
                                             const CollectedValues& values) {
  sendPopUpRequest(
      "collectedstatus", withCollectedFields({{"tech_id", techId}, {"order_id", std::to_string(orderId)}}, values),
      [](ChangeOrderPopUpVC& self, const ServerReply& reply) { self.handleCollectedStatusResponse(reply); });
}

void ChangeOrderPopUpVC::handleCollectedStatusResponse(const ServerReply& reply) {
  handleMessageFirstReply(*this, reply, ReplyShapeOptions{ReplyToast{kCollectedToastDuration}}, [this] {
    kit::NotificationCenter::defaultCenter().post(NotificationName::orderCollected,
                                                  std::shared_ptr<kit::ViewController>(shared_from_this()));
    dismissPopUpAnimated(
        *this, {kRedirectDelay, [self = sharedAs<ChangeOrderPopUpVC>()] { self->AfterCollectedRedirected(); }});
  });
}

void ChangeOrderPopUpVC::AfterCollectedRedirected() {
  // The pop-up belongs to a navigation stack through the screen it lies on; when that screen
  // has left the stack meanwhile, there is nowhere to go.
  auto navigation = navigationController();
  if (!navigation) return;
  auto& storyboard = this->storyboard() ? *this->storyboard() : kit::Storyboard::named("Main");
  if (auto home = storyboard.instantiate("HomeVC")) navigation->pushViewController(home, true);
}

// ---- The patient's orders at the visit, from the client screen

void ChangeOrderPopUpVC::uploadPatientOrderCollected(const std::string& techId, int64_t clientId,
                                                     const CollectedValues& values) {
  if (!isConnectedToNetwork()) {
    showNoInternetAlert(*this);
    return;
  }
  progressOverlay::start();
  if (!isConnectedToNetwork()) {
    Utility::shared().showAlert("Alert", "Internet Connection not Available!", *this);
    progressOverlay::stop();
    return;
  }

  MultipartUpload upload;
  upload.endpoint = "patientordercollected";
  if (captureImage) {
    if (auto jpeg = kit::encodeJPEG(*captureImage, kPhotoQuality)) {
      upload.files.push_back({std::move(*jpeg), "iosimage", "patientName.jpg", "image/jpg"});
    } else {
      kit::console("The photo could not be compressed; it is not sent");
    }
  }
  upload.filesPlace = FilePartsPlace::beforeParameters;
  upload.parameters = withCollectedFields(
      {{"tech_id", techId}, {"client_id", std::to_string(clientId)}, {"patient_id", patientID}}, values);
  upload.showProgress = true;
  upload.toastEncodingFailure = true;
  uploadMultipart(*this, std::move(upload), [self = sharedAs<ChangeOrderPopUpVC>()](const UploadReply& reply) {
    self->handlePatientOrderCollectedResponse(reply);
  });
}

void ChangeOrderPopUpVC::handlePatientOrderCollectedResponse(const UploadReply& reply) {
  // Only "OK" comes here: the upload road shows the failures itself. The pop-up stays; the
  // alert's OK takes the technician off the client screen it lies on.
  showUploadResultAlert(*this, reply.message, [weak = weakSelf(*this)] {
    auto self = weak.lock();
    if (!self) return;
    if (auto navigation = self->navigationController()) navigation->popViewController(true);
  });
}
