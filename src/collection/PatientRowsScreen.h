#pragma once

// What the two screens of a visit's patient rows share: the collection screen
// (NewCollectedScreenVC) and the missed-draw screen (NewCollectedViewVC). Both show the order
// line, a draw date and time, and a table of one to ten patient rows; both load the visit's
// patients and tube kinds once ("getpatientsdata"), add rows at the top and remove any row but
// the last, and give each row the same actions: the patient and locality wheels, the tube
// picker, a photo from the library or the camera, the add-patient pop-up and the birth-date
// wheel at the bottom. What each screen sends, and the few places where their rows differ, are
// theirs (the hooks below).
//
// Each row's button finds its row from where the button is, never from a tag, and makes it the
// current row; the answers that come back later (a chosen patient or locality, tubes from the
// tube picker, a photo, a birth date) go to the row that was current when the action began, also
// when rows were added or removed meanwhile, and nowhere once that row is gone. A new patient
// goes to the row whose "+" opened the add-patient pop-up, whatever row was touched since.
//
// Files: PatientRowsScreen.cpp (layout, set-up, the rows table, date and time, the visit's
// lists), +Rows.cpp (adding, removing and choosing), +RowActions.cpp (tubes, photo, new
// patient, birth date).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collection/CollectionRows.h"
#include "collection/NewCollectedTableCell.h"
#include "collection/addNewPatientDelegate.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/ViewController.h"
#include "net/FormField.h"

