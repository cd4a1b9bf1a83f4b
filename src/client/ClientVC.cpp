/*
 * Builds the client screen in code, fetches the visit's patient list and keeps two copies of the
 * rows: the full reply and the rows on display, which search narrows and sort reorders. loadView
 * creates every view and puts the search and sort-panel toggles in their closed states through
 * button tags. viewDidLoad must then run to attach the table, the text field, the refresh control
 * and the notification observers. Each appearance, pull to refresh and observed notification goes
 * through reloadPatientList, which does nothing until selected_patient is set. Table callbacks
 * read ClientDataArray by index through rowAt, and tapping a row pushes that patient's order list.
 */
#include "client/ClientVC.h"

#include <utility>

#include "client/ClientCell.h"
#include "client/OrderVC.h"
#include "kit/foundation/Image.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Font.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Storyboard.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/JsonValue.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/LayerProperties.h"
#include "ui/Wiring.h"

namespace {

// The duration handed to the toast that a list reply may show, through ReplyToast.
constexpr double kListToastDuration = 0.8;
const char* kSearchImage = "search.png";
const char* kCloseSearchImage = "close-cross-in-circular-outlined-interface-button.png";

// Builds one row of the sort panel: a 138x36 left-aligned button at the given y. It is called at
// 4, 42, 80 and 118, which are 38 apart, so rows keep a 2-point gap and the last ends at 154
// inside the 160-high panel.
std::shared_ptr<kit::Button> makeSortButton(double y) {
  auto button = kit::View::make<kit::Button>(kit::Rect{8, y, 138, 36});
  button->setTitleColor(kit::Color::black(), kit::ControlState::normal);
  button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::left);
  return button;
}

// Turns a count bubble into a circle by setting the radius to half the frame height, so a 40x40
// bubble gets radius 20. The frame must already be set, which holds because loadView builds the
// bubbles before viewDidLoad calls this.
void roundCount(kit::View& bubble) {
  setCornerRadius(bubble, bubble.frame().height() / 2);
  setBorderColor(bubble, kit::Color::white());
  setBorderWidth(bubble, 1);
}

}  // namespace

// ---- Screen

