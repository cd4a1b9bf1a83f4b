// The patient rows' actions that reach beyond its own lists: the tube picker, the
// photo, a new patient and the birth-date wheel. Each makes the tapped row current; what comes
// back goes to that row.

#include <any>
#include <charconv>

#include "collection/AddPatientPOPUpVC.h"
#include "collection/PatientRowsScreen.h"
#include "collection/TubeDrawnPopupVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Storyboard.h"
#include "model/NotificationNames.h"
#include "model/SharedState.h"
#include "ui/PopUpAppearance.h"
#include "ui/ViewSetup.h"
#include "ui/Wiring.h"

namespace {

// The wheel sits at the screen's bottom. The toolbar starts at the same top, so it covers the
// wheel's upper 50 points.
constexpr double kBirthDateWheelHeight = 300;
constexpr double kBirthDateToolbarHeight = 50;

kit::Storyboard& mainStoryboard() { return kit::Storyboard::named("Main"); }

}  // namespace

// ---- Tubes

void PatientRowsScreen::btnTubeDrawnActionWithSender(kit::Control& sender) { openTubeDrawnPopup(sender); }

void PatientRowsScreen::openTubeDrawnPopup(kit::Control& sender) {
  auto row = takeCurrentRow(sender);
  if (!row) return;
  // Tubes can only be picked for a row that has a patient. The tubes chosen in the pop-up come
  // back through the selectedTube notification.
  if (textOf(ten_patient_Array[static_cast<size_t>(*row)]->patientId).empty()) {
    showPleaseSelectPatient();
    return;
  }
  auto popup = mainStoryboard().instantiate<TubeDrawnPopupVC>("TubeDrawnPopupVC");
  if (!popup) return;
  popup->client_ID = clientID;
  addPopUpAsChild(*this, popup);
}

void PatientRowsScreen::observeChosenTubes() {
  // The observer holds the screen weakly, so after the screen is gone the notification does
  // nothing.
  auto weak = weakSelf(*this);
  kit::NotificationCenter::defaultCenter().addObserver(
      weak, NotificationName::selectedTube, [weak](const kit::Notification& notification) {
        auto self = weak.lock();
        if (self) self->brandReceivedNotificationWithNotification(notification);
      });
}

void PatientRowsScreen::brandReceivedNotificationWithNotification(const kit::Notification& notification) {
  // A notification whose object is not a TubeList is ignored.
  const auto* tubes = std::any_cast<TubeList>(&notification.object);
  if (!tubes) return;
  // The list is stored for the whole screen before the row check, so it is kept even when no row
  // is current.
  select_Tube_List_Array = *tubes;
  auto row = currentRow();
  if (!row) return;
  // tubeDrawnStr combines the row's patient id with the tubes, while the readable tube names are
  // kept apart in the row's shown state.
  const std::string value = tubeDrawnValue(textOf(row->patientId), select_Tube_List_Array);
  kit::console(value);
  row->tubeDrawnStr = value;
  shownOf(*row).tubes = tubeNamesText(select_Tube_List_Array);
  // With no cell on screen for the row, cellForRowAtIndexPath later shows the names from
  // shownOf(*row).tubes.
  if (auto cell = currentCell()) cell->txtFieldTubeDrawn->setText(shownOf(*row).tubes);
}

// ---- Photo

void PatientRowsScreen::btnSelectImageActionWithSender(kit::Control& sender) {
  presentImagePicker(sender, kit::ImagePickerSourceType::photoLibrary);
}

void PatientRowsScreen::btnCameraActionWithSender(kit::Control& sender) {
  // A device without a camera shows no camera button (see the cell's configuration).
  if (!kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::camera)) {
    kit::console("Camera not available");
    return;
  }
  presentImagePicker(sender, kit::ImagePickerSourceType::camera);
}

void PatientRowsScreen::presentImagePicker(kit::Control& sender, kit::ImagePickerSourceType source) {
  // The row is made current before the picker opens, so the image that comes back goes to the
  // tapped row.
  if (!takeCurrentRow(sender)) return;
  auto picker = kit::ViewController::make<kit::ImagePickerController>();
  picker->setSourceType(source);
  picker->setDelegate(sharedAs<kit::ImagePickerControllerDelegate>());
  presentViewController(picker, true);
}

void PatientRowsScreen::imagePickerControllerDidFinishPicking(kit::ImagePickerController& picker,
                                                              const kit::ImagePickerInfo& info) {
  // The image is stored only after the picker has been dismissed. Because the screen is held
  // weakly, a closed screen drops the image.
  picker.dismissViewController(true, [weak = weakSelf(*this), image = info.originalImage] {
    if (auto self = weak.lock()) self->storePickedImage(image);
  });
}

void PatientRowsScreen::storePickedImage(const std::shared_ptr<kit::Image>& image) {
  if (!image) {
    kit::console("Image not found!");
    return;
  }
  auto row = currentRow();
  if (!row) return;
  // The image is kept on the record, so cellForRowAtIndexPath shows it again through showRowPhoto
  // when the cell is reused.
  row->patientImg = image;
  if (auto cell = currentCell()) showRowPhoto(*cell, image);
}

// ---- A new patient

