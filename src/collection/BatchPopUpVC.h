#pragma once

// The batch-collection pop-up: the client screen lays it over itself for one patient row to
// report that specimens of several patients (1 to 100) were collected at the facility in one
// go. The technician sets the draw date and time, the number of patients and notes; Submit
// sends "batchcollectdata" and, once the server says "OK", the client screen hears
// "PatientListReCalled", the pop-up closes, and the screen under it reminds the technician of
// the facility's refrigerator, as long as the pop-up still holds what it sent (a time corrected
// since is a request of its own, and stays). A failure keeps everything entered for another try.
//
//   auto popup = storyboard.instantiate<BatchPopUpVC>("BatchPopUpVC");
//   popup->clientID = ...; popup->orderID = ...;
//   addPopUpAsChild(*this, popup);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Date.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "net/ServerReply.h"
#include "ui/PopUpLayout.h"

class BatchPopUpVC : public PopUpScreen<BatchPopUpVC>,
                     public kit::TextFieldDelegate,
                     public kit::PickerViewDataSource,
                     public kit::PickerViewDelegate {
 public:
  const char* className() const override { return "BatchPopUpVC"; }

  // ---- Outlets
  std::shared_ptr<kit::View> viewBatchCollected;  // the card
  std::shared_ptr<kit::TextField> txtFieldDrawDate;
  std::shared_ptr<kit::TextField> txtFieldDrawTime;
  std::shared_ptr<kit::TextField> txtFieldPatient;  // patients collected
  std::shared_ptr<kit::Button> btnUpdate;
  std::shared_ptr<kit::Button> btnCancel;
  std::shared_ptr<kit::TextView> txtViewNotes;

  // ---- Inputs, set by the opener
  std::string clientID;
  int64_t orderID = 0;
  std::string latt_Drop_Value;  // the opener's position texts; the request sends the current one
  std::string long_Drop_Value;

  // ---- State
  std::shared_ptr<kit::DatePicker> pickerDate;  // the draw time's wheel once loaded
  std::shared_ptr<kit::PickerView> pickerLocality;
  std::string LocalityString;            // the chosen number of patients
  std::vector<std::string> patientList;  // "1" ... "100"

  void loadView() override;
  void popUpDidLoad() override;

  // ---- Wheels
  void dateDonePicker();
  void dateCancelPicker();
  void TimeDonePicker();
  void TimeCancelPicker();
  void localityDonePicker();
  void localityCancelPicker();
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView& picker, int row, int component) override;
  void pickerViewDidSelectRow(kit::PickerView& picker, int row, int component) override;

  // ---- Submit
  void btnSubmitAction();
  void batchCollect();
  void handleBatchCollectReply(const ServerReply& reply, const FormAnswer& form);
  // What Submit sends, from what the pop-up holds now: the count the field shows, the day of the
  // date wheel and the time of the time wheel (the pop-up's own while both still show the
  // moment it opened), the notes, and the current position.
  PopUpRequest submitRequest() const;

  bool textFieldShouldReturn(kit::TextField& field) override;
  bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                       const std::string& replacement) override;

 private:
  // The draw day and time as chosen; the fields may show them in other forms. Neither wheel goes
  // past the moment the pop-up opened.
  kit::Date openedAt_;
  kit::Date drawDay_;
  kit::Date drawTime_;
};
