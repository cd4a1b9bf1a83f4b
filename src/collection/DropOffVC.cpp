/*
 * Runs the drop-off pop-up. On load it asks for "laboratorieslist", fills the date and time with
 * the current moment and gathers the order ids. The laboratory is chosen on a wheel alert backed
 * by this class's picker methods; the date and time come from date-picker input views. Submit
 * checks the laboratory, date and time, then sends "delivertolab". An "OK" reply closes the pop-up
 * and posts a notification chosen by where it was opened from, while a failure keeps what was
 * entered.
 */
#include "collection/DropOffVC.h"

#include "collection/DateText.h"
#include "collection/WheelAlert.h"
#include "kit/foundation/NotificationCenter.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/DatePickerInput.h"
#include "ui/DrawMoment.h"
#include "ui/LayerProperties.h"
#include "ui/PopUpAppearance.h"
#include "ui/PopUpLayout.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr double kMargin = 20;
constexpr double kFieldHeight = 40;
constexpr double kGap = 12;
constexpr double kToast = 0.8;
// The server reads the drop day in this form, whatever the field shows.
constexpr const char* kSentDayFormat = "yyyy-MM-dd";
// The date field shows this form after a wheel choice but starts in kSentDayFormat. The request
// always formats dropDay_ itself, so the field's form never reaches the server.
constexpr const char* kShownDayFormat = "dd-MM-yyyy";
constexpr const char* kTimeFormat = "HH:mm:ss";
// The laboratory wheel's alert is wider than its wheel, as the dashboard's is.
constexpr double kLaboratoryAlertWidth = 320;

void layOutDropOff(DropOffVC& o, kit::View& root) {
  if (!o.viewDropOff) return;
  const double width = root.bounds().width() - 2 * kMargin;
  PopUpColumn column(width, 56, kMargin);
  column.row(*o.txtFieldSelectLaboratory, kFieldHeight, kGap);
  // The button covers the laboratory field exactly, so taps on the field reach
  // btnSelectLaboratoryAction.
  o.btnSelectLaboratory->setFrame(o.txtFieldSelectLaboratory->frame());
  for (const auto& field : {o.txtFieldDate, o.txtFieldTime, o.txtFieldSignInNumber}) {
    column.row(*field, kFieldHeight, kGap);
  }
  column.row(*o.txtView, 90, 2 * kGap);
  column.buttonPair(*o.viewCancel, *o.viewChangeOrderStatus);
  // The card is as tall as the column's end plus one margin, centred in the root's bounds.
  o.viewDropOff->setFrame(centredCard(root.bounds(), kMargin, width, column.y() + kMargin));
}

}  // namespace

// ---- Layout: what the storyboard scene holds and connects

void DropOffVC::loadView() {
  txtFieldSelectLaboratory = makeTextField("Select Laboratory");
  txtFieldSelectLaboratory->setUserInteractionEnabled(false);  // the button over it takes the taps
  btnSelectLaboratory = kit::View::make<kit::Button>();
  txtFieldDate = makeTextField("Date");
  txtFieldTime = makeTextField("Time");
  txtFieldSignInNumber = makeTextField("Sign In Number");
  txtView = makeNotesTextView();
  auto parts = buildPopUp(
      {.className = "DropOffPopUp",
       .layOut = layOutDropOff,
       .title = PopUpTitle{.text = "Drop Off", .frame = popUpTitleFrame(14)},
       .submit = &DropOffVC::btnChangeOrderStatusAction,
       .finish = {.cardCornerRadius = 10}},
      {txtFieldSelectLaboratory, btnSelectLaboratory, txtFieldDate, txtFieldTime, txtFieldSignInNumber, txtView});
  viewDropOff = parts.card;
  viewCancel = parts.cancel;
  viewChangeOrderStatus = parts.submit;
  // Only the date, time and sign-in fields get this class as delegate; the laboratory field takes
  // no input.
  for (const auto& field : {txtFieldDate, txtFieldTime, txtFieldSignInNumber}) {
    field->setDelegate(sharedAs<kit::TextFieldDelegate>());
  }
  wire(*btnSelectLaboratory, *this, &DropOffVC::btnSelectLaboratoryAction);
}

