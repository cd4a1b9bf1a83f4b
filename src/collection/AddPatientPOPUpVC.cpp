/*
 * Builds the add-patient card and drives it from input to reply. The date of birth can only be set
 * from its date wheel, and the gender only from a wheel alert, which stores the gender's code in
 * k_gender. Submit checks the first name, date of birth and gender, then queues addPatient, which
 * sends submitRequest through sendPopUpRequest. handleAddPatientReply treats the reply as a
 * success only when it is OK and names a patient id, and then gives form.succeeded one action that
 * reports to the delegate and closes the pop-up, and another that reports the patient as created.
 */
#include "collection/AddPatientPOPUpVC.h"

#include "collection/WheelAlert.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/MainQueue.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/DatePickerInput.h"
#include "ui/PopUpAppearance.h"
#include "ui/PopUpLayout.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

constexpr double kMargin = 20;
constexpr double kFieldHeight = 40;
constexpr double kGap = 12;
constexpr double kValidationToast = 1.0;
constexpr double kResultToast = 0.8;

struct Gender {
  const char* name;
  const char* code;
};
constexpr Gender kGenders[] = {{"Male", "1"}, {"Female", "2"}, {"Other", "3"}};

// The card in the middle of the dim: the title, the five fields and the two buttons.
void layOutAddPatient(AddPatientPOPUpVC& o, kit::View& root) {
  // The layout can run before loadView has stored the card; until then there is nothing to place.
  if (!o.viewCorner) return;
  const double width = root.bounds().width() - 2 * kMargin;
  PopUpColumn column(width, 56, kMargin);
  for (const auto& field :
       {o.txtfieldFirstName, o.txtFieldMiddleName, o.txtFieldLastName, o.txtFieldDOB, o.txtFieldGender}) {
    column.row(*field, kFieldHeight, kGap);
  }
  // The gender button takes exactly the gender field's frame, so it catches every tap there; the
  // field itself ignores touches.
  o.btnGender->setFrame(o.txtFieldGender->frame());
  column.skip(kGap);
  column.buttonPair(*o.btnCancel, *o.btnSumbit);
  // The card's height is wherever the column ended plus one margin, and the card is centred in the
  // dim.
  o.viewCorner->setFrame(centredCard(root.bounds(), kMargin, width, column.y() + kMargin));
}

}  // namespace

// ---- Layout: what the storyboard scene holds and connects

void AddPatientPOPUpVC::loadView() {
  txtfieldFirstName = makeTextField("First Name");
  txtFieldMiddleName = makeTextField("Middle Name");
  txtFieldLastName = makeTextField("Last Name");
  txtFieldDOB = makeTextField("Date of Birth");
  txtFieldGender = makeTextField("Gender");
  txtFieldGender->setUserInteractionEnabled(false);  // the gender button takes the taps
  btnGender = kit::View::make<kit::Button>();
  auto parts =
      buildPopUp({.className = "AddPatientPOPUp",
                  .layOut = layOutAddPatient,
                  .title = PopUpTitle{.text = "Add Patient", .frame = popUpTitleFrame(14)},
                  .submit = &AddPatientPOPUpVC::btnSubmitAction,
                  .finish = {.cardCornerRadius = 10, .buttonCornerRadius = 0, .buttonShadows = true}},
                 {txtfieldFirstName, txtFieldMiddleName, txtFieldLastName, txtFieldDOB, txtFieldGender, btnGender});
  viewCorner = parts.card;
  btnCancel = parts.cancel;
  btnSumbit = parts.submit;
  wire(*btnGender, *this, &AddPatientPOPUpVC::btnGenderAction);
}

