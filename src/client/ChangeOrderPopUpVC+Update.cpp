// The collection pop-up's Update on its two roads, and Cancel.

#include <utility>

#include "client/ChangeOrderPopUpVC+Values.h"
#include "client/ChangeOrderPopUpVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/NotificationCenter.h"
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
constexpr const char* kPhotoPartName = "iosimage";
constexpr const char* kPhotoFileName = "patientName.jpg";
constexpr const char* kPhotoType = "image/jpg";

}  // namespace

void ChangeOrderPopUpVC::btnUpdateAction() { updateStatus(); }

void ChangeOrderPopUpVC::updateStatus() {
  for (const std::string* text :
       {&txtFieldLocality->text(), &txtIFieldDrawDate->text(), &txtFieldDrawTime->text(), &txtView->text()}) {
    if (text->empty()) return;
  }
  // The target is an order id on the order-detail road and a client id on the other. An id the
  // opener could not read names nothing, so nothing is sent for it.
  if (!statusChangeTargetId) {
    kit::console("No order or client to mark collected");
    return;
  }
  if (origin_ == CollectOrigin::orderDetail) {
    postCollectedStatus();
  } else {
    uploadPatientOrderCollected();
  }
}

PopUpRequest ChangeOrderPopUpVC::submitRequest() const {
  const bool fromOrderDetail = origin_ == CollectOrigin::orderDetail;
  const std::string target = statusChangeTargetId ? std::to_string(*statusChangeTargetId) : std::string();
  // Both roads end with the same fields, after their own ids, which name the orders collected.
  PopUpRequest request{fromOrderDetail ? "collectedstatus" : "patientordercollected",
                       {naming("tech_id", storedTechId())}};
  if (fromOrderDetail) {
    request.fields.push_back(naming("order_id", target));
  } else {
    request.fields.push_back(naming("client_id", target));
    request.fields.push_back(naming("patient_id", patientID));
  }
  request.fields.insert(request.fields.end(), {{"status", statusText(OrderStatus::collected)},
                                               {"statusnotes", notes_->textToSend()},
                                               {"draw_locality", txtFieldLocality->text()},
                                               {"other_data", txtFieldOthers->text()},
                                               momentField("drawdate", drawDateToSend(chosenDrawDate_, chosenDrawTime_),
                                                           drawDateToSend(setUpMoment_, setUpMoment_)),
                                               naming("orderids", ordersIDS),
                                               filledIn("latitude", appDelegate().Lat),
                                               filledIn("longitude", appDelegate().Long)});
  if (!fromOrderDetail && captureImage) {
    request.photos.push_back({kPhotoPartName, kPhotoFileName, kPhotoType, captureImage});
  }
  return request;
}

// ---- One order, from the order detail

void ChangeOrderPopUpVC::postCollectedStatus() {
  sendPopUpRequest([](ChangeOrderPopUpVC& self, const ServerReply& reply, const FormAnswer& form) {
    self.handleCollectedStatusResponse(reply, form);
  });
}

void ChangeOrderPopUpVC::handleCollectedStatusResponse(const ServerReply& reply, const FormAnswer& form) {
  handleMessageFirstReply(
      form.sayOn(reply.isOK()).get(), reply, ReplyShapeOptions{ReplyToast{kCollectedToastDuration}}, [&] {
        form.succeeded({.onTheForm =
                            [this] {
                              confirmed_ = true;
                              dismissPopUpAnimated(*this, {kRedirectDelay, [self = sharedAs<ChangeOrderPopUpVC>()] {
                                                             self->AfterCollectedRedirected();
                                                           }});
                            },
                        .serverNowHolds =
                            [this] {
                              kit::NotificationCenter::defaultCenter().post(
                                  NotificationName::orderCollected,
                                  std::shared_ptr<kit::ViewController>(shared_from_this()));
                            }});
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

void ChangeOrderPopUpVC::uploadPatientOrderCollected() {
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

  MultipartUpload look;
  look.filesPlace = FilePartsPlace::beforeParameters;
  look.showProgress = true;
  look.toastEncodingFailure = true;
  uploadPopUpRequest(std::move(look), kPhotoQuality,
                     [](ChangeOrderPopUpVC& self, const UploadReply& reply, const FormAnswer& form) {
                       self.handlePatientOrderCollectedResponse(reply, form);
                     });
}

void ChangeOrderPopUpVC::handlePatientOrderCollectedResponse(const UploadReply& reply, const FormAnswer& form) {
  // Only "OK" comes here: the upload road shows the failures itself. The client screen hears of
  // it whatever became of the pop-up. The pop-up stays; the alert's OK takes the technician off
  // the client screen it lies on, unless the pop-up holds something else by then (it stays with
  // that, to be sent) or is gone (the alert then stands where the person is, and only says).
  form.succeeded({.serverNowHolds = [this] {
    kit::NotificationCenter::defaultCenter().post(NotificationName::patientOrderCollected,
                                                  std::shared_ptr<kit::ViewController>(shared_from_this()));
  }});
  auto sayOn = form.sayOn(true);
  if (!sayOn) return;
  showUploadResultAlert(*sayOn, reply.message, [weak = weakSelf(*this), form] {
    auto self = weak.lock();
    if (!self) return;
    form.succeeded({.onTheForm = [&] {
      if (auto navigation = self->navigationController()) navigation->popViewController(true);
    }});
  });
}
