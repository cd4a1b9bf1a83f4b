// The patient rows screens' layout and set-up, their rows table, the draw date and time, and
// the visit's lists.

#include "collection/PatientRowsScreen.h"

#include <algorithm>
#include <initializer_list>

#include "collection/DateText.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/Font.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "model/DrawLocality.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/DatePickerInput.h"
#include "ui/DrawMoment.h"
#include "ui/LayerProperties.h"
#include "ui/Palette.h"
#include "ui/PopUpLayout.h"
#include "ui/ToastAndOverlay.h"
#include "ui/ViewSetup.h"
#include "ui/Wiring.h"

namespace {

constexpr double kMargin = 16;
constexpr double kGap = 10;
constexpr double kFieldHeight = 40;
constexpr double kButtonHeight = 44;
// drawDateShown joins the two fields, giving a yyyy-MM-dd date, a space, and an HH:mm:ss time.
constexpr const char* kDateFormat = "yyyy-MM-dd";
constexpr const char* kTimeFormat = "HH:mm:ss";

// The screen below its title bar scrolls as one: the order line, the date and time, the rows
// table (as tall as its rows, see heightConstraintTBL) and the buttons under it.
void layOutRowsScreen(PatientRowsScreen& o, kit::View& root) {
  // Before loadView has created scrollContent, there is nothing to lay out.
  if (!o.scrollContent) return;
  const double width = root.bounds().width();
  // Below the navigation bar, which carries the platform's Back; the screen's own title row
  // scrolls with the rest.
  const double scrollY = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;
  // The scroll view fills the root below the status bar and the navigation bar.
  o.scrollContent->setFrame({0, scrollY, width, root.bounds().height() - scrollY});

  // For example, a width of 390 gives inner = 358 and half = (358 - 10) / 2 = 174. The date field
  // then sits at x 16 and the time field at x 200.
  const double inner = width - 2 * kMargin;
  double y = kGap;
  o.btnBack->setFrame({8, y, 36, 36});
  // The title leaves 52 points on each side, which makes room for the 36-point back button at x 8.
  o.lblTItleName->setFrame({52, y, width - 104, 36});
  y += 36 + kGap;
  o.lblChangeOrderStatusNo->setFrame({kMargin, y, inner, 24});
  y += 24 + kGap;
  const double half = (inner - kGap) / 2;
  o.txtFieldDate->setFrame({kMargin, y, half, kFieldHeight});
  o.txtFieldTime->setFrame({kMargin + half + kGap, y, half, kFieldHeight});
  y += kFieldHeight + kGap;
  // The table's height comes from heightConstraintTBL, which fitTableHeight and willDisplayCell
  // keep equal to the table's content height. Tracing y: 10, then 56 after the title, 90 after the
  // order line, and 140 after the fields, so the table starts at 140.
  o.TBLPatientList->setFrame({0, y, width, o.heightConstraintTBL->constant()});
  y += o.heightConstraintTBL->constant() + kGap;
  // A hidden add-row button takes no space, so Cancel and Update move up.
  if (!o.btnAddRow->isHidden()) {
    o.btnAddRow->setFrame({kMargin, y, inner, kButtonHeight});
    y += kButtonHeight + kGap;
  }
  o.btnCancel->setFrame({kMargin, y, half, kButtonHeight});
  o.btnUpdate->setFrame({kMargin + half + kGap, y, half, kButtonHeight});
  // The content height includes a 32-point bottom margin and sets how far the screen scrolls.
  y += kButtonHeight + 2 * kMargin;
  o.scrollContent->setContentSize({width, y});
}

}  // namespace

// These names make the wheel's title in showChoicePicker.
const char* PatientRowsScreen::valueOf(PickerType kind) {
  switch (kind) {
    case PickerType::patient: return "patient";
    case PickerType::tubeDrawn: return "tubeDrawn";
    case PickerType::Locality: return "Locality";
    case PickerType::technician: return "technician";
  }
  return "";
}

// ---- Layout: what the storyboard scene holds and connects