void ClientVC::loadView() {
  const double width = kit::Screen::width;
  const double height = kit::Screen::height;
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(themeCyanColor());
  setView(root);

  // Everything is laid out from the bottom of the status and navigation bars: the header row sits
  // just below top, the search bar 54 below it, and the table 46 below that.
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;
  btnBack = makeImageButton(kit::Rect{8, top + 4, 40, 40}, "back");
  // The name label ends before the count bubbles begin. On a 375-wide screen it spans 56 to 263,
  // and the patient-count bubble starts at 271.
  lblPatientName = makeLabel({56, top + 8, width - 168, 32}, kit::Font::boldSystem(18), kit::Color::white());
  lblPatientName->setAdjustsFontSizeToFitWidth(true);

  // Two 40x40 count bubbles, 8 points apart at the right edge. The patient count has no fill and
  // shows the cyan root behind it, while the collected count is green.
  viewPatientCount = kit::View::make(kit::Rect{width - 104, top + 6, 40, 40});
  lblPatientCount = makeLabel({0, 0, 40, 40}, kit::Font::boldSystem(14), kit::Color::white());
  lblPatientCount->setTextAlignment(kit::TextAlignment::center);
  viewPatientCount->addSubview(lblPatientCount);
  viewTotalCollected = kit::View::make(kit::Rect{width - 56, top + 6, 40, 40});
  viewTotalCollected->setBackgroundColor(kit::Color::systemGreen());
  lblTotalCollectedCount = makeLabel({0, 0, 40, 40}, kit::Font::boldSystem(14), kit::Color::white());
  lblTotalCollectedCount->setTextAlignment(kit::TextAlignment::center);
  viewTotalCollected->addSubview(lblTotalCollectedCount);

  const double barY = top + 54;
  // The static title and the search box share one frame; the search toggle changes which of the
  // two can be seen.
  lblStaticPatient = makeLabel({16, barY, width - 132, 36}, kit::Font::boldSystem(17), kit::Color::white());
  lblStaticPatient->setText("Patients");
  vwSearch = kit::View::make(kit::Rect{16, barY, width - 132, 36});
  setCornerRadius(*vwSearch, 8);
  setBorderColor(*vwSearch, kit::Color::white());
  setBorderWidth(*vwSearch, 1);
  // The field starts 10 points inside the box and is 20 points narrower, which leaves 10 on each
  // side.
  txtSearch = kit::View::make<kit::TextField>(kit::Rect{10, 0, width - 152, 36});
  txtSearch->setTextColor(kit::Color::white());
  vwSearch->addSubview(txtSearch);
  btnSearch = kit::View::make<kit::Button>(kit::Rect{width - 104, barY, 36, 36});
  btnFilter = makeImageButton(kit::Rect{width - 56, barY, 36, 36}, "filter");

  const double listY = barY + 46;
  // The table fills the screen below the search bar. For example, with top 64 on a 667-high
  // screen, listY is 164 and the table is 503 high.
  tblClientList = kit::View::make<kit::TableView>(kit::Rect{0, listY, width, height - listY});
  tblClientList->setBackgroundColor(kit::Color::systemGroupedBackground());
  tblClientList->setSeparatorStyle(kit::TableViewCellSeparatorStyle::singleLine);
  // Registering ClientCell under its identifier is what lets cellForRowAtIndexPath dequeue it and
  // downcast it; rows then size themselves.
  tblClientList->registerClass<ClientCell>(ClientCell::reuseIdentifier);
  tblClientList->setRowHeight(kit::TableView::automaticDimension);
  tblClientList->setEstimatedRowHeight(kit::TableView::automaticDimension);
  // Sits 80 points into the table's area and carries the empty or unreadable message; it is blank
  // after a successful reply.
  lblNoClientFound = makeLabel({20, listY + 80, width - 40, 30}, kit::Font::system(17), kit::Color::white());
  lblNoClientFound->setTextAlignment(kit::TextAlignment::center);

  // The sort panel hangs under the filter button and overlaps the table's top by 4 points.
  vwFilter = kit::View::make(kit::Rect{width - 170, listY - 4, 154, 160});
  vwFilter->setBackgroundColor(kit::Color::white());
  btnNameAtoZ = makeSortButton(4);
  btnNameZtoA = makeSortButton(42);
  btnAscRoom = makeSortButton(80);
  btnDscRoom = makeSortButton(118);
  for (const auto& button : {btnNameAtoZ, btnNameZtoA, btnAscRoom, btnDscRoom}) vwFilter->addSubview(button);

  // Subviews are added in this order, so later ones draw above earlier ones: the sort panel covers
  // the list, and the no-records label lies over the table.
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{
           btnBack, lblPatientName, viewPatientCount, viewTotalCollected, lblStaticPatient, vwSearch, btnSearch,
           btnFilter, tblClientList, lblNoClientFound, vwFilter}) {
    root->addSubview(part);
  }

  // The search starts closed and the sort panel hidden, so both toggles agree from the first tap.
  btnSearch->setTag(kSearchClosedTag);
  btnSearch->setImage(kit::Image::named(kSearchImage), kit::ControlState::normal);
  vwSearch->setAlpha(0);
  btnFilter->setTag(kFilterHiddenTag);
  vwFilter->setHidden(true);

  // Binds each button to its member action; the four sort rows map to name and room in both
  // directions.
  wire(*btnBack, *this, &ClientVC::btnBackAction);
  wire(*btnSearch, *this, &ClientVC::btnSearchClicked);
  wire(*btnFilter, *this, &ClientVC::btnFilterClicked);
  wire(*btnNameAtoZ, *this, &ClientVC::btnNameAToZ);
  wire(*btnNameZtoA, *this, &ClientVC::btnNameZToA);
  wire(*btnAscRoom, *this, &ClientVC::btnAscRoomAction);
  wire(*btnDscRoom, *this, &ClientVC::btnDscRoomAction);
}

