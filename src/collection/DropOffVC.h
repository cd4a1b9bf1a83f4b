#pragma once

// The drop-off pop-up: the technician records that collected specimens reached a laboratory —
// which laboratory (from the server's list, loaded when the pop-up opens), the drop date and
// time, the laboratory's sign-in number and notes. Submit sends "delivertolab"; once the server
// says "OK" the opener hears it ("PatientListReCall" for the client screen, "DropOffReCall" for
// the dashboard) and the pop-up closes, as long as it still holds what it sent (a time
// corrected since is a request of its own, and stays). A failure keeps everything entered for
// another try.
//
//   auto popup = storyboard.instantiate<DropOffVC>("DropOffVC");
//   popup->clientID = ...; popup->visitClientID = ...;            // from the dashboard
//   popup->orderListArray = ...;                                  // or from the client screen
//   popup->isFromClientListORDashBoard = valueOf(DropOffOrigin::dashboard);
//   addPopUpAsChild(*this, popup);

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "collection/DropOffModel.h"
#include "kit/foundation/Date.h"
#include "kit/ui/Button.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "net/ServerReply.h"
#include "ui/Notes.h"
#include "ui/PopUpLayout.h"

class DropOffVC : public PopUpScreen<DropOffVC>,
                  public kit::TextFieldDelegate,
                  public kit::PickerViewDataSource,
                  public kit::PickerViewDelegate {
 public:
  const char* className() const override { return "DropOffVC"; }

  // ---- Outlets
  std::shared_ptr<kit::View> viewDropOff;  // the card
  std::shared_ptr<kit::TextField> txtFieldSelectLaboratory;
  std::shared_ptr<kit::Button> btnSelectLaboratory;  // over txtFieldSelectLaboratory
  std::shared_ptr<kit::TextField> txtFieldSignInNumber;
  std::shared_ptr<kit::TextField> txtFieldDate;
  std::shared_ptr<kit::TextField> txtFieldTime;
  std::shared_ptr<kit::TextView> txtView;              // notes
  std::shared_ptr<kit::Button> viewChangeOrderStatus;  // submit
  std::shared_ptr<kit::Button> viewCancel;

  // ---- Inputs, set by the opener
  nlohmann::json orderListArray = nlohmann::json::array();  // order entries: "orderid", "ordercode", "labtestcode"
  std::string latt_Drop_Value;  // the opener's position texts; the request sends the current one
  std::string long_Drop_Value;
  std::string isFromClientListORDashBoard;  // DropOffOrigin: "0" from the client screen, "1" from the dashboard
  std::string clientID;
  int64_t visitClientID = 0;

  // ---- State
  std::string ordersIDS;
  std::optional<PickerType> currentPickerType;
  std::vector<DropOffModel> laboratory_DataArray;
  int64_t laboratory_id = 0;

  void loadView() override;
  void popUpDidLoad() override;

  // ---- Laboratories
  void getLaboratories();
  void handleLaboratoriesReply(const ServerReply& reply);
  void btnSelectLaboratoryAction();
  void applyLaboratoryChoice(kit::PickerView& picker);
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView& picker, int row, int component) override;

  // ---- Drop date and time
  void doneAction();
  void cancelAction();
  void timeDoneAction();
  void TimeCancelAction();

  // ---- Submit
  void btnChangeOrderStatusAction();
  void deliverToLab();
  void handleDeliverToLabReply(const ServerReply& reply, const FormAnswer& form);
  // What Submit sends, from what the pop-up holds now (the drop moment is the pop-up's own while
  // it is still the moment the pop-up opened).
  PopUpRequest submitRequest() const;

  bool textFieldShouldReturn(kit::TextField& field) override;
  bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                       const std::string& replacement) override;

 private:
  // The drop day as chosen; the field may show it in another form.
  kit::Date dropDay_;
  // The drop moment as sent while the wheels are untouched.
  std::string openingDropDate_;
  std::shared_ptr<NotesBehaviour> notes_;
};
