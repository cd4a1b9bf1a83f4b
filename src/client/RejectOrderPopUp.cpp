// The rejection pop-up's layout, its texts, its explanation and its reason wheel.

#include "client/RejectOrderPopUp.h"

#include <algorithm>
#include <utility>

#include "client/RejectOrderPopUp+Texts.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "ui/Controls.h"
#include "ui/LayerProperties.h"
#include "ui/PopUpLayout.h"
#include "ui/RejectReason.h"
#include "ui/Wiring.h"

namespace {

// The pop-up's full-screen view: the dim with the card in its middle. The reason field takes
// no room while hidden.
void layOutRejectOrderPopUp(RejectOrderPopUp& o, kit::View& root) {
  if (!o.viewReject) return;
  const double cardWidth = std::min(root.bounds().width(), kit::Screen::width) - 40;
  PopUpColumn column(cardWidth, 20);
  // The title takes the lines its names and tests need, never fewer than the layout's three.
  column.row(*o.lblName, std::max(66.0, o.lblName->sizeThatFits({column.width(), 0}).height), 4);
  column.row(*o.btnOrderStatus, 22, 8);
  if (!o.txtFieldReason->isHidden()) column.row(*o.txtFieldReason, 36, 8);
  column.row(*o.txtView, 110, 16);
  column.buttonPair(*o.btnCancel, *o.btnSubmit);
  o.viewReject->setFrame(centredCard(root.bounds(), 20, cardWidth, column.y() + 20));
}

}  // namespace

// ---- Layout: what the storyboard scene holds and connects

void RejectOrderPopUp::loadView() {
  btnOrderStatus = kit::View::make<kit::Label>();
  btnOrderStatus->setFont(kit::Font::system(14));
  btnOrderStatus->setTextAlignment(kit::TextAlignment::center);

  txtFieldReason = kit::View::make<kit::TextField>();
  txtFieldReason->setPlaceholder("Select Reason");
  txtFieldReason->setBorderStyle(kit::TextBorderStyle::roundedRect);

  txtView = makeNotesTextView();
  txtView->setFont(kit::Font::system(15));

  auto parts = buildPopUp({.className = "RejectOrderPopUpView",
                           .layOut = layOutRejectOrderPopUp,
                           .title = PopUpTitle{.fontSize = 17, .wraps = true},
                           .submitColor = kit::Color::systemRed(),
                           .submit = &RejectOrderPopUp::btnSubmitAction},
                          {btnOrderStatus, txtFieldReason, txtView});
  viewReject = parts.card;
  lblName = parts.title;
  btnCancel = parts.cancel;
  btnSubmit = parts.submit;
  txtFieldReason->setDelegate(sharedAs<kit::TextFieldDelegate>());
}

void RejectOrderPopUp::popUpDidLoad() {
  origin_ = readRejectOrigin(rejectOpenedFrom);
  scope_ = readRejectScope(rejectScope);

  notes_ = NotesBehaviour::attach(*txtView, kNotesPlaceholder, kit::Color::lightGray());
  setCornerRadius(*txtView, 6);

  // The client screen hands over the patient's orders and the id of its row's order; the title
  // shows that order's code.
  if (clientRowOrderId) {
    if (auto code = orderCodeFor(OrderListArrayyy, std::to_string(*clientRowOrderId))) rejectOrderCode = *code;
  }

  if (origin_ == RejectOrigin::orderDetail) {
    txtFieldReason->setHidden(true);
    lblName->setText(orderRejectTitle(rejectedPatientName, LabTestCode));
    btnOrderStatus->setText(orderStatusLine(selectedOrderCode));
  } else {
    // Asked for once the load has finished: by then the pop-up is on screen, so the
    // no-connection alert can be presented over it.
    kit::MainQueue::main().async([self = sharedAs<RejectOrderPopUp>()] { self->fetchRejectReasons(); });
    txtFieldReason->setHidden(false);
    lblName->setText(patientOrderRejectTitle(rejectedPatientName, rejectOrderCode, LabTestCode));
    btnOrderStatus->setText("");
  }

  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

bool RejectOrderPopUp::textFieldShouldReturn(kit::TextField& field) { return field.resignFirstResponder(); }

// ---- Reason field and wheel

void RejectOrderPopUp::textFieldDidBeginEditing(kit::TextField& field) {
  if (&field == txtFieldReason.get()) setUpReasonPicker();
}

void RejectOrderPopUp::setUpReasonPicker() {
  pickerReason = kit::View::make<kit::PickerView>();
  pickerReason->setDelegate(sharedAs<kit::PickerViewDelegate>());
  pickerReason->setDataSource(sharedAs<kit::PickerViewDataSource>());
  txtFieldReason->setInputView(pickerReason);
  txtFieldReason->setInputAccessoryView(
      makeReasonPickerToolbar(targetAction(*this, &RejectOrderPopUp::PickerCancelPicker),
                              targetAction(*this, &RejectOrderPopUp::PickerDonePicker)));
  pickerReason->reloadAllComponents();
}

int RejectOrderPopUp::numberOfComponentsInPickerView(kit::PickerView&) { return 1; }

int RejectOrderPopUp::pickerViewNumberOfRowsInComponent(kit::PickerView&, int) { return reasonRowCount(reasonArray); }

std::string RejectOrderPopUp::pickerViewTitleForRow(kit::PickerView&, int row, int) {
  return reasonAt(reasonArray, row).reason;
}

void RejectOrderPopUp::pickerViewDidSelectRow(kit::PickerView&, int row, int) { takeReason(row); }

void RejectOrderPopUp::takeReason(int row) {
  const auto reason = reasonAt(reasonArray, row);
  selectedPatientValue = reason.reason;
  selectedRejectedID = reason.id;
  txtFieldReason->setText(selectedPatientValue);
}

void RejectOrderPopUp::PickerDonePicker() {
  if (!selectedPatientValue.empty()) {
    txtFieldReason->setText(selectedPatientValue);
  } else if (reasonRowCount(reasonArray) > 0) {
    // Done on an untouched wheel takes the row it shows.
    takeReason(0);
  }
  txtFieldReason->resignFirstResponder();
}

void RejectOrderPopUp::PickerCancelPicker() { txtFieldReason->resignFirstResponder(); }