void DropOffVC::popUpDidLoad() {
  getLaboratories();
  // The notes take as much as the technician writes; emptied, they show "Notes" again.
  notes_ = NotesBehaviour::attach(*txtView, kNotesPlaceholder, kit::Color::lightGray(),
                                  {.characterLimit = std::nullopt, .typedTextColor = kit::Color::black()});
  setCornerRadius(*txtView, 10);
  dropDay_ = kit::Date::now();
  txtFieldDate->setText(dateText(dropDay_, kSentDayFormat));
  txtFieldTime->setText(dateText(dropDay_, kTimeFormat));
  // openingDropDate_ holds the opening moment in the sent form, and submitRequest hands it to
  // momentField beside the current value.
  openingDropDate_ = dateText(dropDay_, kSentDayFormat) + " " + txtFieldTime->text();
  setDatePickerInputView(*txtFieldDate, *this, &DropOffVC::doneAction, &DropOffVC::cancelAction,
                         kit::DatePickerMode::date);
  setDatePickerInputView(*txtFieldTime, *this, &DropOffVC::timeDoneAction, &DropOffVC::TimeCancelAction,
                         kit::DatePickerMode::time);
  // The list is rebuilt from orderListArray's numeric "orderid" values, joined with ",". For
  // example, [{"orderid":12},{"orderid":"x"},{"orderid":40}] gives "12,40".
  ordersIDS.clear();
  if (orderListArray.is_array()) {
    for (const auto& order : orderListArray) {
      // An entry without a numeric order id names no order the laboratory could receive.
      const JsonValue id = JsonValue(&order)["orderid"];
      if (!id.raw() || !id.raw()->is_number()) continue;
      if (auto text = id.numberText()) ordersIDS += (ordersIDS.empty() ? "" : ",") + *text;
    }
  }
  // Lays the view out at once, so layOutDropOff runs now rather than on the next layout pass.
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

// ---- Laboratories

void DropOffVC::getLaboratories() {
  sendFormRequest(*this, "laboratorieslist", {},
                  [self = sharedAs<DropOffVC>()](const ServerReply& reply) { self->handleLaboratoriesReply(reply); });
}

void DropOffVC::handleLaboratoriesReply(const ServerReply& reply) {
  progressOverlay::stop();
  // A failed reply keeps any laboratories already listed.
  if (!reply.isOK()) {
    showToast(view(), "No Laboratory found", kToast);
    return;
  }
  laboratory_DataArray.clear();
  for (const JsonValue& row : reply["laboratorieslist"].elements()) {
    // One non-object row empties the whole list and stops: rows [object, 7, object] leave no
    // laboratories, not two.
    if (!row.isObject()) {
      laboratory_DataArray.clear();
      return;
    }
    laboratory_DataArray.push_back(dropOffModelFromDictionary(row));
  }
}

void DropOffVC::btnSelectLaboratoryAction() {
  // Setting the type is what gives the wheel its rows; until then
  // pickerViewNumberOfRowsInComponent answers 0.
  currentPickerType = PickerType::laboratory;
  presentWheelAlert(
      *this, "Choose Laboratory", sharedAs<kit::PickerViewDataSource>(), sharedAs<kit::PickerViewDelegate>(),
      [weak = weakSelf(*this)](kit::PickerView& picker) {
        if (auto self = weak.lock()) self->applyLaboratoryChoice(picker);
      },
      kLaboratoryAlertWidth);
}

void DropOffVC::applyLaboratoryChoice(kit::PickerView& picker) {
  const int row = picker.selectedRow(0);
  // A wheel that was drawn empty has no row, also when the list arrived while it was open.
  if (laboratory_DataArray.empty() || row < 0 || static_cast<size_t>(row) >= laboratory_DataArray.size()) return;
  const DropOffModel& laboratory = laboratory_DataArray[static_cast<size_t>(row)];
  // A laboratory without an id sends laboratory_id "0", and one without a name leaves the field
  // showing "".
  laboratory_id = laboratory.laboratoryId.value_or(0);
  txtFieldSelectLaboratory->setText(laboratory.laboratoryName.value_or(""));
}

int DropOffVC::numberOfComponentsInPickerView(kit::PickerView&) { return 1; }

int DropOffVC::pickerViewNumberOfRowsInComponent(kit::PickerView&, int) {
  return currentPickerType ? static_cast<int>(laboratory_DataArray.size()) : 0;
}

std::string DropOffVC::pickerViewTitleForRow(kit::PickerView&, int row, int) {
  if (!currentPickerType || row < 0 || static_cast<size_t>(row) >= laboratory_DataArray.size()) return "";
  return laboratory_DataArray[static_cast<size_t>(row)].laboratoryName.value_or("");
}

// ---- Drop date and time

void DropOffVC::doneAction() {
  if (auto picker = datePickerOf(*txtFieldDate)) {
    // Only the day part of dropDay_ is used later; submit replaces its time of day with the time
    // field's text.
    dropDay_ = picker->date();
    txtFieldDate->setText(dateText(dropDay_, kShownDayFormat));
  }
  txtFieldDate->resignFirstResponder();
}

// Cancelling keeps the previous day in both dropDay_ and the field.
void DropOffVC::cancelAction() { txtFieldDate->resignFirstResponder(); }

void DropOffVC::timeDoneAction() {
  // The chosen time lives only in the field's text, which submitRequest reads as it is.
  if (auto picker = datePickerOf(*txtFieldTime)) txtFieldTime->setText(dateText(picker->date(), kTimeFormat));
  txtFieldTime->resignFirstResponder();
}

void DropOffVC::TimeCancelAction() { txtFieldTime->resignFirstResponder(); }

bool DropOffVC::textFieldShouldReturn(kit::TextField& field) { return field.resignFirstResponder(); }

bool DropOffVC::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange, const std::string&) {
  // The date and the time come from their wheels only.
  return &field != txtFieldDate.get() && &field != txtFieldTime.get();
}

