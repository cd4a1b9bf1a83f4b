/*
 * Builds the order detail page in code and fills it from the server. loadView lays out a scrolling
 * page of a patient card, an order card, a horizontal row of action buttons and two non-scrolling
 * tables. viewDidLoad makes the screen the source and delegate of every list and asks for the
 * order. A reply's sections are copied into the state fields, and the buttons, labels and tables
 * are then refreshed from them. Each table's height lives in its own constraint, and placeTables
 * stacks both tables under the buttons and sets how far the page scrolls.
 */
#include "client/OrderDetailVC.h"

#include <initializer_list>

#include "client/OrderDetailAllButtonCell.h"
#include "client/OrderDetailAssignCell.h"
#include "client/OrderDetailCell.h"
#include "client/OrderDetailVC+Content.h"
#include "client/OrderVC+Rows.h"
#include "kit/foundation/Console.h"
#include "kit/ui/Font.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/JsonValue.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/LayerProperties.h"
#include "ui/Palette.h"
#include "ui/Wiring.h"

namespace {

// Seconds that a reply's message toast stays on screen.
constexpr double kToastDuration = 0.8;
constexpr double kMargin = 10;
constexpr double kGap = 10;

// A section of the reply when it has the expected kind; otherwise an empty one, so that an
// "OK" reply missing a section shows that section empty.
nlohmann::json objectSection(const ServerReply& reply, const char* key) {
  // Returns a copy of the section, so the screen's state does not depend on the reply after it is
  // handled.
  if (const auto* object = reply.object(key)) return *object;
  return nlohmann::json::object();
}

nlohmann::json listSection(const ServerReply& reply, const char* key) {
  if (const auto* list = reply.list(key)) return *list;
  return nlohmann::json::array();
}

std::string textOf(const nlohmann::json& section, const char* key) {
  return JsonValue(&section)[key].text().value_or("");
}

}  // namespace

// ---- Screen