void AddPatientPOPUpVC::popUpDidLoad() {
  // The date-of-birth field opens a date-only wheel with Done and Cancel in place of a keyboard.
  setDatePickerInputView(*txtFieldDOB, *this, &AddPatientPOPUpVC::doneAction, &AddPatientPOPUpVC::cancelAction,
                         kit::DatePickerMode::date);
  // Only this field gets the pop-up as its delegate, so the typing block in
  // textFieldShouldChangeCharacters applies to the date of birth alone.
  txtFieldDOB->setDelegate(sharedAs<kit::TextFieldDelegate>());
  // The list is cleared first, so a second load does not repeat the three names.
  gender_Array.clear();
  for (const auto& gender : kGenders) gender_Array.push_back(gender.name);
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

// ---- Date of birth

void AddPatientPOPUpVC::doneAction() {
  if (auto picker = datePickerOf(*txtFieldDOB)) {
    kit::DateFormatter formatter;
    // The fixed POSIX locale keeps the month/day/year digits the same whatever the device's
    // settings: the fifth of March 2001 becomes "03/05/2001".
    formatter.setLocale("en_US_POSIX");
    formatter.setDateFormat("MM/dd/yyyy");
    txtFieldDOB->setText(formatter.stringFromDate(picker->date()));
  }
  // Done closes the wheel even when the field has no date wheel attached.
  txtFieldDOB->resignFirstResponder();
}

void AddPatientPOPUpVC::cancelAction() { txtFieldDOB->resignFirstResponder(); }

bool AddPatientPOPUpVC::textFieldShouldChangeCharacters(kit::TextField&, kit::TextRange, const std::string&) {
  // The date of birth comes from its wheel only.
  return false;
}

// ---- Gender

void AddPatientPOPUpVC::btnGenderAction() {
  // The wheel shows no rows until this is set, so the type must be set before the alert opens.
  currentPickerType = PickerType::Gender;
  showGenderPicker();
}

void AddPatientPOPUpVC::showGenderPicker() {
  presentWheelAlert(*this, "Select Gender", sharedAs<kit::PickerViewDataSource>(), sharedAs<kit::PickerViewDelegate>(),
                    [weak = weakSelf(*this)](kit::PickerView& picker) {
                      if (auto self = weak.lock()) {
                        self->applyGenderChoice(picker);
                      }
                    });
}

int AddPatientPOPUpVC::numberOfComponentsInPickerView(kit::PickerView&) { return 1; }

int AddPatientPOPUpVC::pickerViewNumberOfRowsInComponent(kit::PickerView&, int) {
  // With no picker type chosen the wheel has no rows, whatever gender_Array holds.
  return currentPickerType ? static_cast<int>(gender_Array.size()) : 0;
}

std::string AddPatientPOPUpVC::pickerViewTitleForRow(kit::PickerView&, int row, int) {
  if (row < 0 || static_cast<size_t>(row) >= gender_Array.size()) return "";
  return gender_Array[static_cast<size_t>(row)];
}

void AddPatientPOPUpVC::applyGenderChoice(kit::PickerView& picker) {
  if (gender_Array.empty()) return;
  // A wheel with nothing selected reports a negative row, which becomes row 0, "Male".
  const int row = std::max(picker.selectedRow(0), 0);
  if (static_cast<size_t>(row) >= gender_Array.size()) return;
  txtFieldGender->setText(gender_Array[static_cast<size_t>(row)]);
  // The shown name is matched back to its code: "Female" sets k_gender to "2". If no name matches,
  // k_gender keeps its earlier value.
  for (const auto& gender : kGenders) {
    if (gender_Array[static_cast<size_t>(row)] == gender.name) k_gender = gender.code;
  }
}

// ---- Submit

void AddPatientPOPUpVC::btnSubmitAction() {
  auto fail = [this](const char* text) { showToast(view(), text, kValidationToast); };
  // The checks run in order and stop at the first that fails. Middle and last name are never
  // checked, and the gender check reads k_gender rather than the field's text.
  if (txtfieldFirstName->text().empty()) return fail("please select first name");
  if (txtFieldDOB->text().empty()) return fail("please select DOB");
  if (k_gender.empty()) return fail("please select Gender");
  // The request starts on a later turn of the main queue. The closure holds the pop-up strongly,
  // so it lives until addPatient has run.
  kit::MainQueue::main().async([self = sharedAs<AddPatientPOPUpVC>()] { self->addPatient(); });
}

PopUpRequest AddPatientPOPUpVC::submitRequest() const {
  // Every field is read at the moment of the call, so empty middle or last names go out as empty
  // strings.
  return {"addpatientdata",
          {{"client_id", client_ID},
           {"patient_first_name", txtfieldFirstName->text()},
           {"patient_middle_name", txtFieldMiddleName->text()},
           {"patient_last_name", txtFieldLastName->text()},
           {"patient_gender", k_gender},
           {"patient_dob", txtFieldDOB->text()}}};
}

void AddPatientPOPUpVC::addPatient() {
  sendPopUpRequest([](AddPatientPOPUpVC& self, const ServerReply& reply, const FormAnswer& form) {
    self.handleAddPatientReply(reply, form);
  });
}

void AddPatientPOPUpVC::handleAddPatientReply(const ServerReply& reply, const FormAnswer& form) {
  progressOverlay::stop();
  const JsonValue patient = reply["patientdatadetails"].at(0);
  // Only a patient the server names can go into a row: an "OK" without one would put a patient
  // "0" there, whose collection the server could not place.
  const std::optional<int64_t> id = patient["patient_id"].integer();
  const bool added = reply.isOK() && id;
  // sayOn may be empty, and then no toast is shown; it is asked with the success flag, so success
  // and failure may show on different screens.
  auto sayOn = form.sayOn(added);
  if (!added) {
    if (sayOn) showToast(sayOn->view(), "Something Went Wrong!", kResultToast, kit::ToastPosition::bottom);
    return;
  }
  if (sayOn) showToast(sayOn->view(), "Patient Added Successfully", kResultToast, kit::ToastPosition::bottom);
  // The numeric id travels as its decimal text, for example 4521 becomes "4521"; a missing name or
  // date of birth is passed as an empty string.
  const std::string patientId = std::to_string(*id);
  const std::string name = patient["patient_name"].text().value_or("");
  const std::string dob = patient["patient_dob"].text().value_or("");
  form.succeeded({.onTheForm =
                      [&] {
                        if (auto receiver = delegate.lock()) receiver->didAddPatient(patientId, name, dob);
                        dismissPopUpAnimated(*this);
                      },
                  .serverNowHolds =
                      [&] {
                        if (auto receiver = delegate.lock()) receiver->didCreatePatient(patientId, name, dob);
                      }});
}
