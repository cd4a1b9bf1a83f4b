/*
 * Builds the patient's order list screen in code, loads its rows from the server, and answers the
 * table, the search bar and each row's buttons. dataArray holds the last successful reply and
 * filterArray the rows on display. Every table callback and row button reads filterArray by an
 * index, the buttons through their tag, so filterArray must change only together with reloadData.
 * viewDidLoad, viewWillAppear and pull to refresh all ask through loadOrders, and the reply
 * handler replaces both arrays before reloading.
 */
#include "client/OrderVC.h"

#include <initializer_list>

#include "client/OrderDetailVC.h"
#include "client/orderCell.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/URL.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Font.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Storyboard.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/LayerProperties.h"
#include "ui/Wiring.h"

namespace {

constexpr double kToastDuration = 0.8;
constexpr const char* kNoRecordsFound = "No Records found";
// The separator a table cell has by default; a reused cell that was the last row gets it back.
constexpr kit::EdgeInsets kDefaultSeparatorInset{0, 16, 0, 0};

// Falls back to "Main" when the screen was not made from a storyboard.
kit::Storyboard& storyboardOf(const kit::ViewController& screen) {
  return screen.storyboard() ? *screen.storyboard() : kit::Storyboard::named("Main");
}

void styleCard(kit::View& view, kit::Color shadow, double radius) {
  setCornerRadius(view, 5);
  setShadowColor(view, shadow);
  setShadowOpacity(view, 1);
  setShadowOffset(view, kit::Size{0, 0});
  setShadowRadius(view, radius);
}

}  // namespace

// ---- Screen

void OrderVC::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::systemGroupedBackground());
  setView(root);
  const double width = kit::Screen::width;
  // The header row sits below the status and navigation bars; the search bar starts 44 points
  // below that.
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;

  btnBack = makeHeaderBackButton();
  lblTitleName = makeHeaderHeading();
  btnSearch = makeHeaderImageButton("search.png");

  searchBaar = kit::View::make<kit::SearchBar>(kit::Rect{0, top + 44, width, 56});
  searchBaar->setPlaceholder("Search");

  // The search bar spans top+44 to top+100 (44 plus its 56 points of height), so the table starts
  // exactly where the bar ends and fills the rest of the screen.
  const double tableY = top + 100;
  tblOrderList = kit::View::make<kit::TableView>(kit::Rect{0, tableY, width, kit::Screen::height - tableY});
  tblOrderList->setRowHeight(orderCell::height);
  tblOrderList->setBackgroundColor(kit::Color::clear());
  tblOrderList->registerClass<orderCell>(orderCell::reuseIdentifier);
  lblNoDataFound = kit::View::make<kit::Label>(kit::Rect{20, tableY + 40, width - 40, 30});
  lblNoDataFound->setTextAlignment(kit::TextAlignment::center);

  // Later subviews are drawn above earlier ones, so the empty-list label lies over the table.
  for (const std::shared_ptr<kit::View>& part : std::initializer_list<std::shared_ptr<kit::View>>{
           btnBack, lblTitleName, btnSearch, searchBaar, tblOrderList, lblNoDataFound}) {
    root->addSubview(part);
  }
  wire(*btnBack, *this, &OrderVC::btnBackAction);
  wire(*btnSearch, *this, &OrderVC::btnSearchAction);
}

void OrderVC::viewDidLoad() {
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  // The screen acts as its own table source and delegate and as the search bar's delegate.
  tblOrderList->setDataSource(sharedAs<kit::TableViewDataSource>());
  tblOrderList->setDelegate(sharedAs<kit::TableViewDelegate>());
  searchBaar->setDelegate(sharedAs<kit::SearchBarDelegate>());

  // The refresh control is added inside the table so that pulling the list down triggers it.
  refreshControl->setAttributedTitle(kit::AttributedTitle{"Pull to refresh", std::nullopt});
  wire(*refreshControl, *this, &OrderVC::refresh, kit::ControlEvent::valueChanged);
  tblOrderList->addSubview(refreshControl);
  loadOrders();
}

void OrderVC::viewWillAppear(bool animated) {
  kit::ViewController::viewWillAppear(animated);
  // Every appearance asks again, so the list is current after the order detail or the
  // conversation; on first display this is the second request.
  loadOrders();
}

// ---- The list

bool OrderVC::loadOrders() {
  // Without a client or a stored technician id, no request goes out and false is returned, which
  // makes refresh stop the spinner itself.
  if (selected_client.empty()) return false;
  auto techId = userDefaults().stringForKey(SessionKey::techUserId);
  if (!techId) return false;
  fetchPatientOrders(*techId, selected_client, patient_ID);
  return true;
}

