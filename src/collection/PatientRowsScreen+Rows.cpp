// The patient rows: which row a button belongs to, adding and removing rows, and the choice
// wheel of patients and localities.

#include <algorithm>

#include "collection/PatientRowsScreen.h"
#include "collection/WheelAlert.h"
#include "kit/foundation/MainQueue.h"
#include "model/SharedState.h"
#include "net/Utility.h"
#include "ui/Wiring.h"

// ---- Which row

std::optional<int> PatientRowsScreen::rowOfButton(const kit::Control& sender) {
  // The button's origin, converted into table coordinates, finds the row under it. A point outside
  // the rows gives nullopt.
  const kit::Point origin = sender.convertPoint(kit::Point{0, 0}, TBLPatientList.get());
  auto path = TBLPatientList->indexPathForRowAtPoint(origin);
  if (!path || path->row < 0 || static_cast<size_t>(path->row) >= ten_patient_Array.size()) return std::nullopt;
  return path->row;
}

std::optional<int> PatientRowsScreen::takeCurrentRow(const kit::Control& sender) {
  auto row = rowOfButton(sender);
  if (!row) return std::nullopt;
  // currentRow_ follows the record when rows move, but selectedDOBIndex is a plain index.
  // Inserting and removing rows therefore set it again.
  selectedDOBIndex = *row;
  currentRow_ = ten_patient_Array[static_cast<size_t>(*row)];
  return row;
}

std::optional<int> PatientRowsScreen::indexOfRow(const std::shared_ptr<patientRecord>& row) const {
  auto found = std::find(ten_patient_Array.begin(), ten_patient_Array.end(), row);
  // A null row and a record that is not in the list both give nullopt.
  if (!row || found == ten_patient_Array.end()) return std::nullopt;  // removed since
  return static_cast<int>(found - ten_patient_Array.begin());
}

std::shared_ptr<patientRecord> PatientRowsScreen::currentRow() const {
  auto row = currentRow_.lock();
  return indexOfRow(row) ? row : nullptr;
}

std::optional<int> PatientRowsScreen::currentRowIndex() const { return indexOfRow(currentRow_.lock()); }

std::shared_ptr<NewCollectedTableCell> PatientRowsScreen::currentCell() {
  auto index = currentRowIndex();
  // The result is null when no row is current or when the table gives no cell for that row.
  return index ? cellOfRow(*index) : nullptr;
}

void PatientRowsScreen::showPleaseSelectPatient() {
  Utility::shared().showAlert("", "Please select patient first", *this);
}

// ---- Adding and removing

void PatientRowsScreen::insertEmptyRowAtTop() {
  // New rows go in at the top, so each existing row moves down by one; for example, a current row
  // at 2 becomes 3. That is why selectedDOBIndex is recomputed.
  ten_patient_Array.insert(ten_patient_Array.begin(), emptyPatientRow());
  if (auto index = currentRowIndex()) selectedDOBIndex = *index;
  TBLPatientList->performBatchUpdates([this] {
    TBLPatientList->insertRowsAtIndexPaths({kit::IndexPath::forRow(0, 0)}, kit::TableViewRowAnimation::bottom);
    fitTableHeight();
  });
}

void PatientRowsScreen::btnAddNewRowAction() {
  // Once kMostRows rows are present, no row is added.
  if (ten_patient_Array.size() >= kMostRows) {
    rowsAreFull();
    return;
  }
  // This block runs on a later turn of the main queue, after the insert below, so the height is
  // measured with the new row included.
  kit::MainQueue::main().async([weak = weakSelf(*this)] {
    if (auto self = weak.lock()) self->fitTableHeight();
  });
  insertEmptyRowAtTop();
}

void PatientRowsScreen::btnRemoveRowActionWithSender(kit::Control& sender) {
  auto row = rowOfButton(sender);
  // The last remaining row is never removed.
  if (!row || ten_patient_Array.size() < 2) return;
  // The shown texts are keyed by the record's address, so they are dropped while the record is
  // still in the list.
  shown_.erase(ten_patient_Array[static_cast<size_t>(*row)].get());
  ten_patient_Array.erase(ten_patient_Array.begin() + *row);
  if (auto index = currentRowIndex()) selectedDOBIndex = *index;
  TBLPatientList->performBatchUpdates([this, row] {
    TBLPatientList->deleteRowsAtIndexPaths({kit::IndexPath::forRow(*row, 0)}, kit::TableViewRowAnimation::automatic);
    fitTableHeight();
  });
  // Inside the batch the table still measured the removed row; no cell appears to correct it.
  fitTableHeight();
}

