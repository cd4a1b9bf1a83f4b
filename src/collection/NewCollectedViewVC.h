#pragma once

// The screen on which a technician reports that the draw for one patient order was missed,
// chooses the patient concerned and the technician who takes the order over. The client screen
// opens it from a patient row's header button with the visit's client, order and ids:
//
//   auto screen = storyboard.instantiate<NewCollectedViewVC>("NewCollectedViewVC");
//   screen->clientID = "31"; screen->orderID = 501; screen->patient_Name = "Ana Lopez";
//   screen->vistorID_Value = 88; screen->orderIDs_Value = "501,502";
//   navigation->pushViewController(screen, true);
//
// The rows, their actions and the visit's lists are those of PatientRowsScreen; each row here
// also offers the technicians of the day ("availabletechnicianlist", loaded once, and put on
// the shared hub-and-technician picker's lists as well) and shows "Missed Draw" as its
// locality. Update sends the report ("misseddraworders?") for the patients of the rows on the
// screen, once the top row has a patient. An "OK" reply's message is shown in an alert whose
// "Ok" leaves the screen; any other reply's message is shown the same way but the screen stays
// with everything entered, so the report can be sent again. Back and Cancel send nothing.
//
// Files: NewCollectedViewVC.cpp (rows, technicians), +Report.cpp (Update and the reply).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "collection/NewCollectedViewTableCell.h"
#include "collection/PatientRowsScreen.h"
#include "net/ServerRequest.h"
#include "net/TechModel.h"
#include "ui/FormSend.h"

// The report's body, in the order it is sent.
struct MissedDrawReport {
  std::string techId;
  std::string clientId;
  int64_t orderId = 0;
  std::string patientIds;
  int64_t newTechnicianId = 0;
  // "draw_date", the screen's own (filled in) while it is still the moment the screen opened.
  FormField drawDate;
  std::string latitude;
  std::string longitude;
};
// The position (and an untouched draw date) are marked as filled in by the screen.
FormFields missedDrawFields(const MissedDrawReport& report);

// The patients a report names: those of the rows, in row order, each once; a row without a
// patient adds none, and an id that is not a decimal number is "0". "0" when no row has one.
std::string missedDrawPatientIds(const RowList& rows);

// A patient id as the report reads it: the decimal number, or 0.
int64_t reportedPatientId(const std::string& patientId);

class NewCollectedViewVC : public PatientRowsScreen {
 public:
  const char* className() const override { return "NewCollectedViewVC"; }

  // ---- State of its own
  std::optional<TechModel> dataSource;  // the technicians, once they have arrived
  int64_t pId = 0;                      // the patient chosen last, in any row
  int64_t technicianId = 0;             // the technician chosen last, in any row
  std::shared_ptr<kit::Image> captureImage;

  void viewDidLoad() override;

  // The cell of row `row` while it is on screen, as this screen's cell.
  std::shared_ptr<NewCollectedViewTableCell> viewCellOfRow(int row);

  // ---- Technicians
  void btnSelectTechnicianActionWithSender(kit::Control& sender);
  void postAvailableTechnicians();
  void applyTechnicianList(const ServerReply& reply);
  void applyChoice(kit::PickerView& picker, PickerType kind) override;
  int pickerViewNumberOfRowsInComponent(kit::PickerView& picker, int component) override;
  std::string pickerViewTitleForRow(kit::PickerView& picker, int row, int component) override;

  // ---- What the rows hand back
  void storePickedImage(const std::shared_ptr<kit::Image>& image) override;
  void didAddPatient(const std::string& patientId, const std::string& name, const std::string& dob) override;

  // ---- The report (NewCollectedViewVC+Report.cpp)
  void btnUpdateAction() override;
  // The report of the rows on the screen as they stand.
  MissedDrawReport reportNow() const;
  static RequestContent heldReport(const NewCollectedViewVC& screen);
  // Sends the report; the reply is shown by showMissedDrawOrdersResult, whose "Ok" leaves the
  // screen only while it still holds what was reported.
  void requestMissedDrawOrders(const MissedDrawReport& report);
  void showMissedDrawOrdersResult(const ServerReply& reply, const FormAnswer& form);

 protected:
  const char* layoutName() const override { return "NewCollectedView"; }
  void registerRowCell(kit::TableView& table) override;
  const char* rowCellIdentifier() const override { return NewCollectedViewTableCell::reuseIdentifier; }
  double rowHeight() const override { return NewCollectedViewTableCell::height; }
  void configureRowCell(NewCollectedTableCell& cell, int row) override;
  void showRowPhoto(NewCollectedTableCell& cell, const std::shared_ptr<kit::Image>& image) override;

 private:
};