void OrderDetailVC::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::systemGroupedBackground());
  setView(root);
  const double width = kit::Screen::width;
  // Below the status and navigation bars, with a further 44 points for the header's back button
  // and heading before the page starts.
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;
  const double cardWidth = width - 2 * kMargin;

  btnBack = makeHeaderBackButton();
  auto lblHeading = makeHeaderHeading();
  lblHeading->setText("Order Detail");
  scrollView = kit::View::make<kit::ScrollView>(kit::Rect{0, top + 44, width, kit::Screen::height - top - 44});
  root->addSubview(btnBack);
  root->addSubview(lblHeading);
  root->addSubview(scrollView);

  // The patient.
  viewDetail = kit::View::make(kit::Rect{kMargin, kGap, cardWidth, 132});
  viewDetail->setBackgroundColor(kit::Color::white());
  // The name label stops 120 points short of the card's right edge, which leaves room for the room
  // label at cardWidth - 108.
  lblName = makeLabel({12, 8, cardWidth - 120, 22}, kit::Font::boldSystem(17));
  lblRoom = makeLabel({cardWidth - 108, 8, 96, 22}, kit::Font::system(13), kit::Color::red());
  lblDate = makeLabel({12, 32, 150, 18}, kit::Font::system(13), kit::Color::darkGray());
  lblGender = makeLabel({170, 32, 100, 18}, kit::Font::system(13), kit::Color::darkGray());
  lblContact = makeLabel({12, 52, cardWidth - 24, 18}, kit::Font::system(13), kit::Color::darkGray());
  // Up to three lines of address in a 50-point-high label.
  lblAddress = makeLabel({12, 74, cardWidth - 24, 50}, kit::Font::system(13));
  lblAddress->setNumberOfLines(3);
  for (const auto& label : {lblName, lblRoom, lblDate, lblGender, lblContact, lblAddress})
    viewDetail->addSubview(label);

  // The order.
  viewSubDetail = kit::View::make(kit::Rect{kMargin, 2 * kGap + 132, cardWidth, 236});
  viewSubDetail->setBackgroundColor(kit::Color::white());
  lblOrderName = makeLabel({12, 8, cardWidth - 24, 22}, kit::Font::boldSystem(16));
  // The order code in brand blue, with the service date right-aligned in the 140 points beside it.
  lblOrderDetail = makeLabel({12, 32, cardWidth - 150, 18}, kit::Font::system(14), Palette::brandBlue());
  lblOrderDetailDate = makeLabel({cardWidth - 140, 32, 128, 18}, kit::Font::system(13), kit::Color::darkGray());
  lblOrderDetailDate->setTextAlignment(kit::TextAlignment::right);
  lblUrgency = makeLabel({12, 54, 160, 18}, kit::Font::system(13));
  // The clock icon and the draw time are shown only when fillLabels decides to show them.
  imgTime = kit::View::make<kit::ImageView>(kit::Rect{cardWidth - 112, 55, 16, 16});
  imgTime->setImage(kit::Image::named("clock"));
  lblTime = makeLabel({cardWidth - 92, 54, 80, 18}, kit::Font::system(13), kit::Color::darkGray());
  lblService = makeLabel({12, 76, cardWidth - 24, 18}, kit::Font::system(13));
  lblFasting = makeLabel({12, 98, cardWidth - 24, 18}, kit::Font::system(13));
  lblLaboratory = makeLabel({12, 120, cardWidth - 24, 18}, kit::Font::system(13));
  // The warning is red and wraps to two lines; the notes below it take up to three.
  lblWarning = makeLabel({12, 142, cardWidth - 24, 36}, kit::Font::system(13), kit::Color::red());
  lblWarning->setNumberOfLines(2);
  lblNotes = makeLabel({12, 182, cardWidth - 24, 48}, kit::Font::system(13), kit::Color::darkGray());
  lblNotes->setNumberOfLines(3);
  for (const std::shared_ptr<kit::View>& part : std::initializer_list<std::shared_ptr<kit::View>>{
           lblOrderName, lblOrderDetail, lblOrderDetailDate, lblUrgency, imgTime, lblTime, lblService, lblFasting,
           lblLaboratory, lblWarning, lblNotes}) {
    viewSubDetail->addSubview(part);
  }

  // The action buttons, then the two tables at their content's height (placeTables).
  kit::CollectionViewFlowLayout buttons;
  buttons.scrollDirection = kit::ScrollDirection::horizontal;
  buttons.itemSize = kit::Size{OrderDetailAllButtonCell::width, OrderDetailAllButtonCell::height};
  buttons.minimumInteritemSpacing = 8;
  buttons.minimumLineSpacing = 8;
  // Sits under both cards: 3 gaps plus the 132-point patient card plus the 236-point order card,
  // that is 30 + 368 = 398 points down the page.
  AllCollectionButtonList = kit::View::make<kit::CollectionView>(
      kit::Rect{kMargin, 3 * kGap + 132 + 236, cardWidth, OrderDetailAllButtonCell::height}, buttons);
  AllCollectionButtonList->registerClass<OrderDetailAllButtonCell>(OrderDetailAllButtonCell::reuseIdentifier);

  // Both tables start at zero height; placeTables sets their real position and height.
  tblOrderList = kit::View::make<kit::TableView>(kit::Rect{kMargin, 0, cardWidth, 0});
  tblOrderList->setRowHeight(OrderDetailCell::height);
  tblOrderList->registerClass<OrderDetailCell>(OrderDetailCell::reuseIdentifier);
  tblAssignmentList = kit::View::make<kit::TableView>(kit::Rect{kMargin, 0, cardWidth, 0});
  tblAssignmentList->setRowHeight(OrderDetailAssignCell::height);
  tblAssignmentList->registerClass<OrderDetailAssignCell>(OrderDetailAssignCell::reuseIdentifier);
  for (const auto& table : {tblOrderList, tblAssignmentList}) {
    // Table scrolling is turned off so that only the page scrolls; each table is as tall as its
    // rows.
    table->setScrollEnabled(false);
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::none);
    table->setBackgroundColor(kit::Color::clear());
  }

  for (const std::shared_ptr<kit::View>& part : std::initializer_list<std::shared_ptr<kit::View>>{
           viewDetail, viewSubDetail, AllCollectionButtonList, tblOrderList, tblAssignmentList}) {
    scrollView->addSubview(part);
  }
  // A new height places the tables at once, as the layout's constraints would.
  auto relayout = [weak = weakSelf(*this)](const kit::LayoutConstraint&) {
    // The weak capture keeps the constraints, which the screen owns, from holding the screen.
    if (auto self = weak.lock()) self->placeTables();
  };
  // Any change to either height constant re-places the tables straight away.
  firstTblHeightContraint->setChangeHandler(relayout);
  tableHeight->setChangeHandler(relayout);
  // First placement, with both heights at zero.
  placeTables();

  wire(*btnBack, *this, &OrderDetailVC::btnBackAction);
}