void PatientRowsScreen::loadView() {
  // The root view runs layOutRowsScreen to lay itself out. layoutName is virtual, so each screen
  // names its own layout.
  auto root =
      std::make_shared<PopUpView<PatientRowsScreen>>(sharedAs<PatientRowsScreen>(), layoutName(), layOutRowsScreen);
  root->setFrame(kit::Screen::bounds());
  root->setAutoresizingMask(kit::flexibleWidth | kit::flexibleHeight);
  root->setBackgroundColor(kit::Color::systemGroupedBackground());

  btnBack = makeImageButton(kit::Rect{}, "back");
  lblTItleName = kit::View::make<kit::Label>();
  lblTItleName->setFont(kit::Font::boldSystem(18));
  lblTItleName->setTextAlignment(kit::TextAlignment::center);
  scrollContent = kit::View::make<kit::ScrollView>();
  root->addSubview(scrollContent);

  lblChangeOrderStatusNo = kit::View::make<kit::Label>();
  lblChangeOrderStatusNo->setFont(kit::Font::system(15));
  lblChangeOrderStatusNo->setTextColor(kit::Color::darkGray());
  txtFieldDate = makeTextField("Draw Date");
  txtFieldTime = makeTextField("Draw Time");
  TBLPatientList = kit::View::make<kit::TableView>();
  TBLPatientList->setScrollEnabled(false);
  TBLPatientList->setBackgroundColor(kit::Color::clear());
  TBLPatientList->setSeparatorStyle(kit::TableViewCellSeparatorStyle::none);
  // registerRowCell is virtual, so the subclass registers its own cell class before any cell is
  // dequeued.
  registerRowCell(*TBLPatientList);
  btnAddRow = makeButton("Add Patient Row", themeCyanColor());
  btnCancel = makeButton("Cancel", kit::Color::gray());
  btnUpdate = makeConfirmButton("Update", Palette::brandBlue());
  for (const std::shared_ptr<kit::View>& part : std::initializer_list<std::shared_ptr<kit::View>>{
           btnBack, lblTItleName, lblChangeOrderStatusNo, txtFieldDate, txtFieldTime, TBLPatientList, btnAddRow,
           btnCancel, btnUpdate}) {
    scrollContent->addSubview(part);
  }
  // The height starts at 0 and grows each time fitTableHeight measures the rows.
  heightConstraintTBL = std::make_shared<kit::LayoutConstraint>(0, "heightConstraintTBL");
  heightConstraintTBL->setView(root);

  wire(*btnBack, *this, &PatientRowsScreen::btnBackAction);
  wire(*btnCancel, *this, &PatientRowsScreen::btnCancelAction);
  wire(*btnAddRow, *this, &PatientRowsScreen::btnAddNewRowAction);
  wire(*btnUpdate, *this, &PatientRowsScreen::btnUpdateAction);
  setView(root);
}

void PatientRowsScreen::viewDidLoad() {
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  lblChangeOrderStatusNo->setText("Change the order status for #" + std::to_string(orderID));
  if (!clientID.empty()) {
    // The visit's lists load only when a client id was set before the view loaded.
    loadPatientsData(storedTechId(), clientID, vistorID_Value, orderIDs_Value);
  }
  for (auto* button : {btnAddRow.get(), btnUpdate.get(), btnCancel.get()}) {
    setCornerRadius(*button, 10);
    addRaisedShadow(*button);
  }

  const kit::Date now = kit::Date::now();
  txtFieldDate->setText(dateText(now, kDateFormat));
  txtFieldTime->setText(dateText(now, kTimeFormat));
  // This is captured right after the fields are first filled. drawDateField hands both it and the
  // current value to momentField, so the report can tell whether the date or time was changed.
  openingDrawDate_ = drawDateShown();
  auto fieldDelegate = sharedAs<kit::TextFieldDelegate>();
  txtFieldDate->setDelegate(fieldDelegate);
  txtFieldTime->setDelegate(fieldDelegate);
  // The date and time fields take their wheels as input views; doneAction and timeDoneAction write
  // the chosen value into the field.
  setDatePickerInputView(*txtFieldDate, *this, &PatientRowsScreen::doneAction, &PatientRowsScreen::cancelAction,
                         kit::DatePickerMode::date);
  setDatePickerInputView(*txtFieldTime, *this, &PatientRowsScreen::timeDoneAction, &PatientRowsScreen::TimeCancelAction,
                         kit::DatePickerMode::time);

  // This block runs after viewDidLoad returns, by which time the row inserted below is already in
  // ten_patient_Array for reloadData.
  kit::MainQueue::main().async([weak = weakSelf(*this)] {
    auto self = weak.lock();
    if (!self) return;
    self->TBLPatientList->setDataSource(self->sharedAs<kit::TableViewDataSource>());
    self->TBLPatientList->setDelegate(self->sharedAs<kit::TableViewDelegate>());
    self->TBLPatientList->reloadData();
    self->fitTableHeight();
  });
  insertEmptyRowAtTop();

  // These codes are the localities that the locality wheel offers.
  localityArray = drawLocalityCodes();
  observeChosenTubes();
  lblTItleName->setText(patient_Name);
}

