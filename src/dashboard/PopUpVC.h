#pragma once

// The confirmation pop-up through which the dashboard reports the seven route and client
// status changes: reject or accept the whole route, accept or reject one client, en route,
// arrived, end of shift.
//
// The opener sets the kind's flag (requestPopUpKind), stores "Client_ID" for the client
// kinds, hands the pop-up the client it is opened for (clientID), and lays the pop-up over
// itself (addPopUpAsChild). When its view loads the pop-up takes the first flag that holds its
// value as its kind, for as long as it lives; with no flag set it has no kind, shows its
// layout's texts and sends nothing. Client rejection and end of shift also load the server's
// reasons and show the reason row.
//
// Submit sends the kind's request with the explanation (an untouched placeholder goes out
// empty), for the client it was opened for. The kind's flag stays until the server says "OK",
// so after an offline or failed attempt Submit can be tried again. On "OK" the kind's
// notification is posted with the pop-up as object, whatever became of the pop-up, so the
// dashboard reloads what the server now holds; while the pop-up is still open and holds what it
// sent, it is confirmed first (confirmed(): the dashboard opens directions only for a confirmed
// en route), its flag emptied and it closes. Later taps of Submit send nothing. A pop-up
// cancelled before its reply came, or whose explanation or reason changed since, is not acted
// on, and its success is said only where the person then is (ui/FormSend.h).
// Cancel closes it and, while the reject-client or arrived flag is set, posts
// "pickerNotifiedCancel" so the dashboard reloads; it changes no flag.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "model/SharedState.h"
#include "model/StatusPalette.h"
#include "net/ServerReply.h"
#include "net/ServerRequest.h"
#include "ui/Notes.h"
#include "ui/PopUpLayout.h"

class PopUpVC : public PopUpScreen<PopUpVC>,
                public kit::TextFieldDelegate,
                public kit::PickerViewDataSource,
                public kit::PickerViewDelegate {
 public:
  const char* className() const override { return "PopUpVC"; }

  // ---- Outlets
  std::shared_ptr<kit::View> viewPopUp;  // the card
  std::shared_ptr<kit::Label> lblPopUpTitle;
  std::shared_ptr<kit::Label> lblPopUpMessage;
  std::shared_ptr<kit::TextView> txtView;  // the explanation
  std::shared_ptr<kit::Button> btnSubmit;
  std::shared_ptr<kit::Button> btnCancel;
  std::shared_ptr<kit::TextField> txtFieldSelectReason;  // its input view is the reason wheel
  std::shared_ptr<kit::View> viewStack;                  // the reason row
  std::shared_ptr<kit::LayoutConstraint> heightStackView;
  std::shared_ptr<kit::LayoutConstraint> heightTextFieldConstraint;

  // ---- Input, set by the opener: the client a client kind is opened for
  std::string clientID;

  // ---- State
  // The `reasonlist` rows of the last "OK" reasons reply, as the server gave them.
  nlohmann::json reasonArray = nlohmann::json::array();
  // Built anew each time the reason field begins editing.
  std::shared_ptr<kit::PickerView> pickerReason;
  int64_t rejectSingleID = 0;        // the chosen reason's id, sent as reject_reason
  std::string selectedPatientValue;  // the chosen reason's text

  // The kind this pop-up acts on, found when its view loaded; nothing when no flag was set.
  std::optional<PopUpKind> kind() const { return kind_; }

  void loadView() override;
  void popUpDidLoad() override;

  // ---- Reason field and wheel (PopUpVC+Reasons.cpp)
  void textFieldDidBeginEditing(kit::TextField& field) override;
  void fetchRejectReasons();
  void setUpReasonPicker();
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView& picker, int row, int component) override;
  void pickerViewDidSelectRow(kit::PickerView& picker, int row, int component) override;
  void PickerCancelPicker();
  void PickerDonePicker();

  // ---- The request of the pop-up's kind, from what it holds now (nothing without a kind)
  PopUpRequest submitRequest() const;
  FormFields statusFields() const;
  // The client a client kind's request names: the one it was opened for.
  const std::string& clientId() const { return clientID; }
  // The server said "OK" to what this pop-up still held, and it closed on it.
  bool confirmed() const { return confirmed_; }

  // ---- Actions
  void btnSubmitAction();
  void btnCancelAction();

 private:
  void handleStatusReply(PopUpKind kind, const ServerReply& reply, const FormAnswer& form);
  void showReasonRow(bool shown);
  // Takes row `row` of the reasons as the chosen one.
  void takeReason(int row);

  std::optional<PopUpKind> kind_;
  std::shared_ptr<NotesBehaviour> explanation_;  // the explanation's placeholder and limit
  bool confirmed_ = false;                       // the server said "OK"
};
