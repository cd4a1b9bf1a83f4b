// The missed-draw screen's own parts of a row (the technician, "Missed Draw", the photo kept
// without a drop button) and the technicians of the day.

#include "collection/NewCollectedViewVC.h"

#include "kit/foundation/Console.h"
#include "ui/CustomDetailsView.h"
#include "ui/Wiring.h"

namespace {

// The locality that configureRowCell writes into every configured cell of this screen. The base
// screen would otherwise take the text from the locality wheel.
constexpr const char* kMissedDrawLocality = "Missed Draw";

}  // namespace

void NewCollectedViewVC::viewDidLoad() {
  PatientRowsScreen::viewDidLoad();
  // Runs after the base set-up has built the first row. dataSource stays empty until the reply
  // arrives, and until then the technician wheel offers zero rows.
  postAvailableTechnicians();
}

void NewCollectedViewVC::registerRowCell(kit::TableView& table) {
  table.registerClass<NewCollectedViewTableCell>(NewCollectedViewTableCell::reuseIdentifier);
}

std::shared_ptr<NewCollectedViewTableCell> NewCollectedViewVC::viewCellOfRow(int row) {
  return std::dynamic_pointer_cast<NewCollectedViewTableCell>(cellOfRow(row));
}

void NewCollectedViewVC::configureRowCell(NewCollectedTableCell& cell, int row) {
  // This is written before the cast below, so it also reaches a cell that is not this screen's own
  // type.
  cell.txtFieldDrawLocality->setText(kMissedDrawLocality);
  auto* own = dynamic_cast<NewCollectedViewTableCell*>(&cell);
  if (!own) return;
  // The cell holds the field and the button weakly, so a part that has already been released is
  // skipped.
  if (auto field = own->txtSelectTechnician.lock()) {
    // The base cellForRowAtIndexPath returns early for an out-of-range row before it calls
    // configureRowCell, so `row` indexes ten_patient_Array here.
    field->setText(shownOf(*ten_patient_Array[static_cast<size_t>(row)]).technician);
  }
  if (auto button = own->btnSelectTechnician.lock()) {
    // The tag is only set here. The action finds its row from the button's position, through
    // takeCurrentRow.
    button->setTag(row);
    wire(*button, *this, &NewCollectedViewVC::btnSelectTechnicianActionWithSender);
  }
}

void NewCollectedViewVC::showRowPhoto(NewCollectedTableCell& cell, const std::shared_ptr<kit::Image>& image) {
  // A sign that the row has a photo; the report does not carry it, so there is nothing to drop.
  cell.btnSelectImage->setImage(image, kit::ControlState::normal);
}

// ---- Technicians

void NewCollectedViewVC::btnSelectTechnicianActionWithSender(kit::Control& sender) {
  // This makes the tapped row current, so applyChoice later writes the technician into that row. A
  // button that lies over no valid row ends the action here.
  if (!takeCurrentRow(sender)) return;
  // The picker callbacks below read currentPickerType to decide which list they count and title,
  // so it must be set before the wheel asks.
  currentPickerType = PickerType::technician;
  showChoicePicker(PickerType::technician);
}

void NewCollectedViewVC::postAvailableTechnicians() {
  // Both lists are cleared first, so between the request and its reply neither this wheel nor the
  // shared view offers an earlier list.
  dataSource.reset();
  CustomDetailsView::shared()->emptyLists();
  // The request goes out with no connectivity check and no overlay. The lambda holds the screen
  // strongly until the reply has been applied.
  sendFormRequest(
      *this, "availabletechnicianlist", {},
      [self = sharedAs<NewCollectedViewVC>()](const ServerReply& reply) { self->applyTechnicianList(reply); },
      {.checkConnectivity = false, .showOverlay = false});
}

void NewCollectedViewVC::applyTechnicianList(const ServerReply& reply) {
  auto model = decodeTechModel(reply);
  // A reply that does not decode leaves dataSource and the shared lists as they were cleared
  // before the request, so both stay empty.
  if (!model) return;
  kit::console(describe(*model));
  dataSource = *model;
  CustomDetailsView::shared()->fillWithTechnicians(*model);
  kit::console(describe(*dataSource));
}

int NewCollectedViewVC::pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) {
  if (currentPickerType == PickerType::technician) {
    return dataSource ? static_cast<int>(dataSource->technicianlist.size()) : 0;
  }
  return PatientRowsScreen::pickerViewNumberOfRowsInComponent(picker, component);
}

std::string NewCollectedViewVC::pickerViewTitleForRow(kit::PickerView& picker, int row, int component) {
  if (currentPickerType == PickerType::technician) {
    if (!dataSource || row < 0 || static_cast<size_t>(row) >= dataSource->technicianlist.size()) return "";
    return dataSource->technicianlist[static_cast<size_t>(row)].techName;
  }
  return PatientRowsScreen::pickerViewTitleForRow(picker, row, component);
}

void NewCollectedViewVC::applyChoice(kit::PickerView& picker, PickerType kind) {
  const int chosen = picker.selectedRow(0);
  // A selected row of -1 means nothing was chosen. A row that was removed after the wheel opened
  // also makes the choice do nothing.
  if (chosen < 0 || !currentRow()) return;
  const auto index = static_cast<size_t>(chosen);
  if (kind == PickerType::technician) {
    if (!dataSource || index >= dataSource->technicianlist.size()) return;
    const Technicianlist& technician = dataSource->technicianlist[index];
    // The id goes into the screen-wide field, while the name goes into the row's shown state.
    // configureRowCell refills the name from there when the cell is reused.
    technicianId = technician.techId;
    shownOf(*currentRow()).technician = technician.techName;
    if (auto cell = std::dynamic_pointer_cast<NewCollectedViewTableCell>(currentCell())) {
      if (auto field = cell->txtSelectTechnician.lock()) field->setText(technician.techName);
    }
    // A technician choice returns without calling the base applyChoice.
    return;
  }
  if (kind == PickerType::patient && index < patientList_Array.size()) {
    // A patient without an id gives pId 0. pId is recorded here, and then the base applyChoice
    // writes the patient into the row.
    pId = patientList_Array[index]->patientId.value_or(0);
  }
  PatientRowsScreen::applyChoice(picker, kind);
}

// ---- What the rows hand back

void NewCollectedViewVC::storePickedImage(const std::shared_ptr<kit::Image>& image) {
  // captureImage changes only for a non-null image while a row is current. The base is still
  // called with a null image, and it logs and drops it.
  if (image && currentRow()) captureImage = image;
  PatientRowsScreen::storePickedImage(image);
}

void NewCollectedViewVC::didAddPatient(const std::string& patientId, const std::string& name, const std::string& dob) {
  // The base also does nothing without this row. Checking here as well keeps pId unchanged when no
  // row takes the new patient.
  if (!newPatientRow()) return;
  PatientRowsScreen::didAddPatient(patientId, name, dob);
  pId = reportedPatientId(patientId);
}