// ---- Patient and locality

void PatientRowsScreen::btnPatientActionWithSender(kit::Control& sender) {
  if (!takeCurrentRow(sender)) return;
  currentPickerType = PickerType::patient;
  showChoicePicker(PickerType::patient);
}

void PatientRowsScreen::btnDrawLocalityActionWithSender(kit::Control& sender) {
  auto row = takeCurrentRow(sender);
  if (!row) return;
  // A locality needs a patient, because applyChoice builds drawLocalityStr from the row's patient
  // id.
  if (textOf(ten_patient_Array[static_cast<size_t>(*row)]->patientId).empty()) {
    showPleaseSelectPatient();
    return;
  }
  currentPickerType = PickerType::Locality;
  showChoicePicker(PickerType::Locality);
}

void PatientRowsScreen::showChoicePicker(PickerType kind) {
  // For example, the title reads "Choose patient". The choice is applied with the kind captured
  // here, not with whatever currentPickerType holds later.
  presentWheelAlert(*this, std::string("Choose ") + valueOf(kind), sharedAs<kit::PickerViewDataSource>(),
                    sharedAs<kit::PickerViewDelegate>(), [weak = weakSelf(*this), kind](kit::PickerView& picker) {
                      if (auto self = weak.lock()) {
                        self->applyChoice(picker, kind);
                      }
                    });
}

int PatientRowsScreen::numberOfComponentsInPickerView(kit::PickerView&) { return 1; }

int PatientRowsScreen::pickerViewNumberOfRowsInComponent(kit::PickerView&, int) {
  // Before any picker type has been set, the wheel has no rows.
  if (!currentPickerType) return 0;
  switch (*currentPickerType) {
    case PickerType::patient: return static_cast<int>(patientList_Array.size());
    case PickerType::Locality: return static_cast<int>(localityArray.size());
    case PickerType::tubeDrawn:
    // These kinds have no list here; NewCollectedViewVC supplies the technician rows.
    case PickerType::technician: return 0;
  }
  return 0;
}

std::string PatientRowsScreen::pickerViewTitleForRow(kit::PickerView&, int row, int) {
  if (!currentPickerType || row < 0) return "";
  const auto index = static_cast<size_t>(row);
  if (*currentPickerType == PickerType::patient && index < patientList_Array.size()) {
    return patientList_Array[index]->patientName.value_or("");
  }
  if (*currentPickerType == PickerType::Locality && index < localityArray.size()) return localityArray[index];
  return "";
}

void PatientRowsScreen::applyChoice(kit::PickerView& picker, PickerType kind) {
  const int chosen = picker.selectedRow(0);
  auto row = currentRow();
  // A selected row of -1, or a current row removed after the wheel opened, changes nothing.
  if (!row || chosen < 0) return;
  auto cell = currentCell();
  const auto index = static_cast<size_t>(chosen);
  if (kind == PickerType::patient) {
    if (index >= patientList_Array.size()) return;
    const PatientModel& patient = *patientList_Array[index];
    if (cell) {
      cell->txtFieldPatientName->setText(patient.patientName.value_or(""));
      cell->txtFieldPatientDOB->setText(patient.patientDob.value_or(""));
    }
    row->patientId = patientIdText(patient);
    row->patientDob = patient.patientDob;
    // A date picked earlier on the wheel is dropped, so the chosen patient's own birth date is
    // shown.
    shownOf(*row).birthDate.reset();
    row->patientName = patient.patientName;
  } else if (kind == PickerType::Locality) {
    if (index >= localityArray.size()) return;
    shownOf(*row).locality = localityArray[index];
    if (cell) cell->txtFieldDrawLocality->setText(localityArray[index]);
    // The value combines the row's patient id with the chosen locality.
    row->drawLocalityStr = drawLocalityValue(textOf(row->patientId), localityArray[index]);
  }
}
