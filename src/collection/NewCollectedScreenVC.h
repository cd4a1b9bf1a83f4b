#pragma once

// The screen on which a technician records specimen collection for up to ten patients of one
// client visit: one row per patient (the patient, the draw locality, the tubes drawn and an
// optional photo) and one draw date and time for the whole visit. The client screen opens it
// for a patient whose orders are collected this way, with the visit's client, order and ids:
//
//   auto screen = storyboard.instantiate<NewCollectedScreenVC>("NewCollectedScreenVC");
//   screen->clientID = "31"; screen->orderID = 501; screen->patient_Name = "Ana Lopez";
//   screen->vistorID_Value = 88; screen->orderIDs_Value = "501,502";
//   navigation->pushViewController(screen, true);
//
// It loads the visit's patients and tube kinds once ("getpatientsdata"), starts with one empty
// row, adds rows at the top (ten at most) and removes any row but the last. Each row's button
// finds its row from where the button is, never from a tag, and makes it the current row; the
// answers that come back later (a chosen patient or locality, tubes from the tube picker, a
// photo, a new patient, a birth date) go to the row that was current when the action began,
// also when rows were added or removed meanwhile. Update sends every row in one multipart
// upload ("collectnewpatientsdata"); only the "OK" of its success alert leaves the screen, so
// after any failure every row, photo and choice is still there to send again.
//
// Files: NewCollectedScreenVC.cpp (layout, set-up, the rows table, date and time),
// +Rows.cpp (adding, removing and choosing), +Upload.cpp (sending), +RowActions.cpp (tubes,
// photo, new patient, birth date).

#include <cstdint>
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
#include "net/MultipartUpload.h"

class NewCollectedScreenVC : public kit::ViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate,
                             public kit::TextFieldDelegate,
                             public kit::PickerViewDataSource,
                             public kit::PickerViewDelegate,
                             public kit::ImagePickerControllerDelegate,
                             public addNewPatientDelegate {
 public:
  // What the choice picker shows; the text values are the case names.
  enum class PickerType { patient, tubeDrawn, Locality };
  static const char* valueOf(PickerType kind);

  static constexpr size_t kMostRows = 10;
  static constexpr double kPhotoQuality = 0.2;

  const char* className() const override { return "NewCollectedScreenVC"; }

  // ---- Set by the opener before the view loads
  std::string clientID;
  int64_t orderID = 0;
  std::string patient_Name;
  int64_t vistorID_Value = 0;
  std::string orderIDs_Value;
  // The client screen hands over its position too; the upload reads the current one instead.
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
  std::shared_ptr<kit::ScrollView> scrollContent;  // everything below the title bar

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
  void btnUpdateAction();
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
  void btnDeleteImageActionWithSender(kit::Control& sender);
  void btnPlusActionWithSender(kit::Control& sender);
  void btnRemoveRowActionWithSender(kit::Control& sender);

  // ---- The choice picker (patients, localities)
  void showChoicePicker(PickerType kind);
  void applyChoice(kit::PickerView& picker, PickerType kind);
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView& picker, int row, int component) override;

  // ---- The visit's lists
  void loadPatientsData(const std::string& techId, const std::string& clientId, int64_t visitId,
                        const std::string& orderIds);
  void handlePatientsData(const ServerReply& reply);

  // ---- Sending (NewCollectedScreenVC+Upload.cpp)
  void uploadCollection(const std::string& latitude, const std::string& longitude);
  void handleUploadReply(const UploadReply& reply);

  // ---- Row actions (NewCollectedScreenVC+RowActions.cpp)
  void openTubeDrawnPopup(kit::Control& sender);
  void brandReceivedNotificationWithNotification(const kit::Notification& notification);
  void presentImagePicker(kit::Control& sender, kit::ImagePickerSourceType source);
  void imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                             const kit::ImagePickerInfo& info) override;
  void storePickedImage(const std::shared_ptr<kit::Image>& image);
  void openAddPatientPopup(kit::Control& sender);
  void didAddPatient(const std::string& patientId, const std::string& name, const std::string& dob) override;
  void showDOBPicker(kit::Control& sender);
  void dateChanged();
  void onDoneButtonClick();

 private:
  // The row of a tapped button, from the button's place in the table; nothing when none.
  std::optional<int> rowOfButton(const kit::Control& sender);
  // Makes the row of a tapped button the current row; its index, or nothing.
  std::optional<int> takeCurrentRow(const kit::Control& sender);
  // The current row while it is still on the screen, and where it is now.
  std::shared_ptr<patientRecord> currentRow() const;
  std::optional<int> currentRowIndex() const;
  std::shared_ptr<NewCollectedTableCell> currentCell();
  void insertEmptyRowAtTop();
  void showPleaseSelectPatient();
  void observeChosenTubes();

  // The row whose action began last: answers follow it wherever it moves.
  std::weak_ptr<patientRecord> currentRow_;
  // Photos are being compressed for an upload: a second Update waits for that one.
  bool preparingUpload_ = false;
};
