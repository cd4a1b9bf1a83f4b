#pragma once

// The pop-up in which the technician marks orders collected. Its opener chooses the road
// (collectOpenedFrom) and the target (statusChangeTargetId) before laying it over itself:
//  - from the order detail ("0"): the one order shown there, sent as the form request
//    "collectedstatus"; on "OK" the pop-up announces "OrderCollected" (confirmed() says whether
//    it took the reply: the detail leaves for the order list only then), closes, and 1.5 s later
//    pushes a new dashboard on the navigation stack it still belongs to (if any);
//  - from the client screen (any other value): the patient's orders at the visit, sent as the
//    multipart upload "patientordercollected" with the optional photo; the "OK" alert's button
//    pops the client screen. Each of the first seven orders gets a button that opens the order
//    rejection pop-up for that order; when the rejection is confirmed ("PatientOrderRejected")
//    the order leaves the list, and the pop-up closes once none is left.
// Whatever became of the pop-up, a success tells the screens beneath ("OrderCollected",
// "PatientOrderCollected") and says its message where the person is.
//
// The technician gives the draw locality (a wheel; "OTHER" opens a free-text row), the draw
// date and time (one wheel each, never later than the opening), notes (at most 200 characters
// as seen; "Notes" until edited, sent empty when never touched) and optionally a photo.
// Update sends nothing while a field is empty; while the same request or upload is on its way it
// joins it. What the "OK" does to the pop-up (and, after the alert, to the client screen) it
// does only while the pop-up is still open and holds what it sent.
// The draw moment goes out as "yyyy-MM-dd HH:mm:ss" of the chosen day and the chosen time of
// day, however the two fields show them.
//
//   collectOpenedFrom = valueOf(CollectOrigin::clientVisit);
//   statusChangeTargetId = clientId;
//   auto popup = kit::Storyboard::named("Main").instantiate<ChangeOrderPopUpVC>("ChangeOrderPopUpVC");
//   popup->orderListArray = row["orderlist"];  // patientName, patientID, SingleRejectClientID
//   addPopUpAsChild(*this, popup);

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/foundation/Date.h"
#include "kit/foundation/Image.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "model/SharedState.h"
#include "net/MultipartUpload.h"
#include "net/ServerReply.h"
#include "ui/Notes.h"
#include "ui/PopUpLayout.h"

class RejectOrderPopUp;

