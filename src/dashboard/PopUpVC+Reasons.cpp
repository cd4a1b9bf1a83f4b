// The reason row of the status pop-up: the server's reasons, the wheel under the reason field
// and the choice it leaves behind.

#include "dashboard/PopUpVC.h"
#include "ui/RejectReason.h"
#include "ui/Wiring.h"

void PopUpVC::fetchRejectReasons() {
  ::fetchRejectReasons(*this, [self = sharedAs<PopUpVC>()](const nlohmann::json& reasonList) {
    // An open wheel keeps its rows; the next one is built on this list.
    self->reasonArray = reasonList;
  });
}

void PopUpVC::textFieldDidBeginEditing(kit::TextField& field) {
  if (&field == txtFieldSelectReason.get()) setUpReasonPicker();
}

void PopUpVC::setUpReasonPicker() {
  pickerReason = kit::View::make<kit::PickerView>();
  pickerReason->setDelegate(sharedAs<kit::PickerViewDelegate>());
  pickerReason->setDataSource(sharedAs<kit::PickerViewDataSource>());
  txtFieldSelectReason->setInputView(pickerReason);
  txtFieldSelectReason->setInputAccessoryView(makeReasonPickerToolbar(targetAction(*this, &PopUpVC::PickerCancelPicker),
                                                                      targetAction(*this, &PopUpVC::PickerDonePicker)));
  pickerReason->reloadAllComponents();
}

int PopUpVC::numberOfComponentsInPickerView(kit::PickerView&) { return 1; }

int PopUpVC::pickerViewNumberOfRowsInComponent(kit::PickerView&, int) { return reasonRowCount(reasonArray); }

std::string PopUpVC::pickerViewTitleForRow(kit::PickerView&, int row, int) { return reasonAt(reasonArray, row).reason; }

void PopUpVC::pickerViewDidSelectRow(kit::PickerView&, int row, int) { takeReason(row); }

void PopUpVC::takeReason(int row) {
  const auto reason = reasonAt(reasonArray, row);
  selectedPatientValue = reason.reason;
  txtFieldSelectReason->setText(selectedPatientValue);
  rejectSingleID = reason.id;
}

void PopUpVC::PickerDonePicker() {
  if (!selectedPatientValue.empty()) {
    txtFieldSelectReason->setText(selectedPatientValue);
  } else if (reasonRowCount(reasonArray) > 0) {
    // Done on an untouched wheel takes the row it shows.
    takeReason(0);
  }
  txtFieldSelectReason->resignFirstResponder();
}

void PopUpVC::PickerCancelPicker() { txtFieldSelectReason->resignFirstResponder(); }