void OrderVC::refresh(kit::Control&) {
  // With nothing to ask for, the spinner that the pull started stops at once.
  if (!loadOrders()) refreshControl->endRefreshing();
}

void OrderVC::fetchPatientOrders(const std::string& techId, const std::string& clientId, const std::string& patientId) {
  // The reply handlers hold the screen strongly until the reply is handled; onFinished holds it
  // weakly, so it only stops the spinner of a screen that still exists.
  auto self = sharedAs<OrderVC>();
  sendFormRequest(*this, "patientsorderrecords",
                  {{"tech_id", techId}, {"client_id", clientId}, {"patient_id", patientId}},
                  [self](const ServerReply& reply) { self->handlePatientOrdersReply(reply); },
                  // The reply could not be read (the parse error is on the console, the overlay stopped).
                  {.onUnreadableReply = [self] { self->lblNoDataFound->setText(kNoRecordsFound); },
                   // However the request ends, the pull-to-refresh spinner stops.
                   .onFinished =
                       [weak = std::weak_ptr<OrderVC>(self)] {
                         if (auto screen = weak.lock()) screen->refreshControl->endRefreshing();
                       }});
}

void OrderVC::handlePatientOrdersReply(const ServerReply& reply) {
  // The spinner also stops here, before the reply is shown.
  refreshControl->endRefreshing();
  // The closure runs only for a successful reply, which alone replaces dataArray and filterArray.
  handleMessageFirstReply(*this, reply, ReplyShapeOptions{ReplyToast{kToastDuration, kit::ToastPosition::centre}},
                          [this, &reply] {
                            lblNoDataFound->setText("");
                            lblTitleName->setText(reply.text("patient_name").value_or(""));
                            dataArray = orderRowsOf(reply["Order_Details"]);
                            // Text left in the search bar is not applied to the new rows.
                            filterArray = dataArray;
                            tblOrderList->reloadData();
                          });
  // A failure keeps the rows on display under the empty-list text.
  if (reply.status() && !reply.isOK()) lblNoDataFound->setText(kNoRecordsFound);
}

// Counts the displayed rows, so the table always matches filterArray, not dataArray.
int OrderVC::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(filterArray.size()); }

std::shared_ptr<kit::TableViewCell> OrderVC::cellForRowAtIndexPath(kit::TableView& table,
                                                                   const kit::IndexPath& indexPath) {
  // A null cell is returned unconfigured.
  auto cell = std::static_pointer_cast<orderCell>(table.dequeueReusableCell(orderCell::reuseIdentifier, indexPath));
  if (cell) configure(*cell, indexPath.row);
  return cell;
}

void OrderVC::configure(orderCell& cell, int index) {
  // The index is in range because the row count comes from filterArray.size().
  const OrderRow& row = filterArray[static_cast<size_t>(index)];
  cell.lblOrderName->setText(orderText(row, "order_code"));
  cell.lblStatus->setText(orderText(row, "statusname"));
  cell.lblName->setText(orderText(row, "patient_name"));
  cell.lblDate->setText(orderText(row, "service_date"));
  cell.lblLabTestCode->setText(orderText(row, "labtestcode"));

  // Each button's tag holds the row index; the action handlers read it back to find the row.
  for (kit::Button* button : {cell.btnMsg.get(), cell.btnPrint.get(), cell.btnPhone.get(), cell.btnShowDetail.get()}) {
    button->setTag(index);
  }
  wire(*cell.btnMsg, *this, &OrderVC::MessageActionWithSender);
  wire(*cell.btnPhone, *this, &OrderVC::PhoneActionWithSender);
  wire(*cell.btnShowDetail, *this, &OrderVC::DetailActionWithSender);
  // Labels are printed from the order detail; the row's print button has no action and is not
  // offered.
  cell.btnPrint->setHidden(true);

  styleCard(*cell.viewFirst, kit::Color::gray(), 1);
  styleCard(*cell.viewSecond, kit::Color::darkGray(), 2);

  // Cells are reused, so time, clock icon and room are hidden first and shown again only when this
  // row needs them.
  cell.lblTime->setHidden(true);
  cell.imgTime->setHidden(true);
  cell.lblRoom->setHidden(true);
  const std::string room = orderText(row, "room");
  if (!room.empty()) {
    cell.lblRoom->setText(roomLabelText(room));
    cell.lblRoom->setHidden(false);
  }
  // The draw time is shown only when drawtimepicture is exactly 1.
  if (orderFlag(row, "drawtimepicture")) {
    cell.lblTime->setText(orderText(row, "drawtime"));
    cell.lblTime->setHidden(false);
    cell.imgTime->setHidden(false);
  }
  cell.imgWarningStatus->setHidden(!orderFlag(row, "warningstatus"));

  // With 3 rows, index 2 is last; its inset equals the cell width, which pushes the separator out
  // of view, and other rows get the default inset back.
  const bool last = index == static_cast<int>(filterArray.size()) - 1;
  cell.setSeparatorInset(last ? kit::EdgeInsets{0, cell.bounds().width(), 0, 0} : kDefaultSeparatorInset);
  cell.setSelectionStyle(kit::TableViewCellSelectionStyle::none);
}

