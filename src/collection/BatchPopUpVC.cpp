/*
 * Drives the batch-collect card: a draw date and draw time from date wheels that cannot go past
 * the opening moment, a count of patients from a wheel of 1 to 100, and free notes. popUpDidLoad
 * fills the wheels and stamps the opening moment, which also serves as the starting draw day and
 * time. The Done handlers keep drawDay_ and drawTime_ and their fields in step. Submit checks the
 * three fields and sends submitRequest through sendPopUpRequest. On success the reply handler
 * closes the pop-up or broadcasts a patient-list refresh through form.succeeded, then shows a
 * refrigerator reminder.
 */
#include "collection/BatchPopUpVC.h"

#include "collection/DateText.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Screen.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ServerRequest.h"
#include "net/Utility.h"
#include "ui/Controls.h"
#include "ui/DatePickerInput.h"
#include "ui/DrawMoment.h"
#include "ui/Notes.h"
#include "ui/PopUpAppearance.h"
#include "ui/PopUpLayout.h"
#include "ui/RejectReason.h"
#include "ui/TextViewPlaceholder.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr double kMargin = 20;
constexpr double kFieldHeight = 40;
constexpr double kGap = 12;
constexpr double kReplyToast = 0.6;
constexpr int kMostPatients = 100;
constexpr const char* kDayFormat = "yyyy-MM-dd";
constexpr const char* kTimeFormat = "HH:mm:ss";

void layOutBatch(BatchPopUpVC& o, kit::View& root) {
  if (!o.viewBatchCollected) return;
  const double width = root.bounds().width() - 2 * kMargin;
  PopUpColumn column(width, 56, kMargin);
  for (const auto& field : {o.txtFieldDrawDate, o.txtFieldDrawTime, o.txtFieldPatient}) {
    column.row(*field, kFieldHeight, kGap);
  }
  // The notes row is 90 points tall and is followed by a double gap before the buttons.
  column.row(*o.txtViewNotes, 90, 2 * kGap);
  column.buttonPair(*o.btnCancel, *o.btnUpdate);
  o.viewBatchCollected->setFrame(centredCard(root.bounds(), kMargin, width, column.y() + kMargin));
}

}  // namespace

// ---- Layout: what the storyboard scene holds and connects

void BatchPopUpVC::loadView() {
  txtFieldDrawDate = makeTextField("Draw Date");
  txtFieldDrawTime = makeTextField("Draw Time");
  txtFieldPatient = makeTextField("Patients Collected");
  txtViewNotes = makeNotesTextView();
  auto parts = buildPopUp({.className = "BatchPopUp",
                           .layOut = layOutBatch,
                           .title = PopUpTitle{.text = "Batch Collect", .frame = popUpTitleFrame(14)},
                           .submit = &BatchPopUpVC::btnSubmitAction,
                           .finish = {.cardCornerRadius = 10}},
                          {txtFieldDrawDate, txtFieldDrawTime, txtFieldPatient, txtViewNotes});
  viewBatchCollected = parts.card;
  btnCancel = parts.cancel;
  btnUpdate = parts.submit;
  // These fields get the pop-up as their delegate, so typing is refused and Return closes their
  // wheels.
  for (const auto& field : {txtFieldDrawDate, txtFieldDrawTime, txtFieldPatient}) {
    field->setDelegate(sharedAs<kit::TextFieldDelegate>());
  }
}

