// The message screen's scene, its loads and its two tables.

#include "messaging/MessageVC.h"

#include <initializer_list>
#include <utility>

#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/ui/Font.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Storyboard.h"
#include "messaging/ConversationsLoad.h"
#include "messaging/MessageCell.h"
#include "messaging/MessageListVC.h"
#include "model/SessionKeys.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "ui/Controls.h"
#include "ui/LayerProperties.h"
#include "ui/ToastAndOverlay.h"
#include "ui/Wiring.h"

namespace {

// loadView registers only MessageCell on the conversation table; the pick list's cells are
// dequeued from adminListTableView under this identifier.
constexpr const char* kPickCellIdentifier = "cell";
// The separator a table cell has by default; a reused cell that was the last row gets it back.
constexpr kit::EdgeInsets kDefaultSeparatorInset{0, 16, 0, 0};

// Uses the storyboard the screen came from and falls back to the one named "Main" when the screen
// has none.
kit::Storyboard& storyboardOf(const kit::ViewController& screen) {
  return screen.storyboard() ? *screen.storyboard() : kit::Storyboard::named("Main");
}

}  // namespace

// ---- Screen

void MessageVC::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::systemGroupedBackground());
  setView(root);
  const double width = kit::Screen::width;
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;

  btnBack = makeHeaderBackButton();
  headingTitleLabel = makeHeaderHeading();
  btnAddMessage = makeHeaderImageButton("plus.png");

  // The table starts 48 points below the status and navigation bars and runs to the bottom of the
  // screen. For example, with top at 100 on an 800-point screen, the table sits at y 148 and is
  // 652 high.
  const double tableY = top + 48;
  tblMessageList = kit::View::make<kit::TableView>(kit::Rect{0, tableY, width, kit::Screen::height - tableY});
  tblMessageList->setRowHeight(MessageCell::height);
  tblMessageList->setBackgroundColor(kit::Color::clear());
  tblMessageList->registerClass<MessageCell>(MessageCell::reuseIdentifier);

  // Subviews are added in this order, so a later one draws over an earlier one where they overlap.
  for (const std::shared_ptr<kit::View>& part :
       std::initializer_list<std::shared_ptr<kit::View>>{btnBack, headingTitleLabel, btnAddMessage, tblMessageList}) {
    root->addSubview(part);
  }
  wire(*btnBack, *this, &MessageVC::btnBackAction);
  wire(*btnAddMessage, *this, &MessageVC::addMessageButtonAction);
}

void MessageVC::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  // Both tables share these callbacks, which tell them apart by comparing the table against
  // adminListTableView.
  tblMessageList->setDataSource(sharedAs<kit::TableViewDataSource>());
  tblMessageList->setDelegate(sharedAs<kit::TableViewDelegate>());
  // Must come before postServiceHubList. That reply, the table callbacks and the pick handling all
  // dereference the pop-up's views, such as adminListTableView and selectServiceTextField.
  buildComposePopup();
  if (family() == MessageFamily::perOrder) {
    headingTitleLabel->setText(orderRef.empty() ? "Message" : orderRef);
  } else {
    headingTitleLabel->setText("Messsage");
    // Only the general family loads the service hubs here, once per view load.
    postServiceHubList();
  }
}

void MessageVC::viewDidAppear(bool animated) {
  kit::ViewController::viewDidAppear(animated);
  // Every appearance loads again, so the list is current after a thread.
  postFetchMessages(storedTechId());
}