void ClientVC::viewDidLoad() {
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  // Empty titles leave only the image on both header buttons.
  btnFilter->setTitle("", kit::ControlState::normal);
  btnSearch->setTitle("", kit::ControlState::normal);
  txtSearch->setAttributedPlaceholder("Search", kit::Color::white());
  // Being the field's delegate is what sends typing to textFieldShouldChangeCharacters and the end
  // of editing to textFieldShouldEndEditing.
  txtSearch->setDelegate(sharedAs<kit::TextFieldDelegate>());

  tblClientList->setDataSource(sharedAs<kit::TableViewDataSource>());
  tblClientList->setDelegate(sharedAs<kit::TableViewDelegate>());

  // The refresh control is created with the screen, and pulling it fires refresh through
  // valueChanged.
  refreshControl->setAttributedTitle(kit::AttributedTitle{"Pull to refresh", std::nullopt});
  wire(*refreshControl, *this, &ClientVC::refresh, kit::ControlEvent::valueChanged);
  tblClientList->setRefreshControl(refreshControl);

  auto& center = kit::NotificationCenter::defaultCenter();
  // Registers one observer per notification name. The block holds the screen weakly, so a
  // notification that arrives after the screen is gone does nothing.
  auto observe = [this, &center](const char* name, void (ClientVC::*selector)()) {
    center.addObserver(weak_from_this(), name, [weak = weakSelf(*this), selector](const kit::Notification&) {
      if (auto self = weak.lock()) ((*self).*selector)();
    });
  };
  observe(NotificationName::patientOrderCollected, &ClientVC::PatientOrderCollected);
  observe(NotificationName::patientListReCall, &ClientVC::PatientListReCall);
  observe(NotificationName::patientOrderRejectedCheckBox, &ClientVC::PatientOrderRejectedWithoutCheckBox);
  observe(NotificationName::patientOrderRejected, &ClientVC::PatientOrderRejected);
  observe(NotificationName::patientListReCalled, &ClientVC::PatientListReCalled);

  roundCount(*viewPatientCount);
  roundCount(*viewTotalCollected);
  setCornerRadius(*vwFilter, 8);

  btnNameAtoZ->setTitle("Name A-Z", kit::ControlState::normal);
  btnNameZtoA->setTitle("Name Z-A", kit::ControlState::normal);
  btnAscRoom->setTitle("Asc Room", kit::ControlState::normal);
  btnDscRoom->setTitle("Dsc Room", kit::ControlState::normal);
}

// Reloads on every appearance, so coming back from the order list shows fresh rows.
void ClientVC::viewWillAppear(bool) { reloadPatientList(); }

// ---- The list

void ClientVC::reloadPatientList() {
  // Without a client id there is nothing to ask for. In that case refresh is what stops the
  // spinner, not this method.
  if (selected_patient.empty()) return;
  fetchPatientList(storedTechId(), selected_patient);
}

void ClientVC::fetchPatientList(const std::string& techId, const std::string& clientId) {
  // The reply and unreadable handlers capture a strong pointer, which keeps the screen alive until
  // the request ends; the finish block holds only a weak one.
  auto self = sharedAs<ClientVC>();
  sendFormRequest(*this, "patientslist", {{"tech_id", techId}, {"client_id", clientId}},
                  [self](const ServerReply& reply) { self->handlePatientListReply(reply); },
                  {.onUnreadableReply = [self] { self->handleUnreadablePatientList(); },
                   // However the request ends, the pull-to-refresh spinner stops.
                   .onFinished =
                       [weak = std::weak_ptr<ClientVC>(self)] {
                         if (auto screen = weak.lock()) screen->refreshControl->endRefreshing();
                       }});
}

// Both lists are cleared before the reply is read, so unless the success branch refills them the
// screen ends with no rows.
void ClientVC::handlePatientListReply(const ServerReply& reply) {
  // Stops the spinner as soon as a reply is read, ahead of the onFinished block.
  refreshControl->endRefreshing();
  ClientDataArray.clear();
  ClientAllDataArray.clear();
  handleStatusFirstReply(
      *this, reply, ReplyShapeOptions{ReplyToast{kListToastDuration, kit::ToastPosition::centre}},
      [this, &reply] {
        lblNoClientFound->setText("");
        lblPatientName->setText(reply.text("client_name").value_or(""));
        // Each element of Order_Details becomes one row, kept in server order.
        PatientRows rows;
        for (const auto& row : reply["Order_Details"].elements()) rows.push_back(*row.raw());
        // The display list is assigned a copy first, because the all-rows list then takes the same
        // rows by move.
        ClientDataArray = rows;
        // Reads the first order id of the first patient. When the chain yields no number,
        // orderiDss keeps its earlier value.
        if (auto firstOrder = reply["Order_Details"].at(0)["orderlist"].at(0)["orderid"].numberText()) {
          orderiDss = *firstOrder;
        }
        ClientAllDataArray = std::move(rows);
        tblClientList->setHidden(false);
        // Each count falls back to "0" when the reply has no number for it.
        lblPatientCount->setText(reply["total_patients"].numberText().value_or("0"));
        lblTotalCollectedCount->setText(reply["total_collectedpatient"].numberText().value_or("0"));
        tblClientList->reloadData();
      },
      [this] {
        // On failure the table is hidden and reloaded with the lists just emptied, and the
        // no-records text is shown.
        tblClientList->setHidden(true);
        tblClientList->reloadData();
        lblNoClientFound->setText("No Patients Records found");
      });
  // A reply without a status takes neither road, but its emptied lists must not leave the
  // table showing rows it no longer has.
  if (!reply.status()) tblClientList->reloadData();
}

// An unreadable reply never reaches handlePatientListReply, so the lists keep their rows from
// before the request and only the message changes.
void ClientVC::handleUnreadablePatientList() { lblNoClientFound->setText("No Client Records found"); }