void OrderVC::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  openOrderDetail(indexPath.row);
}

// ---- Search

void OrderVC::searchBarTextDidChange(kit::SearchBar&, const std::string& searchText) { filterOrders(searchText); }

void OrderVC::filterOrders(const std::string& searchText) {
  // Each change searches the full dataArray, so deleting characters widens the result again.
  filterArray = searchOrders(dataArray, searchText);
  tblOrderList->reloadData();
}

void OrderVC::searchBarTextDidBeginEditing(kit::SearchBar& bar) { bar.setShowsCancelButton(true, true); }

void OrderVC::searchBarTextDidEndEditing(kit::SearchBar& bar) { bar.setShowsCancelButton(false, true); }

void OrderVC::searchBarSearchButtonClicked(kit::SearchBar&) { view()->endEditing(true); }

void OrderVC::searchBarCancelButtonClicked(kit::SearchBar&) { cancelOrderSearch(); }

void OrderVC::cancelOrderSearch() {
  // Clears the text and restores every row at once, without running the search for the empty text.
  searchBaar->setShowsCancelButton(false, false);
  searchBaar->setText("");
  filterArray = dataArray;
  tblOrderList->reloadData();
  view()->endEditing(true);
}

// ---- Actions

void OrderVC::btnBackAction(kit::Control&) {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void OrderVC::btnSearchAction(kit::Control&) {}

void OrderVC::MessageActionWithSender(kit::Control& sender) { openOrderMessages(sender.tag()); }

void OrderVC::PhoneActionWithSender(kit::Control& sender) { callPatient(sender.tag()); }

void OrderVC::DetailActionWithSender(kit::Control& sender) {
  // Records the tapped row, as the message and phone buttons also do.
  selectedClicked = sender.tag();
  // The detail button leads where selecting the row leads.
  openOrderDetail(sender.tag());
}

const OrderRow* OrderVC::displayedRow(int index) const {
  // A tag set before the list shrank may point past its end; such a tap yields nullptr and opens
  // nothing.
  if (index < 0 || index >= static_cast<int>(filterArray.size())) return nullptr;
  return &filterArray[static_cast<size_t>(index)];
}

void OrderVC::openOrderMessages(int index) {
  // Recorded even when the row turns out not to exist.
  selectedClicked = index;
  const OrderRow* row = displayedRow(index);
  if (!row) return;
  auto orderId = orderIdOf(*row);
  if (!orderId) return;
  // The integer id is sent as decimal text along with the row's order code.
  pushOrderMessages(*this, std::to_string(*orderId), orderText(*row, "order_code"));
}

void OrderVC::callPatient(int index) {
  selectedClicked = index;
  const OrderRow* row = displayedRow(index);
  if (!row) return;
  contactss = orderText(*row, "patient_phone");
  // An absent or non-text phone reads as empty and shows the alert instead of dialing.
  if (contactss.empty()) {
    auto alert = kit::AlertController::make("Message", "Dont have Contact Number", kit::AlertControllerStyle::alert);
    alert->addAction(kit::AlertAction::make("ok", kit::AlertActionStyle::defaultStyle));
    presentViewController(alert, true);
    return;
  }
  // If the link does not parse as a URL, nothing happens.
  auto url = kit::URL::fromString(patientPhoneLink(contactss));
  if (!url) return;
  // When the system cannot open the link, only a console line is written.
  if (application.canOpenURL(url->string())) {
    application.openURL(url->string());
  } else {
    kit::console("contact pad Not Open");
  }
}

void OrderVC::openOrderDetail(int index) {
  const OrderRow* row = displayedRow(index);
  if (!row) return;
  auto orderId = orderIdOf(*row);
  if (!orderId) return;
  // The rejection pop-up opened from the order detail reads this shared value as the order_id it
  // sends.
  statusChangeTargetId = *orderId;
  selectedOrderIdText = std::to_string(*orderId);
  // The detail screen comes from this screen's storyboard, or "Main" without one.
  auto detail = storyboardOf(*this).instantiate<OrderDetailVC>("OrderDetailVC");
  if (!detail) return;
  detail->selected_order = selectedOrderIdText;
  detail->orderRef = orderText(*row, "order_code");
  if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

// Mirrors the print manager's connection state whenever it reports a change.
void OrderVC::connectionStatusChanged() { isConnected = printManager->isConnected(); }