void MessageVC::btnBackAction() {
  // Does nothing when the screen is not in a navigation stack.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// ---- Loads

void MessageVC::postFetchMessages(const std::string& techId) {
  // The body is logged only for the per-order family; both families go through loadConversations
  // with confirmation_, so its toast can wait for a send's.
  FormFields fields = fetchMessagesFields(family(), techId, orderID);
  if (family() == MessageFamily::perOrder) kit::console("fetchorderconversation body: " + formRequestBody(fields));
  auto self = sharedAs<MessageVC>();
  loadConversations(*this, confirmation_, family(), std::move(fields),
                    [self](const ServerReply& reply) { self->handleMessagesReply(reply); });
}

void MessageVC::handleMessagesReply(const ServerReply& reply) {
  handleConversationsReply(*this, confirmation_, reply, [this, &reply] {
    // The list it replaces, which may be a long history, is let go off the main thread.
    kit::DispatchQueue::global().async([old = std::exchange(dataArray, ConversationList::of(reply))] {});
    tblMessageList->reloadData();
  });
}

void MessageVC::postAdminList() {
  auto self = sharedAs<MessageVC>();
  // The request and the reply's list key have the same name here, but not for service hubs.
  sendFormRequest(*this, "adminlist", {}, [self](const ServerReply& reply) {
    self->handlePickerListReply(reply, "adminlist", self->adminDataArray);
  });
}

void MessageVC::postServiceHubList() {
  auto self = sharedAs<MessageVC>();
  // The request is "servicehub", while its rows arrive under "servicehublist".
  sendFormRequest(*this, "servicehub", {}, [self](const ServerReply& reply) {
    self->handlePickerListReply(reply, "servicehublist", self->serviceHubDataArray);
  });
}

// Serves both pick lists. The overlay stops whatever the outcome, and a failed reply leaves the
// target as it was. An OK reply without the key empties the target. Either list's reply reloads
// the one shared pick table.
void MessageVC::handlePickerListReply(const ServerReply& reply, const char* listKey, nlohmann::json& target) {
  printServerReply(reply);
  progressOverlay::stop();
  if (!reply.isOK()) return;
  const nlohmann::json* list = reply.list(listKey);
  target = list ? *list : nlohmann::json::array();
  adminListTableView->reloadData();
}

// ---- Tables

int MessageVC::numberOfRowsInSection(kit::TableView& table, int) {
  if (&table == adminListTableView.get()) {
    // Any selectedType other than "admin" counts the service hubs.
    return static_cast<int>((selectedType == "admin" ? adminDataArray : serviceHubDataArray).size());
  }
  return static_cast<int>(dataArray.size());
}

std::shared_ptr<kit::TableViewCell> MessageVC::cellForRowAtIndexPath(kit::TableView& table,
                                                                     const kit::IndexPath& indexPath) {
  if (&table == adminListTableView.get()) {
    auto cell = table.dequeueReusableCell(kPickCellIdentifier, indexPath);
    const bool admins = selectedType == "admin";
    // The row indexes the same array that numberOfRowsInSection counted for the current
    // selectedType.
    JsonValue row(&(admins ? adminDataArray : serviceHubDataArray)[static_cast<size_t>(indexPath.row)]);
    cell->textLabel()->setText(admins ? adminEntry(row).name : serviceHubEntry(row).name);
    cell->textLabel()->setFont(kit::Font::system(12));
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::none);
    return cell;
  }
  // The identifier is registered to MessageCell in loadView, which the cast relies on. A null cell
  // is returned unconfigured.
  auto cell = std::static_pointer_cast<MessageCell>(table.dequeueReusableCell(MessageCell::reuseIdentifier, indexPath));
  if (cell) configure(*cell, indexPath.row);
  return cell;
}

void MessageVC::configure(MessageCell& cell, int row) {
  // An empty conversation (or one that is not a list) leaves the labels as they were.
  if (auto heading = conversationHeading(dataArray[static_cast<size_t>(row)], family())) {
    cell.lblMessageDays->setText("Message Id: " + heading->identifier);
    cell.lblMessage->setText(heading->subject);
    cell.lblReceiverMessage->setText(heading->receiverName);
    cell.lblDate->setText(heading->date);
    setCornerRadius(*cell.viewMessage, 3);
    setShadowColor(*cell.viewMessage, kit::Color::gray());
    setShadowOpacity(*cell.viewMessage, 1);
    setShadowOffset(*cell.viewMessage, kit::Size{0, 0});
    setShadowRadius(*cell.viewMessage, 1);
  }
  // With five conversations, row 4 is last and gets an inset as wide as the cell, which pushes its
  // separator out of view. Reused cells get the default inset back.
  const bool last = row == static_cast<int>(dataArray.size()) - 1;
  cell.setSeparatorInset(last ? kit::EdgeInsets{0, cell.bounds().width(), 0, 0} : kDefaultSeparatorInset);
  cell.setSelectionStyle(kit::TableViewCellSelectionStyle::none);
}

void MessageVC::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  if (&table != adminListTableView.get()) {
    handleMessageRowSelect(table, indexPath);
    return;
  }
  // A row past the current array is ignored and leaves the pick list showing, and so is a hub pick
  // while no service field exists (the order family).
  const size_t row = static_cast<size_t>(indexPath.row);
  if (selectedType == "admin") {
    if (row >= adminDataArray.size()) return;
    PickEntry admin = adminEntry(JsonValue(&adminDataArray[row]));
    selectRecTextField->setText(admin.name);
    selectedID = admin.id;
  } else {
    if (row >= serviceHubDataArray.size() || !selectServiceTextField) return;
    PickEntry hub = serviceHubEntry(JsonValue(&serviceHubDataArray[row]));
    selectServiceTextField->setText(hub.name);
    selectedHubId = hub.id;
  }
  // Fades the pick list only after a valid pick has set the text field and the id.
  fadePickList(0);
}

void MessageVC::handleMessageRowSelect(kit::TableView&, const kit::IndexPath& indexPath) {
  // If instantiation fails, nothing happens. A screen that is not a MessageListVC is still pushed,
  // but with no family, order or records set.
  auto screen = storyboardOf(*this).instantiate("MessageListVC");
  if (!screen) return;
  if (auto thread = std::dynamic_pointer_cast<MessageListVC>(screen)) {
    thread->screenType = screenType;
    thread->orderID = orderID;
    // The thread gets the records of the tapped conversation from the list of the last successful
    // load.
    thread->messageDataArray = dataArray.conversation(static_cast<size_t>(indexPath.row));
  }
  if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}