void PatientRowsScreen::btnBackAction() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Cancel leaves the screen just as Back does, and sends nothing.
void PatientRowsScreen::btnCancelAction() { btnBackAction(); }

// ---- The rows table

int PatientRowsScreen::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(ten_patient_Array.size());
}

std::optional<double> PatientRowsScreen::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  // Every row has the same height, which the subclass supplies.
  return rowHeight();
}

std::shared_ptr<kit::TableViewCell> PatientRowsScreen::cellForRowAtIndexPath(kit::TableView& table,
                                                                             const kit::IndexPath& path) {
  // The cast relies on the class registered by registerRowCell deriving from
  // NewCollectedTableCell.
  auto cell = std::static_pointer_cast<NewCollectedTableCell>(table.dequeueReusableCell(rowCellIdentifier(), path));
  // For a path outside the rows, the dequeued cell is returned unfilled.
  if (path.row < 0 || static_cast<size_t>(path.row) >= ten_patient_Array.size()) return cell;
  const patientRecord& row = *ten_patient_Array[static_cast<size_t>(path.row)];
  kit::console("row " + std::to_string(path.row) + ": patient " + textOf(row.patientId) + " " +
               textOf(row.patientName));
  cell->txtFieldPatientName->setText(textOf(row.patientName));
  const RowShown& rowShown = shownOf(row);
  // A birth date picked on the wheel is shown in place of the record's date.
  cell->txtFieldPatientDOB->setText(rowShown.birthDate.value_or(textOf(row.patientDob)));
  // A reused cell may carry another row's dashes already; one outline is enough.
  if (cell->btnSelectImage->layer().sublayers.empty()) {
    addDashedBorder(*cell->btnSelectImage, kit::Color::darkGray(), {2, 4}, 1, 0);
  }

  // Every button knows its row by its tag too, but a tag goes stale when rows come and go, so
  // the actions find their row from where the button is.
  for (auto* button : {cell->btnPatient.get(), cell->btnPatientDOV.get(), cell->btnDrawLocality.get(),
                       cell->btnTubeDrawn.get(), cell->btnSelectImage.get(), cell->btnCamera.get(),
                       cell->btnDeleteImage.get(), cell->btnPlus.get(), cell->btnRemoveRow.get()}) {
    button->setTag(path.row);
  }
  wire(*cell->btnPatient, *this, &PatientRowsScreen::btnPatientActionWithSender);
  wire(*cell->btnPatientDOV, *this, &PatientRowsScreen::btnPatientDOVActionWithSender);
  wire(*cell->btnDrawLocality, *this, &PatientRowsScreen::btnDrawLocalityActionWithSender);
  wire(*cell->btnTubeDrawn, *this, &PatientRowsScreen::btnTubeDrawnActionWithSender);
  wire(*cell->btnSelectImage, *this, &PatientRowsScreen::btnSelectImageActionWithSender);
  wire(*cell->btnCamera, *this, &PatientRowsScreen::btnCameraActionWithSender);
  wire(*cell->btnPlus, *this, &PatientRowsScreen::btnPlusActionWithSender);
  wire(*cell->btnRemoveRow, *this, &PatientRowsScreen::btnRemoveRowActionWithSender);
  cell->btnCamera->setHidden(!kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::camera));

  // The shadows are added on a later turn of the main queue. A cell released by then is skipped.
  kit::MainQueue::main().async([weakCell = std::weak_ptr<NewCollectedTableCell>(cell)] {
    auto shown = weakCell.lock();
    if (!shown) return;
    dropShadow(*shown->viewCorner, true);
    addRaisedShadow(*shown->btnPlus);
  });

  cell->txtFieldTubeDrawn->setText(rowShown.tubes);
  // A reused cell may still show another row's photo, so both the image and the drop button are
  // reset. showRowPhoto then adds the photo back for a row that has one.
  cell->btnSelectImage->setImage(nullptr, kit::ControlState::normal);
  cell->btnDeleteImage->setHidden(true);
  // The subclass runs after every shared part has been filled, so it can overwrite them.
  configureRowCell(*cell, path.row);
  if (row.patientImg) showRowPhoto(*cell, row.patientImg);
  return cell;
}