// ---- Submit

void DropOffVC::btnChangeOrderStatusAction() {
  auto fail = [this](const char* text) { showToast(view(), text, kToast); };
  // The checks run in this order, and only the first empty field gets a toast; the sign-in number
  // and notes may stay empty.
  if (txtFieldSelectLaboratory->text().empty()) return fail("please enter laboratory name");
  if (txtFieldDate->text().empty()) return fail("please enter date");
  if (txtFieldTime->text().empty()) return fail("please enter time");
  deliverToLab();
}

PopUpRequest DropOffVC::submitRequest() const {
  // drop_date is dropDay_'s day in kSentDayFormat, then a space, then the time field's text. A
  // time of 14:05:00 therefore ends the value with " 14:05:00".
  return {"delivertolab",
          {naming("tech_id", storedTechId()),
           naming("orderids", ordersIDS),
           {"laboratory_id", std::to_string(laboratory_id)},
           momentField("drop_date", dateText(dropDay_, kSentDayFormat) + " " + txtFieldTime->text(), openingDropDate_),
           {"signin_no", txtFieldSignInNumber->text()},
           {"notes", notes_ ? notes_->textToSend() : ""},
           filledIn("latitude", appDelegate().Lat),
           filledIn("longitude", appDelegate().Long),
           naming("client_id", clientID),
           naming("visit_client_id", std::to_string(visitClientID))}};
}

void DropOffVC::deliverToLab() {
  sendPopUpRequest([](DropOffVC& self, const ServerReply& reply, const FormAnswer& form) {
    self.handleDeliverToLabReply(reply, form);
  });
}

void DropOffVC::handleDeliverToLabReply(const ServerReply& reply, const FormAnswer& form) {
  progressOverlay::stop();
  if (!reply.isOK()) {
    // On failure the toast goes wherever form.sayOn(false) points, if anywhere. The pop-up stays
    // open with every entry kept for another try.
    if (auto on = form.sayOn(false)) showToast(on->view(), "Something Went Wrong!", kToast);
    return;
  }
  form.succeeded({.onTheForm = [this] { dismissPopUpAnimated(*this); },
                  .serverNowHolds =
                      [this] {
                        // A pop-up opened from a client visit posts patientListReCall; one opened
                        // from anywhere else posts dropOffReCall. Both carry this controller as
                        // the object.
                        const bool fromClientScreen =
                            isFromClientListORDashBoard == valueOf(DropOffOrigin::clientVisit);
                        kit::NotificationCenter::defaultCenter().post(
                            fromClientScreen ? NotificationName::patientListReCall : NotificationName::dropOffReCall,
                            std::shared_ptr<kit::ViewController>(shared_from_this()));
                      }});
}