void PatientRowsScreen::btnPlusActionWithSender(kit::Control& sender) { openAddPatientPopup(sender); }

void PatientRowsScreen::openAddPatientPopup(kit::Control& sender) {
  if (!takeCurrentRow(sender)) return;
  // The row is held weakly and apart from the current row. If that row is removed, newPatientRow
  // returns null.
  newPatientRow_ = currentRow();
  auto popup = mainStoryboard().instantiate<AddPatientPOPUpVC>("AddPatientPOPUpVC");
  if (!popup) return;
  popup->client_ID = clientID;
  popup->delegate = sharedAs<addNewPatientDelegate>();
  addPopUpAsChild(*this, popup);
}

std::shared_ptr<patientRecord> PatientRowsScreen::newPatientRow() const {
  auto row = newPatientRow_.lock();
  // indexOfRow also rejects a record that is still alive but no longer in the rows.
  return indexOfRow(row) ? row : nullptr;
}

void PatientRowsScreen::didAddPatient(const std::string& patientId, const std::string& name, const std::string& dob) {
  // The row the pop-up was opened for, not the row touched last.
  auto row = newPatientRow();
  auto index = indexOfRow(row);
  if (!index) return;
  if (auto cell = cellOfRow(*index)) {
    cell->txtFieldPatientName->setText(name);
    cell->txtFieldPatientDOB->setText(dob);
  }
  row->patientId = patientId;
  row->patientName = name;
  row->patientDob = dob;
  // A date picked earlier on the wheel is dropped, so the cell shows the new patient's birth date.
  shownOf(*row).birthDate.reset();
}

void PatientRowsScreen::didCreatePatient(const std::string& patientId, const std::string& name,
                                         const std::string& dob) {
  int64_t id = 0;
  const char* end = patientId.data() + patientId.size();
  // The whole string must be a decimal int64. For example "42" gives 42, while "42x", an empty
  // string or an out-of-range value adds nothing.
  if (auto [rest, error] = std::from_chars(patientId.data(), end, id); error != std::errc() || rest != end) return;
  for (const auto& patient : patientList_Array) {
    // An id already in the list is not added a second time. Empty entries are skipped.
    if (patient && patient->patientId == id) return;
  }
  auto patient = std::make_shared<PatientModel>();
  patient->patientId = id;
  patient->patientName = name;
  patient->patientDob = dob;
  // The new patient is appended to the list that the patient wheel offers.
  patientList_Array.push_back(std::move(patient));
}

// ---- Birth date

void PatientRowsScreen::btnPatientDOVActionWithSender(kit::Control& sender) { showDOBPicker(sender); }

void PatientRowsScreen::showDOBPicker(kit::Control& sender) {
  if (!takeCurrentRow(sender)) return;
  // A second tap while the wheel is up gives the wheel to the new row instead of a second wheel.
  onDoneButtonClick();
  // For example, a screenHeight of 800 gives a top of 500, so the wheel fills the last 300 points.
  const double top = screenHeight - kBirthDateWheelHeight;
  datePickerDOB = kit::View::make<kit::DatePicker>(kit::Rect{0, top, screenWidth, kBirthDateWheelHeight});
  datePickerDOB->setDatePickerMode(kit::DatePickerMode::date);
  datePickerDOB->setBackgroundColor(kit::Color::white());
  datePickerDOB->setAutoresizingMask(kit::flexibleWidth);
  // Every movement of the wheel writes the date into the current row straight away, without
  // waiting for Done.
  wire(*datePickerDOB, *this, &PatientRowsScreen::dateChanged, kit::ControlEvent::valueChanged);
  view()->addSubview(datePickerDOB);

  toolBarDOB = kit::View::make<kit::Toolbar>(kit::Rect{0, top, screenWidth, kBirthDateToolbarHeight});
  toolBarDOB->setBarStyle(kit::BarStyle::blackTranslucent);
  toolBarDOB->setItems({kit::BarButtonItem::system(kit::BarButtonSystemItem::flexibleSpace),
                        kit::BarButtonItem::withTitle("Done", kit::BarButtonItemStyle::done,
                                                      targetAction(*this, &PatientRowsScreen::onDoneButtonClick))},
                       false);
  toolBarDOB->sizeToFit();
  // The toolbar is added after the wheel, so it lies above it.
  view()->addSubview(toolBarDOB);
}

void PatientRowsScreen::dateChanged() {
  if (!datePickerDOB) return;
  kit::DateFormatter formatter;
  formatter.setDateStyle(kit::DateFormatter::Style::longStyle);
  formatter.setTimeStyle(kit::DateFormatter::Style::none);
  const std::string text = formatter.stringFromDate(datePickerDOB->date());
  // The text goes into the shown birthDate, not into patientDob. cellForRowAtIndexPath prefers it
  // to the record's date.
  if (auto row = currentRow()) shownOf(*row).birthDate = text;
  if (auto cell = currentCell()) cell->txtFieldPatientDOB->setText(text);
  kit::console("Picked the date " + text);
}

void PatientRowsScreen::onDoneButtonClick() {
  // When no wheel is up this does nothing, which is why showDOBPicker can call it first.
  if (toolBarDOB) toolBarDOB->removeFromSuperview();
  if (datePickerDOB) datePickerDOB->removeFromSuperview();
}