class PatientRowsScreen : public kit::ViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::TextFieldDelegate,
                          public kit::PickerViewDataSource,
                          public kit::PickerViewDelegate,
                          public kit::ImagePickerControllerDelegate,
                          public addNewPatientDelegate {
 public:
  // What the choice wheel shows; the text values are the case names. Tubes are chosen in the
  // tube picker and technicians only on the missed-draw screen.
  enum class PickerType { patient, tubeDrawn, Locality, technician };
  static const char* valueOf(PickerType kind);

  static constexpr size_t kMostRows = 10;

  // ---- Set by the opener before the view loads
  std::string clientID;
  int64_t orderID = 0;
  std::string patient_Name;
  int64_t vistorID_Value = 0;
  std::string orderIDs_Value;
  // The client screen hands over its position too; the screens read the current one instead.
  std::string lat_NewCollected_Value;
  std::string long_NewCollected_Value;

  // ---- Outlets
  std::shared_ptr<kit::Button> btnBack;
  std::shared_ptr<kit::Label> lblTItleName;
  std::shared_ptr<kit::Label> lblChangeOrderStatusNo;
  std::shared_ptr<kit::TextField> txtFieldDate;
  std::shared_ptr<kit::TextField> txtFieldTime;
  std::shared_ptr<kit::TableView> TBLPatientList;
  std::shared_ptr<kit::Button> btnAddRow;
  std::shared_ptr<kit::Button> btnUpdate;
  std::shared_ptr<kit::Button> btnCancel;
  std::shared_ptr<kit::LayoutConstraint> heightConstraintTBL;
  std::shared_ptr<kit::ScrollView> scrollContent;  // everything below the navigation bar

  // ---- State
  RowList ten_patient_Array;
  PatientList patientList_Array;
  TubeList tubeList_Array;
  TubeList select_Tube_List_Array;
  int selectedDOBIndex = 0;
  std::vector<std::string> localityArray;
  std::optional<PickerType> currentPickerType;
  std::shared_ptr<kit::DatePicker> datePickerDOB;
  std::shared_ptr<kit::Toolbar> toolBarDOB;

  void loadView() override;
  void viewDidLoad() override;

  // ---- Bar and buttons
  void btnBackAction();
  void btnCancelAction();
  void btnAddNewRowAction();
  virtual void btnUpdateAction() = 0;
  void doneAction();
  void cancelAction();
  void timeDoneAction();
  void TimeCancelAction();
  bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                       const std::string& replacement) override;

  // ---- The rows table
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;
  void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell, const kit::IndexPath& path) override;
  void fitTableHeight();
  // The cell of row `row` while it is on screen.
  std::shared_ptr<NewCollectedTableCell> cellOfRow(int row);

  // ---- Row buttons (the sender is the tapped button)
  void btnPatientActionWithSender(kit::Control& sender);
  void btnPatientDOVActionWithSender(kit::Control& sender);
  void btnDrawLocalityActionWithSender(kit::Control& sender);
  void btnTubeDrawnActionWithSender(kit::Control& sender);
  void btnSelectImageActionWithSender(kit::Control& sender);
  void btnCameraActionWithSender(kit::Control& sender);
  void btnPlusActionWithSender(kit::Control& sender);
  void btnRemoveRowActionWithSender(kit::Control& sender);

  // ---- The choice wheel
  void showChoicePicker(PickerType kind);
  virtual void applyChoice(kit::PickerView& picker, PickerType kind);
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView& picker, int row, int component) override;

  // ---- The visit's lists
  void loadPatientsData(const std::string& techId, const std::string& clientId, int64_t visitId,
                        const std::string& orderIds);
  void handlePatientsData(const ServerReply& reply);

  // ---- Row actions (PatientRowsScreen+RowActions.cpp)
  void openTubeDrawnPopup(kit::Control& sender);
  void brandReceivedNotificationWithNotification(const kit::Notification& notification);
  void presentImagePicker(kit::Control& sender, kit::ImagePickerSourceType source);
  void imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                             const kit::ImagePickerInfo& info) override;
  virtual void storePickedImage(const std::shared_ptr<kit::Image>& image);
  void openAddPatientPopup(kit::Control& sender);
  void didAddPatient(const std::string& patientId, const std::string& name, const std::string& dob) override;
  // A patient the server added joins the patients the rows choose from, once.
  void didCreatePatient(const std::string& patientId, const std::string& name, const std::string& dob) override;
  void showDOBPicker(kit::Control& sender);
  void dateChanged();
  void onDoneButtonClick();

 protected:
  // ---- What each screen adds
  // The layout's name of the screen's root view.
  virtual const char* layoutName() const = 0;
  // The row cell: its class is registered with the table under its reuse identifier.
  virtual void registerRowCell(kit::TableView& table) = 0;
  virtual const char* rowCellIdentifier() const = 0;
  virtual double rowHeight() const = 0;
  // After the shared configuration of row `row`'s cell: the screen's own buttons and fields.
  virtual void configureRowCell(NewCollectedTableCell& cell, int row) = 0;
  // A picked photo is now the row's: how the row's cell shows it.
  virtual void showRowPhoto(NewCollectedTableCell& cell, const std::shared_ptr<kit::Image>& image) = 0;
  // The add-row button was tapped with every row taken.
  virtual void rowsAreFull() {}

  // The row of a tapped button, from the button's place in the table; nothing when none.
  std::optional<int> rowOfButton(const kit::Control& sender);
  // Makes the row of a tapped button the current row; its index, or nothing.
  std::optional<int> takeCurrentRow(const kit::Control& sender);
  // The current row while it is still on the screen, and where it is now.
  std::shared_ptr<patientRecord> currentRow() const;
  std::optional<int> currentRowIndex() const;
  std::shared_ptr<NewCollectedTableCell> currentCell();
  // Where `row` is now; nothing once it has been removed.
  std::optional<int> indexOfRow(const std::shared_ptr<patientRecord>& row) const;
  // The row the add-patient pop-up was opened for, while it is still on the screen.
  std::shared_ptr<patientRecord> newPatientRow() const;
  void showPleaseSelectPatient();
  // The draw date and time as the two fields show them, sent as one "date time" text; as a
  // field, the screen's own while it is still the moment the screen opened.
  std::string drawDateShown() const;
  FormField drawDateField(std::string key) const;

  // What a row's cell shows beyond its record: the tubes' names, the locality code, a birth
  // date picked on the wheel, the technician. A cell configured again (rows came or went above
  // it) shows its row as it was.
  struct RowShown {
    std::string tubes;
    std::string locality;
    std::optional<std::string> birthDate;
    std::string technician;
  };
  RowShown& shownOf(const patientRecord& row) { return shown_[&row]; }

 private:
  void insertEmptyRowAtTop();
  void observeChosenTubes();

  // The row whose action began last: answers follow it wherever it moves.
  std::weak_ptr<patientRecord> currentRow_;
  // The row the add-patient pop-up was opened for.
  std::weak_ptr<patientRecord> newPatientRow_;
  std::map<const patientRecord*, RowShown> shown_;
  std::string openingDrawDate_;
};
