#pragma once

// The add-patient pop-up: a collection screen lays it over itself to register a patient who is
// not yet on the client's list. The technician gives the first name (middle and last name may
// stay empty), the date of birth and the gender; Submit sends "addpatientdata" and, once the
// server has added the patient and said who it is, hands the new patient's id, name and date
// of birth to the delegate and closes, as long as the pop-up is still open and holds what it
// sent: a pop-up cancelled before the reply came hands nothing over (Cancel reports nothing),
// and one changed since stays with the change. A reply that does not name the patient counts as
// a failure: nothing is handed over and the pop-up stays, with its fields, for another try.
//
//   auto popup = storyboard.instantiate<AddPatientPOPUpVC>("AddPatientPOPUpVC");
//   popup->client_ID = clientID;
//   popup->delegate = sharedAs<addNewPatientDelegate>();
//   addPopUpAsChild(*this, popup);

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collection/addNewPatientDelegate.h"
#include "kit/ui/Button.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextField.h"
#include "net/ServerReply.h"
#include "ui/PopUpLayout.h"

class AddPatientPOPUpVC : public PopUpScreen<AddPatientPOPUpVC>,
                          public kit::PickerViewDataSource,
                          public kit::PickerViewDelegate,
                          public kit::TextFieldDelegate {
 public:
  enum class PickerType { Gender };

  const char* className() const override { return "AddPatientPOPUpVC"; }

  // ---- Outlets
  std::shared_ptr<kit::View> viewCorner;  // the card
  std::shared_ptr<kit::TextField> txtfieldFirstName;
  std::shared_ptr<kit::TextField> txtFieldMiddleName;
  std::shared_ptr<kit::TextField> txtFieldLastName;
  std::shared_ptr<kit::TextField> txtFieldDOB;
  std::shared_ptr<kit::TextField> txtFieldGender;
  std::shared_ptr<kit::Button> btnGender;  // over txtFieldGender
  std::shared_ptr<kit::Button> btnCancel;
  std::shared_ptr<kit::Button> btnSumbit;

  // ---- State
  std::string k_gender;   // "1" Male, "2" Female, "3" Other; sent as patient_gender
  std::string client_ID;  // set by the opener
  std::vector<std::string> gender_Array;
  std::optional<PickerType> currentPickerType;
  std::weak_ptr<addNewPatientDelegate> delegate;  // set by the opener

  void loadView() override;
  void popUpDidLoad() override;

  // ---- Date of birth
  void doneAction();
  void cancelAction();

  // ---- Gender
  void btnGenderAction();
  void showGenderPicker();
  void applyGenderChoice(kit::PickerView& picker);
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView& picker, int row, int component) override;

  // ---- Submit
  void btnSubmitAction();
  void addPatient();
  void handleAddPatientReply(const ServerReply& reply, const FormAnswer& form);
  // What Submit sends, from what the pop-up holds now.
  PopUpRequest submitRequest() const;

  bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                       const std::string& replacement) override;
};