void PatientRowsScreen::willDisplayCell(kit::TableView& table, kit::TableViewCell&, const kit::IndexPath&) {
  // The table's height follows its content as each cell appears.
  heightConstraintTBL->setConstant(table.contentSize().height);
}

void PatientRowsScreen::fitTableHeight() {
  // The first layout pass brings contentSize up to date for the current rows. The second applies
  // the new height to the screen.
  view()->layoutIfNeeded();
  heightConstraintTBL->setConstant(TBLPatientList->contentSize().height);
  view()->layoutIfNeeded();
}

std::shared_ptr<NewCollectedTableCell> PatientRowsScreen::cellOfRow(int row) {
  // The result is null when the table gives no cell for the row, or when the cell is not a
  // NewCollectedTableCell.
  return std::dynamic_pointer_cast<NewCollectedTableCell>(
      TBLPatientList->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
}

// ---- The draw date and time

namespace {

// The wheel's value into its field, in `pattern`; the wheel closes.
void takeWheelValue(kit::TextField& field, const char* pattern, const char* what) {
  auto picker = datePickerOf(field);
  // A field without a date wheel is left unchanged.
  if (!picker) return;
  const std::string text = dateText(picker->date(), pattern);
  field.setText(text);
  kit::console(std::string(what) + " " + text);
  // Resigning closes the wheel.
  field.resignFirstResponder();
}

}  // namespace

std::string PatientRowsScreen::drawDateShown() const { return txtFieldDate->text() + " " + txtFieldTime->text(); }

FormField PatientRowsScreen::drawDateField(std::string key) const {
  // The caller supplies the key, such as "draw_date", and momentField compares the shown moment
  // with the one from when the screen opened.
  return momentField(std::move(key), drawDateShown(), openingDrawDate_);
}

void PatientRowsScreen::doneAction() { takeWheelValue(*txtFieldDate, kDateFormat, "date"); }

// Cancel closes the wheel and keeps the text the field had before.
void PatientRowsScreen::cancelAction() { txtFieldDate->resignFirstResponder(); }

void PatientRowsScreen::timeDoneAction() { takeWheelValue(*txtFieldTime, kTimeFormat, "time"); }

void PatientRowsScreen::TimeCancelAction() { txtFieldTime->resignFirstResponder(); }

bool PatientRowsScreen::textFieldShouldChangeCharacters(kit::TextField&, kit::TextRange, const std::string&) {
  // The date and the time come from their wheels only, as on the phone where the wheel stands
  // in for the keyboard.
  return false;
}

// ---- The visit's lists

void PatientRowsScreen::loadPatientsData(const std::string& techId, const std::string& clientId, int64_t visitId,
                                         const std::string& orderIds) {
  FormFields fields = patientsDataFields(techId, clientId, visitId, orderIds);
  kit::console("Post String----->" + formRequestBody(fields));
  sendFormRequest(
      *this, "getpatientsdata", std::move(fields),
      [self = sharedAs<PatientRowsScreen>()](const ServerReply& reply) { self->handlePatientsData(reply); });
}

void PatientRowsScreen::handlePatientsData(const ServerReply& reply) {
  printServerReply(reply);
  // The overlay stops and the reply fills the patient wheel's list and the tube list.
  progressOverlay::stop();
  fillPatientsData(reply, patientList_Array, tubeList_Array);
}
