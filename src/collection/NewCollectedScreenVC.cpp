// The collection screen's own parts of a row (the locality it shows, the photo and its drop
// button) and Update.

#include "collection/NewCollectedScreenVC.h"

#include "model/SharedState.h"
#include "ui/Wiring.h"

void NewCollectedScreenVC::registerRowCell(kit::TableView& table) {
  table.registerClass<NewCollectedTableCell>(NewCollectedTableCell::reuseIdentifier);
}

void NewCollectedScreenVC::configureRowCell(NewCollectedTableCell& cell, int row) {
  // The drop button is wired to one action for every row; the action finds its row from the sender
  // at tap time.
  wire(*cell.btnDeleteImage, *this, &NewCollectedScreenVC::btnDeleteImageActionWithSender);
  cell.txtFieldDrawLocality->setText(shownOf(*ten_patient_Array[static_cast<size_t>(row)]).locality);
}

void NewCollectedScreenVC::showRowPhoto(NewCollectedTableCell& cell, const std::shared_ptr<kit::Image>& image) {
  cell.btnSelectImage->setImage(image, kit::ControlState::normal);
  cell.btnDeleteImage->setHidden(false);
}

void NewCollectedScreenVC::rowsAreFull() {
  btnAddRow->setHidden(true);
  view()->setNeedsLayout();
}

void NewCollectedScreenVC::btnDeleteImageActionWithSender(kit::Control& sender) {
  auto row = rowOfButton(sender);
  if (!row) return;
  // The photo is cleared from the row itself, so the next Update leaves it out even while the
  // row's cell is off screen.
  ten_patient_Array[static_cast<size_t>(*row)]->patientImg.reset();
  // Only a cell that is on screen needs its picture and badge reset.
  if (auto cell = cellOfRow(*row)) {
    cell->btnSelectImage->setImage(nullptr, kit::ControlState::normal);
    cell->btnDeleteImage->setHidden(true);
  }
}

void NewCollectedScreenVC::btnUpdateAction() {
  // Update does nothing until the first row has a patient chosen; rows further down are not
  // checked here.
  if (ten_patient_Array.empty() || textOf(ten_patient_Array.front()->patientId).empty()) return;
  uploadCollection(appDelegate().Lat, appDelegate().Long);
}