void ClientVC::refresh(kit::Control&) {
  // With no client there is nothing to ask for, so the spinner has nothing to wait on.
  if (selected_patient.empty()) refreshControl->endRefreshing();
  // With a client set, the spinner keeps turning until the reply handler or onFinished stops it.
  reloadPatientList();
}

void ClientVC::btnBackAction(kit::Control&) {
  // Pops with animation, and does nothing if the screen has no navigation controller.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Every observer lands on the same reload path, which returns early when there is no client id.
void ClientVC::PatientListReCall() { reloadPatientList(); }
void ClientVC::PatientListReCalled() { reloadPatientList(); }
void ClientVC::PatientOrderRejected() { reloadPatientList(); }
void ClientVC::PatientOrderCollected() { reloadPatientList(); }
void ClientVC::PatientOrderRejectedWithoutCheckBox() { reloadPatientList(); }

// ---- Search and sort

void ClientVC::btnSearchClicked(kit::Control&) {
  // The button's tag holds the toggle state. The closed tag (801) opens the box, swaps the static
  // title for the field, changes the image and focuses the field; any other tag closes the search.
  if (btnSearch->tag() == kSearchClosedTag) {
    btnSearch->setTag(kSearchOpenTag);
    vwSearch->setAlpha(1);
    lblStaticPatient->setHidden(true);
    btnSearch->setImage(kit::Image::named(kCloseSearchImage), kit::ControlState::normal);
    txtSearch->becomeFirstResponder();
    return;
  }
  // closeSearch sets only fixed states, so running it again when editing ends changes nothing
  // further.
  closeSearch();
  view()->endEditing(true);
}

// Closing keeps the search text and the rows on display.
void ClientVC::closeSearch() {
  btnSearch->setTag(kSearchClosedTag);
  vwSearch->setAlpha(0);
  lblStaticPatient->setHidden(false);
  btnSearch->setImage(kit::Image::named(kSearchImage), kit::ControlState::normal);
}

// Each filter starts from the full list, not the previous result. The rows come back in server
// order, so an earlier sort is lost.
void ClientVC::filterPatients(const std::string& term) {
  ClientDataArray = ::filterPatients(ClientAllDataArray, term);
  tblClientList->reloadData();
}

// Runs before the field's text changes, so patientSearchTerm builds the term from the current text
// plus the replacement. Returning true lets every edit through.
bool ClientVC::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange, const std::string& replacement) {
  if (&field == txtSearch.get()) filterPatients(patientSearchTerm(field.text(), replacement));
  return true;
}

// The search box closes whenever editing ends, and returning true never blocks the end of editing.
bool ClientVC::textFieldShouldEndEditing(kit::TextField&) {
  closeSearch();
  return true;
}

// The tag toggles the sort panel: the hidden tag (901) shows it, and any other tag hides it.
void ClientVC::btnFilterClicked(kit::Control&) {
  const bool show = btnFilter->tag() == kFilterHiddenTag;
  btnFilter->setTag(show ? kFilterShownTag : kFilterHiddenTag);
  vwFilter->setHidden(!show);
}

void ClientVC::btnNameAToZ(kit::Control&) { sortPatients(PatientSortKey::patientName, true); }
void ClientVC::btnNameZToA(kit::Control&) { sortPatients(PatientSortKey::patientName, false); }
void ClientVC::btnAscRoomAction(kit::Control&) { sortPatients(PatientSortKey::room, true); }
void ClientVC::btnDscRoomAction(kit::Control&) { sortPatients(PatientSortKey::room, false); }

// Choosing a sort always closes the panel first. Sorting works on the rows on display, so a search
// result stays narrowed; an empty result, such as from an empty list, leaves the table untouched.
void ClientVC::sortPatients(PatientSortKey key, bool ascending) {
  btnFilter->setTag(kFilterHiddenTag);
  vwFilter->setHidden(true);
  auto sorted = ::sortPatients(ClientDataArray, key, ascending);
  if (sorted.empty()) return;
  ClientDataArray = std::move(sorted);
  tblClientList->reloadData();
}

// ---- The table

const PatientRow* ClientVC::rowAt(int row) const {
  // Checks an index against the display list, and returns null for a negative or out-of-range row
  // instead of reading past the end.
  if (row < 0 || static_cast<size_t>(row) >= ClientDataArray.size()) return nullptr;
  return &ClientDataArray[static_cast<size_t>(row)];
}

// A single section is assumed, and the section index is ignored.
int ClientVC::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(ClientDataArray.size()); }