void OrderDetailVC::viewDidLoad() {
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  // sharedAs requires the screen to be owned by a shared_ptr by the time the view loads.
  tblOrderList->setDataSource(sharedAs<kit::TableViewDataSource>());
  tblOrderList->setDelegate(sharedAs<kit::TableViewDelegate>());
  tblAssignmentList->setDataSource(sharedAs<kit::TableViewDataSource>());
  tblAssignmentList->setDelegate(sharedAs<kit::TableViewDelegate>());
  AllCollectionButtonList->setDataSource(sharedAs<kit::CollectionViewDataSource>());
  AllCollectionButtonList->setDelegate(sharedAs<kit::CollectionViewDelegate>());

  // Only the patient card gets a rounded corner and a shadow here.
  setCornerRadius(*viewDetail, 5);
  setShadowColor(*viewDetail, kit::Color::gray());
  setShadowOpacity(*viewDetail, 1);
  setShadowOffset(*viewDetail, kit::Size{0, 0});
  setShadowRadius(*viewDetail, 3);

  // Asks for the order first, then listens for pop-up changes.
  reloadOrderDetails();
  registerObservers();
}

void OrderDetailVC::viewDidLayoutSubviews() {
  // Reads each table's content height after layout. The change handlers re-place the tables, and
  // the explicit call also covers heights that did not change.
  firstTblHeightContraint->setConstant(tblOrderList->contentSize().height);
  tableHeight->setConstant(tblAssignmentList->contentSize().height);
  placeTables();
}

void OrderDetailVC::placeTables() {
  const kit::Rect buttons = AllCollectionButtonList->frame();
  // Worked example: if the buttons end at y 458 and there are three 48-point lab test rows, the
  // lab-test table spans 468 to 612 and the notes table starts at 622.
  double y = buttons.maxY() + kGap;
  tblOrderList->setFrame(kit::Rect{buttons.x(), y, buttons.width(), firstTblHeightContraint->constant()});
  y += firstTblHeightContraint->constant() + kGap;
  tblAssignmentList->setFrame(kit::Rect{buttons.x(), y, buttons.width(), tableHeight->constant()});
  y += tableHeight->constant() + kGap;
  // The page scrolls to the bottom of the notes table plus one gap.
  scrollView->setContentSize(kit::Size{scrollView->frame().width(), y});
}

// ---- The order

void OrderDetailVC::reloadOrderDetails() {
  auto techId = userDefaults().stringForKey(SessionKey::techUserId);
  // Without a technician id or an order id no request goes out, and whatever is shown stays.
  if (!techId || selected_order.empty()) return;
  getOrderDetails(*techId, selected_order);
}

void OrderDetailVC::getOrderDetails(const std::string& techId, const std::string& orderId) {
  // The reply block holds the screen strongly, so the screen lives until the request is handled.
  auto self = sharedAs<OrderDetailVC>();
  sendFormRequest(*this, "order_records_details", {{"tech_id", techId}, {"order_id", orderId}},
                  [self](const ServerReply& reply) { self->showOrderDetails(reply); });
}

void OrderDetailVC::showOrderDetails(const ServerReply& reply) {
  // The block runs only for a reply that is accepted; otherwise the message is toasted and the
  // content already shown stays.
  handleMessageFirstReply(*this, reply, ReplyShapeOptions{ReplyToast{kToastDuration, kit::ToastPosition::centre}},
                          [this, &reply] {
                            Order_Detail = objectSection(reply, "Order_Details");
                            patient_Detail = objectSection(reply, "Patient_details");
                            LabTest_Array = listSection(reply, "Lab_test");
                            Other_Info = objectSection(reply, "Other_Information");
                            Progress_Notes = objectSection(reply, "Progress_Notes");
                            buildProgressNotes();
                            // The status must be set before chooseActionButtons, which reads it.
                            statusCollected = textOf(Order_Detail, "status");
                            chooseActionButtons();
                            selectedOrderCode = textOf(Order_Detail, "Order_code");
                            fillLabels();
                            reloadTables();
                          });
}

void OrderDetailVC::buildProgressNotes() {
  Progress_Array = progressNotesOf(Progress_Notes);
  // The table is reloaded before its content height is read, so the height counts the new rows.
  tblAssignmentList->reloadData();
  if (Progress_Array.empty()) {
    // No notes collapse the table to zero height; the change handler then re-places it.
    tableHeight->setConstant(0);
  } else {
    tableHeight->setConstant(tblAssignmentList->contentSize().height);
    // The height is taken again in viewDidLayoutSubviews, once the new rows have been laid out.
    view()->setNeedsLayout();
  }
  kit::console(jsonDescription(nlohmann::json(Progress_Array)));
}

