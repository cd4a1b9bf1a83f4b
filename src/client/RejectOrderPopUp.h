#pragma once

// The pop-up in which the technician rejects orders, with a free-text explanation. Its opener
// sets the hand-over values and the properties below, then lays it over itself; the pop-up
// reads them when its view loads and acts on the case it was opened for:
//  - from the order detail (rejectOpenedFrom "0"): the order shown there (statusChangeTargetId)
//    is rejected with "orderrejected"; on "OK" it announces "RejectOrder", closes, and 1.5 s
//    later pushes a new dashboard over the screen it lies on;
//  - otherwise the technician also picks one of the server's reasons, and "patientorderrejected"
//    rejects all of a patient's orders (rejectScope "0", from the client screen) or the one order
//    of a collection pop-up's button (any other scope); on "OK" it announces
//    "PatientOrderRejected" and closes.
// The explanation holds at most 200 characters as the technician sees them; "Notes" until it
// is edited, and an untouched "Notes" goes out empty. Submit sends one request at a time: a tap
// while one is on its way joins it; a failure leaves everything as it was, Submit included. The
// "OK" acts only while the pop-up is still open and holds what it sent: cancelled, it reports
// nothing; with an explanation or reason changed since, it stays to send that.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "model/SharedState.h"
#include "net/ServerReply.h"
#include "net/ServerRequest.h"
#include "ui/Notes.h"
#include "ui/PopUpLayout.h"

class RejectOrderPopUp : public PopUpScreen<RejectOrderPopUp>,
                         public kit::PickerViewDataSource,
                         public kit::PickerViewDelegate,
                         public kit::TextFieldDelegate {
 public:
  const char* className() const override { return "RejectOrderPopUp"; }

  // ---- Outlets
  std::shared_ptr<kit::TextField> txtFieldReason;  // hidden from the order detail
  std::shared_ptr<kit::View> viewReject;           // the card
  std::shared_ptr<kit::Label> lblName;             // the title
  std::shared_ptr<kit::Label> btnOrderStatus;      // the order-status line under the title
  std::shared_ptr<kit::Button> btnSubmit;
  std::shared_ptr<kit::Button> btnCancel;
  std::shared_ptr<kit::TextView> txtView;  // the explanation

  // ---- Set by the opener before the view loads, and the pop-up's own state
  std::string rejectedPatientName;
  std::shared_ptr<kit::PickerView> pickerReason;              // built anew whenever the reason field begins editing
  std::string selectedPatientValue;                           // the chosen reason's text
  int64_t selectedRejectedID = 0;                             // the chosen reason's id
  nlohmann::json reasonArray = nlohmann::json::array();       // the server's `reasonlist` rows
  std::string rjectedIDS;                                     // client id, from the client screen
  std::string patientIDSS;                                    // patient id, from the client screen
  std::string singleRejectClientIDss;                         // client id, from the collection pop-up
  std::string rejectSinglePatientID;                          // patient id, from the collection pop-up
  std::string ORderIDs;                                       // the single order's id, from the collection pop-up
  nlohmann::json OrderListArrayyy = nlohmann::json::array();  // the patient's orders, from the client screen
  std::string rejectOrderCode;                                // the order code in the title
  std::string LabTestCode;                                    // the lab tests in the title

  void loadView() override;
  void popUpDidLoad() override;

  bool textFieldShouldReturn(kit::TextField& field) override;
  void textFieldDidBeginEditing(kit::TextField& field) override;

  // ---- Requests and their replies (RejectOrderPopUp+Submit.cpp)
  void postOrderRejected();
  void AfterRejectedRedirected();
  void fetchRejectReasons();
  void postPatientOrderRejected();
  void btnSubmitAction();
  // What Submit sends on the pop-up's road, from what it holds now.
  const char* rejectionEndpoint() const;
  FormFields rejectionFields() const;
  PopUpRequest submitRequest() const { return {rejectionEndpoint(), rejectionFields()}; }
  // The pop-up rejects all of a patient's orders rather than one (read when its view loaded).
  bool rejectsAllPatientOrders() const { return scope_ == RejectScope::allPatientOrders; }

  // ---- Reason wheel
  void setUpReasonPicker();
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView& picker, int row, int component) override;
  void pickerViewDidSelectRow(kit::PickerView& picker, int row, int component) override;
  void PickerCancelPicker();
  void PickerDonePicker();

 private:
  // Takes row `row` of the reasons as the chosen one.
  void takeReason(int row);
  void handleRejectionReply(const ServerReply& reply, bool orderRejected, const FormAnswer& form);

  // The case the pop-up was opened for, read when its view loaded.
  RejectOrigin origin_ = RejectOrigin::patientOrders;
  RejectScope scope_ = RejectScope::allPatientOrders;
  std::shared_ptr<NotesBehaviour> notes_;  // the explanation's placeholder and limit
};