class ChangeOrderPopUpVC : public PopUpScreen<ChangeOrderPopUpVC>,
                           public kit::TextFieldDelegate,
                           public kit::PickerViewDataSource,
                           public kit::PickerViewDelegate,
                           public kit::ImagePickerControllerDelegate {
 public:
  const char* className() const override { return "ChangeOrderPopUpVC"; }

  // ---- Outlets
  std::shared_ptr<kit::View> viewPopUps;  // the card
  std::shared_ptr<kit::Label> lblTitelPatientName;
  std::shared_ptr<kit::TextField> txtFieldLocality;
  std::shared_ptr<kit::View> viewOthers;  // the row of the free text for "OTHER"
  std::shared_ptr<kit::TextField> txtFieldOthers;
  std::shared_ptr<kit::TextField> txtIFieldDrawDate;
  std::shared_ptr<kit::TextField> txtFieldDrawTime;
  std::shared_ptr<kit::TextView> txtView;  // notes
  std::shared_ptr<kit::Button> btnUpdate;
  std::shared_ptr<kit::Button> btnCancel;
  std::shared_ptr<kit::Button> btnSelectImage;  // photo from the library; shows the chosen photo
  std::shared_ptr<kit::Button> btnCamera;
  std::shared_ptr<kit::LayoutConstraint> heightConstraintView;  // height of the Others row
  std::shared_ptr<kit::Button> btnOrderOne, btnOrderTwo, btnOrderThree, btnOrderFour, btnOrderFive, btnOrderSix,
      btnOrderSeven;
  std::shared_ptr<kit::Label> lblOrderOne, lblOrderTwo, lblOrderThree, lblOrderFour, lblOrderFive, lblOrderSix,
      lblOrderSeven;

  // ---- Set by the opener before the view loads
  std::string patientName;
  std::string patientID;                                    // client screen only
  std::string SingleRejectClientID;                         // client screen only
  nlohmann::json orderListArray = nlohmann::json::array();  // client screen only

  // ---- Own state
  std::vector<std::string> localityArray;  // the wheel's codes
  std::string LocalityString;              // the code the wheel last rested on
  std::vector<std::string> allOrderIDsToDeleteArray;
  std::string ordersIDS;  // allOrderIDsToDeleteArray joined with ","
  std::shared_ptr<kit::Image> captureImage;
  std::shared_ptr<kit::PickerView> pickerLocality;
  std::shared_ptr<kit::DatePicker> pickerDrawDate;
  std::shared_ptr<kit::DatePicker> pickerDrawTime;

  // Button k and label k of the order rows, k from 0.
  std::array<std::shared_ptr<kit::Button>, 7> orderButtons() const;
  std::array<std::shared_ptr<kit::Label>, 7> orderLabels() const;

  void loadView() override;
  void popUpDidLoad() override;

  // Lays the order rows out from `list` and renews the ids sent.
  void showOrders(const nlohmann::json& list);

  // ---- Locality wheel
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView& picker, int row, int component) override;
  void pickerViewDidSelectRow(kit::PickerView& picker, int row, int component) override;
  void localityDonePicker();
  void localityCancelPicker();

  // ---- Date and time wheels
  void dateDonePicker();
  void dateCancelPicker();
  void TimeDonePicker();
  void TimeCancelPicker();

  // ---- Text fields
  bool textFieldShouldReturn(kit::TextField& field) override;
  bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                       const std::string& replacement) override;

  // ---- Photo
  void btnSelectImageActionWithSender();
  void btnCameraActionWithSender();
  void imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                             const kit::ImagePickerInfo& info) override;

  // ---- Update and Cancel (ChangeOrderPopUpVC+Update.cpp)
  void btnUpdateAction();
  void updateStatus();
  void AfterCollectedRedirected();
  // What Update sends on the pop-up's road, from what it holds now: the draw moment is the
  // pop-up's own while both wheels still show the moment it was set up; on the client screen's
  // road the photo, held as its pixels and sent compressed.
  PopUpRequest submitRequest() const;
  // The server said "OK" to what this pop-up still held, and it closed on it.
  bool confirmed() const { return confirmed_; }

  // ---- Order buttons (ChangeOrderPopUpVC+OrderButtons.cpp)
  void btnOrderOneAction();
  void btnOrderTwoAction();
  void btnOrderThreeAction();
  void btnOrderFourAction();
  void btnOrderFiveAction();
  void btnOrderSixAction();
  void btnOrderSevenAction();
  // Opens the rejection pop-up for entry `index` (from 0) of the order list.
  void openRejectForOrder(size_t index);
  // "PatientOrderRejected": the order rejected leaves the list, or the pop-up closes (all of the
  // patient's orders rejected, or none left). The order is the one `rejection` (the pop-up that
  // posted it) was sent for; without one, the one the shared rejection state names.
  void RejectedOrder(const RejectOrderPopUp* rejection = nullptr);

 private:
  void setUpDrawDatePickers();
  void setUpLocalityPicker();
  void presentImagePicker(kit::ImagePickerSourceType source);
  void observeRejections();

  void postCollectedStatus();
  void handleCollectedStatusResponse(const ServerReply& reply, const FormAnswer& form);
  void uploadPatientOrderCollected();
  void handlePatientOrderCollectedResponse(const UploadReply& reply, const FormAnswer& form);

  // The road chosen by the opener, kept from the load so a second Update goes the same way.
  CollectOrigin origin_ = CollectOrigin::clientVisit;
  // The moment the pop-up was set up: the wheels' latest date.
  kit::Date setUpMoment_;
  // The day and the time of day the technician chose (the set-up moment until a Done).
  kit::Date chosenDrawDate_;
  kit::Date chosenDrawTime_;
  std::shared_ptr<NotesBehaviour> notes_;  // the notes' placeholder and limit
  bool confirmed_ = false;
};