void OrderDetailVC::fillLabels() {
  // The room label is hidden first, so a reply without a room clears the room shown for an earlier
  // reply.
  lblRoom->setHidden(true);
  const std::string room = textOf(patient_Detail, "Patient_room");
  if (!room.empty()) {
    lblRoom->setText(roomLabelText(room));
    lblRoom->setHidden(false);
  }

  lblName->setText(textOf(patient_Detail, "Patient_name"));
  lblDate->setText(textOf(patient_Detail, "Patient_dob"));
  lblGender->setText(textOf(patient_Detail, "Patient_Gender"));
  lblContact->setText(textOf(patient_Detail, "SSN"));
  OrderDetailPatientName = textOf(patient_Detail, "patient_name");

  lblAddress->setText(textOf(Order_Detail, "Address"));
  lblOrderName->setText(textOf(Order_Detail, "Client_name"));
  lblOrderDetail->setText(textOf(Order_Detail, "Order_code"));
  lblOrderDetailDate->setText(textOf(Order_Detail, "Service_Date"));

  lblUrgency->setText(textOf(Other_Info, "Urgency"));
  lblService->setText(textOf(Other_Info, "Service_name"));
  lblFasting->setText(textOf(Other_Info, "Fasting"));
  lblNotes->setText(textOf(Other_Info, "Notes"));
  lblLaboratory->setText(textOf(Other_Info, "Laboratory"));
  lblWarning->setText(textOf(Other_Info, "Warning"));

  lblTime->setHidden(true);
  imgTime->setHidden(true);
  // The draw time and clock are shown only when drawtimepicture reads as the integer 1; any other
  // value, or none, leaves both hidden.
  if (JsonValue(&Other_Info)["drawtimepicture"].integer() == int64_t{1}) {
    lblTime->setText(textOf(Other_Info, "drawtime"));
    lblTime->setHidden(false);
    imgTime->setHidden(false);
  }
}

void OrderDetailVC::reloadTables() {
  tblAssignmentList->reloadData();
  if (LabTest_Array.empty()) {
    // No lab tests collapse the table to zero height. Otherwise the next layout pass sets its
    // height from its content in viewDidLayoutSubviews.
    firstTblHeightContraint->setConstant(0);
  } else {
    view()->setNeedsLayout();
  }
  tblOrderList->reloadData();
}

// ---- The tables

int OrderDetailVC::numberOfRowsInSection(kit::TableView& table, int) {
  // The two tables are told apart by identity; any table other than the lab-test one is treated as
  // the notes table.
  if (&table == tblOrderList.get()) return static_cast<int>(LabTest_Array.size());
  return static_cast<int>(Progress_Array.size());
}

std::shared_ptr<kit::TableViewCell> OrderDetailVC::cellForRowAtIndexPath(kit::TableView& table,
                                                                         const kit::IndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (&table == tblOrderList.get()) {
    auto cell = std::static_pointer_cast<OrderDetailCell>(
        table.dequeueReusableCell(OrderDetailCell::reuseIdentifier, indexPath));
    if (!cell) return cell;
    // A row with no lab test, or no name, shows an empty name.
    cell->lblOrderName->setText(JsonValue(&LabTest_Array).at(row)["labtest_name"].text().value_or(""));
    setCornerRadius(*cell->viewCell, 2);
    setBorderWidth(*cell->viewCell, 2);
    // The position shown is 1-based: row 0 shows "1".
    cell->lblNumberCount->setText(std::to_string(indexPath.row + 1));
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::none);
    return cell;
  }

  auto cell = std::static_pointer_cast<OrderDetailAssignCell>(
      table.dequeueReusableCell(OrderDetailAssignCell::reuseIdentifier, indexPath));
  if (!cell) return cell;
  // The row is within Progress_Array, since the notes table's row count comes from it.
  JsonValue note(&Progress_Array[row]);
  cell->lblAssigned->setText(note["title"].text().value_or(""));
  // When the date is not showable, both the date and the message show a dash.
  if (isShowableNoteText(note["date"])) {
    cell->lblDate->setText(*note["date"].text());
    cell->lblAssignedOrder->setText(note["message"].text().value_or(""));
  } else {
    cell->lblDate->setText("-");
    cell->lblAssignedOrder->setText("-");
  }
  return cell;
}