void BatchPopUpVC::popUpDidLoad() {
  patientList.clear();
  // The counts are kept as text, "1" to "100"; row 0 is "1".
  for (int count = 1; count <= kMostPatients; ++count) patientList.push_back(std::to_string(count));

  const kit::Date now = kit::Date::now();
  setDatePickerInputView(*txtFieldDrawDate, *this, &BatchPopUpVC::dateDonePicker, &BatchPopUpVC::dateCancelPicker,
                         kit::DatePickerMode::date);
  setDatePickerInputView(*txtFieldDrawTime, *this, &BatchPopUpVC::TimeDonePicker, &BatchPopUpVC::TimeCancelPicker,
                         kit::DatePickerMode::time);
  for (const auto& field : {txtFieldDrawDate, txtFieldDrawTime}) {
    auto wheel = datePickerOf(*field);
    wheel->setBackgroundColor(kit::Color::white());
    wheel->setMaximumDate(now);  // a draw is never in the future
  }
  // The time wheel is kept so that choosing a new day can move it.
  pickerDate = datePickerOf(*txtFieldDrawTime);

  // The count wheel is as tall as the date wheels and stands in for the keyboard of the patient
  // field, with its own Cancel/Done toolbar.
  pickerLocality = kit::View::make<kit::PickerView>(kit::Rect{0, 0, kit::Screen::width, kDatePickerInputHeight});
  pickerLocality->setDataSource(sharedAs<kit::PickerViewDataSource>());
  pickerLocality->setDelegate(sharedAs<kit::PickerViewDelegate>());
  txtFieldPatient->setInputView(pickerLocality);
  txtFieldPatient->setInputAccessoryView(
      makeReasonPickerToolbar(targetAction(*this, &BatchPopUpVC::localityCancelPicker),
                              targetAction(*this, &BatchPopUpVC::localityDonePicker)));
  // Loading runs after the data source is set, so the wheel's rows come from patientList.
  pickerLocality->reloadAllComponents();

  // All three start at the same moment, so a Submit with untouched wheels sends the opening moment
  // as the draw.
  openedAt_ = now;
  drawDay_ = now;
  drawTime_ = now;
  txtFieldDrawDate->setText(dateText(now, kDayFormat));
  txtFieldDrawTime->setText(dateText(now, kTimeFormat));
  // A placeholder that is no text: it shows whenever the notes are empty, and the notes hold
  // as much as the technician writes.
  addPlaceholder(*txtViewNotes, kNotesPlaceholder);
  txtViewNotes->setTextColor(kit::Color::lightGray());
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

// ---- Wheels

void BatchPopUpVC::dateDonePicker() {
  if (auto wheel = datePickerOf(*txtFieldDrawDate)) {
    drawDay_ = wheel->date();
    txtFieldDrawDate->setText(dateText(drawDay_, "yyyy-MM-dd HH:mm:ss"));
    // The time wheel turns on the chosen day, so a draw yesterday afternoon can be entered this
    // morning; a time chosen for an earlier day stops at the opening moment on the opening day.
    if (pickerDate) {
      if (auto capped = followChosenDay(*pickerDate, drawDay_, drawTime_, openedAt_)) {
        drawTime_ = *capped;
        txtFieldDrawTime->setText(mediumTimeText(drawTime_));
      }
    }
  }
  txtFieldDrawDate->resignFirstResponder();
}

void BatchPopUpVC::dateCancelPicker() { txtFieldDrawDate->resignFirstResponder(); }

void BatchPopUpVC::TimeDonePicker() {
  if (pickerDate) {
    // The time is taken only on Done; Cancel leaves drawTime_ and the field as they were.
    drawTime_ = pickerDate->date();
    txtFieldDrawTime->setText(mediumTimeText(drawTime_));
  }
  txtFieldDrawTime->resignFirstResponder();
}

void BatchPopUpVC::TimeCancelPicker() { txtFieldDrawTime->resignFirstResponder(); }

void BatchPopUpVC::localityDonePicker() {
  // Done without any turn takes the first row, so the field shows "1".
  if (LocalityString.empty() && !patientList.empty()) LocalityString = patientList.front();
  txtFieldPatient->setText(LocalityString);
  txtFieldPatient->resignFirstResponder();
}

void BatchPopUpVC::localityCancelPicker() { txtFieldPatient->resignFirstResponder(); }

int BatchPopUpVC::numberOfComponentsInPickerView(kit::PickerView&) { return 1; }

int BatchPopUpVC::pickerViewNumberOfRowsInComponent(kit::PickerView&, int) {
  return static_cast<int>(patientList.size());
}

std::string BatchPopUpVC::pickerViewTitleForRow(kit::PickerView&, int row, int) {
  if (row < 0 || static_cast<size_t>(row) >= patientList.size()) return "";
  return patientList[static_cast<size_t>(row)];
}

void BatchPopUpVC::pickerViewDidSelectRow(kit::PickerView&, int row, int) {
  if (row < 0 || static_cast<size_t>(row) >= patientList.size()) return;
  // Turning only records the row; the field changes on the next Done, which takes this value.
  LocalityString = patientList[static_cast<size_t>(row)];
}

bool BatchPopUpVC::textFieldShouldReturn(kit::TextField& field) { return field.resignFirstResponder(); }

bool BatchPopUpVC::textFieldShouldChangeCharacters(kit::TextField&, kit::TextRange, const std::string&) {
  // Every field here follows its wheel, so the count stays between 1 and 100.
  return false;
}

// ---- Submit

void BatchPopUpVC::btnSubmitAction() {
  auto fail = [this](const char* text) { showToast(view(), text); };
  // The three checks run in order, and only the first failure is shown.
  if (txtFieldDrawDate->text().empty()) return fail("Please Enter Draw date");
  if (txtFieldDrawTime->text().empty()) return fail("Please Enter Draw time");
  if (txtFieldPatient->text().empty()) return fail("Please Enter patient collected to the facility");
  batchCollect();
}

PopUpRequest BatchPopUpVC::submitRequest() const {
  // The day of the date wheel and the time of the time wheel, whatever the fields show; the
  // count the field shows, not a row the wheel was turned to before Cancel.
  return {"batchcollectdata",
          {naming("tech_id", storedTechId()),
           naming("client_id", clientID),
           naming("order_id", std::to_string(orderID)),
           {"totalpatients", txtFieldPatient->text()},
           momentField("drawdate", drawDateToSend(drawDay_, drawTime_), drawDateToSend(openedAt_, openedAt_)),
           filledIn("latitude", appDelegate().Lat),
           filledIn("longitude", appDelegate().Long),
           {"notes", txtViewNotes->text()}}};
}

void BatchPopUpVC::batchCollect() {
  sendPopUpRequest([](BatchPopUpVC& self, const ServerReply& reply, const FormAnswer& form) {
    self.handleBatchCollectReply(reply, form);
  });
}

void BatchPopUpVC::handleBatchCollectReply(const ServerReply& reply, const FormAnswer& form) {
  // A reply without a message shows no toast.
  const std::string message = reply.message().value_or("");
  auto sayOn = form.sayOn(reply.isOK());
  if (sayOn && !message.empty()) showToast(sayOn->view(), message, kReplyToast);
  // The overlay stops only after the first toast has been queued.
  progressOverlay::stop();
  // A failed reply returns before form.succeeded, so the pop-up stays and its fields are kept for
  // another try.
  if (!reply.isOK()) {
    if (sayOn && !message.empty()) showToast(sayOn->view(), message, kReplyToast);
    return;
  }
  // The reminder stands on the screen under the pop-up, which stays when the pop-up goes; or,
  // once the pop-up is gone, wherever the person is.
  std::shared_ptr<kit::ViewController> remindOn = form.stillHeld() ? parent() : sayOn;
  form.succeeded({.onTheForm = [this] { dismissPopUpAnimated(*this); },
                  .serverNowHolds =
                      [this] {
                        // The pop-up goes out as the notification's object, to every screen
                        // listening for patientListReCalled.
                        kit::NotificationCenter::defaultCenter().post(
                            NotificationName::patientListReCalled,
                            std::shared_ptr<kit::ViewController>(shared_from_this()));
                      }});
  // With neither a parent nor a screen to speak on, no reminder is shown.
  if (!remindOn) return;
  auto reminder = kit::AlertController::make(
      std::nullopt, "Please Remember to check the refrigerator in this facility for any specimens",
      kit::AlertControllerStyle::alert);
  // OK only writes to the console; the reminder does nothing else.
  reminder->addAction(kit::AlertAction::make("OK", kit::AlertActionStyle::defaultStyle,
                                             [](kit::AlertAction&) { kit::console("OK Pressed"); }));
  presentWhenFree(*remindOn, reminder);
}