std::shared_ptr<kit::TableViewCell> ClientVC::cellForRowAtIndexPath(kit::TableView& table,
                                                                    const kit::IndexPath& indexPath) {
  // A dequeued cell that is not a ClientCell gives a blank plain cell instead.
  auto cell = std::dynamic_pointer_cast<ClientCell>(table.dequeueReusableCell(ClientCell::reuseIdentifier, indexPath));
  if (!cell) return std::make_shared<kit::TableViewCell>();
  configureCell(*cell, indexPath.row);
  return cell;
}

// Cells are reused, so every part is restyled on each call. The time label and clock image are
// reset to hidden before the row may show them.
void ClientVC::configureCell(ClientCell& cell, int index) {
  const PatientRow* row = rowAt(index);
  if (!row) return;
  // Sets up the row's action strip for this index before the strip is reloaded below.
  prepareStrip(cell, index);

  auto& card = *cell.viewForCollectedOrder;
  card.setBackgroundColor(kit::Color::white());
  setCornerRadius(card, 10);
  setBorderColor(card, kit::Color::lightGray());
  setBorderWidth(card, 0.5);
  setShadowColor(card, kit::Color::lightGray());
  setShadowOpacity(card, 1);
  setShadowOffset(card, kit::Size{2, 3});
  setShadowRadius(card, 5);

  cell.viewRoom->setBackgroundColor(kit::Color::clear());
  setBorderColor(*cell.viewRoom, kit::Color::red());
  setBorderWidth(*cell.viewRoom, 2);
  setCornerRadius(*cell.viewRoom, 5);

  cell.lblPatientName->setText(rowText(*row, "patient_name"));
  // Room and total-order texts are built around the raw values. For example, room 12 with 3 orders
  // gives "Room:12" and "(3) Total Orders".
  cell.lblRoomID->setText("Room:" + rowText(*row, "room"));
  std::string total = "(";
  total += rowText(*row, "total_orders");
  total += ") Total Orders";
  cell.lblTotalOrders->setText(total);
  cell.lblDOB->setText(rowText(*row, "patient_dob"));
  cell.lblLabTest->setText(labTestNames(*row));

  cell.lblTime->setHidden(true);
  cell.imgView->setHidden(true);
  cell.lblUrgencyName->setText(rowText(*row, "Urgency"));

  const std::string status = rowText(*row, "status");
  setCornerRadius(*cell.viewStatus, 6);
  // The badge colour is chosen from the raw status code, while the label shows status_name.
  cell.viewStatus->setBackgroundColor(patientBadgeColor(status));
  cell.lblStatuss->setText(rowText(*row, "status_name"));

  // The draw time and its image appear only when drawtimepicture is exactly 1. Any other or
  // missing value leaves them hidden from the reset above.
  if (rowIntegerIfPresent(*row, "drawtimepicture") == 1) {
    cell.lblTime->setText(rowText(*row, "drawtime"));
    cell.lblTime->setHidden(false);
    cell.imgView->setHidden(false);
  }
  // The warning icon is shown only when warningstatus is 1.
  cell.imgWarning->setHidden(rowIntegerIfPresent(*row, "warningstatus") != 1);

  // Reloads the action strip so it matches the row just set.
  cell.clientStatusList->reloadData();

  // The last row's separator inset equals the cell width, which pushes the line out of view; other
  // rows are inset by 16. With 5 rows, index 4 is the last.
  const bool last = static_cast<size_t>(index) + 1 == ClientDataArray.size();
  cell.setSeparatorInset(last ? kit::EdgeInsets{0, cell.frame().width(), 0, 0} : kit::EdgeInsets{0, 16, 0, 0});
  cell.setSelectionStyle(kit::TableViewCellSelectionStyle::none);
}

void ClientVC::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  openPatientOrders(indexPath.row);
}

// Makes the order list from this screen's storyboard, or "Main" when there is none. It hands over
// the phone, the row's client id and the patient id, then pushes the list; if the storyboard
// cannot make it, nothing happens.
void ClientVC::openPatientOrders(int index) {
  const PatientRow* row = rowAt(index);
  if (!row) return;
  auto& storyboard = this->storyboard() ? *this->storyboard() : kit::Storyboard::named("Main");
  auto orders = storyboard.instantiate<OrderVC>("OrderVC");
  if (!orders) return;
  orders->contactss = contactsPerson;
  orders->selected_client = rowText(*row, "client_id");
  orders->patient_ID = rowText(*row, "patient_id");
  if (auto navigation = navigationController()) navigation->pushViewController(orders, true);
}

// Copies the printer manager's connection state into isConnected.
void ClientVC::connectionStatusChanged() { isConnected = printManager->isConnected(); }
