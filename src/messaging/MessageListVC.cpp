// The thread screen's scene, its table of bubbles and its refresh from the server.

#include "messaging/MessageListVC.h"

#include <initializer_list>
#include <utility>

#include "kit/ui/Font.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasurer.h"
#include "messaging/ConversationsLoad.h"
#include "messaging/RecievedMessageTableViewCell.h"
#include "messaging/SentMessageTableViewCell.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "ui/Controls.h"
#include "ui/LayerProperties.h"
#include "ui/ViewSetup.h"
#include "ui/Wiring.h"

namespace {

// The scene's header row under the navigation bar holds the back control; the table fills the
// rest down to the input strip.
constexpr double kHeaderHeight = 36;
// Taken off the screen height together with the status bar in tableHeight(); it is not the input
// strip's own height.
constexpr double kTableInset = 124;
// The one font both measurements in rowBubble use, so the width a text is wrapped at and the
// height found for it come from the same metrics.
const kit::Font kMessageFont = kit::Font::system(12);

// Read from user defaults on every call, so each row is judged against the id stored when that row
// is laid out; empty when none is stored.
std::optional<std::string> storedTechIdIfAny() { return userDefaults().stringForKey(SessionKey::techUserId); }

// For example, a screen 800 high with a 20 point status bar gives 800 - 124 - 20 = 656. loadView
// and viewDidLoad both size from this, so the container and the table inside it match.
double tableHeight() { return screenHeight - kTableInset - kit::Screen::statusBarHeight; }

// The screen's reading of a thread entry: a record that is not a dictionary reads as an empty one.
const nlohmann::json& recordAt(const nlohmann::json& thread, size_t index) {
  // Static, so the reference returned for a bad entry stays valid after the call.
  static const nlohmann::json empty = nlohmann::json::object();
  if (!thread.is_array() || index >= thread.size() || !thread[index].is_object()) return empty;
  return thread[index];
}

// One row's bubble: its side, its text and where its parts go.
struct RowBubble {
  BubbleSide side = BubbleSide::received;
  std::string text;
  BubbleLayout layout;
};

// Both the cell and its height are built from this, so a row's drawn bubble and the height the
// table gives it agree; the text is measured twice per row.
RowBubble rowBubble(JsonValue record, MessageFamily family) {
  RowBubble row;
  row.side = isOwnMessage(record, storedTechIdIfAny()) ? BubbleSide::sent : BubbleSide::received;
  row.text = messageBodyText(record, family).value_or("");
  // The text's width on one unwrapped line; bubbleLabelWidth turns it into the width the label
  // actually gets.
  const double oneLineWidth = kit::TextMeasurer::current().lineSize(row.text, kMessageFont).width;
  // Measured at the width the label gets, so the bubble is as tall as the text drawn in it.
  const double labelWidth = bubbleLabelWidth(row.side, oneLineWidth, screenWidth);
  // A missing body reads as "", which is still measured and laid out as a row.
  const double height = messageTextHeight(row.text, kMessageFont, labelWidth);
  row.layout = bubbleLayout(row.side, oneLineWidth, height, {screenWidth, screenHeight});
  return row;
}

// An icon inside a control: a quarter of the host's height in, half of it square.
std::shared_ptr<kit::ImageView> iconView(const char* name, double hostHeight) {
  auto icon = kit::View::make<kit::ImageView>();
  // Centred in a square host: with hostHeight 44 the icon is 22 square at (11, 11), leaving 11 on
  // every side.
  icon->setFrame({hostHeight / 4, hostHeight / 4, hostHeight / 2, hostHeight / 2});
  icon->setImage(kit::Image::named(name));
  icon->setBackgroundColor(kit::Color::clear());
  icon->layer().borderWidth = 0;
  icon->setUserInteractionEnabled(false);
  return icon;
}

}  // namespace

// The input bar and the keyboard observer exist from construction, before any view is loaded, so
// inputAccessoryView has a view to return even before loadView.
MessageListVC::MessageListVC()
    : messageTextField(kit::View::make<kit::InputBar>()),
      keyboardObserver(kit::View::make<kit::KeyboardObserverView>()) {
  // Sizes are shown in KB or MB only.
  byteFormatter.setAllowedUnits(kit::ByteCountFormatter::useKB | kit::ByteCountFormatter::useMB);
}

MessageListVC::~MessageListVC() = default;

// ---- Screen

void MessageListVC::loadView() {
  // The container starts right below the header row, at top + 36, and is tableHeight() tall.
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::systemGroupedBackground());
  setView(root);
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;
  btnBack = makeHeaderBackButton();
  btnBack->setFrame({8, top, 40, kHeaderHeight});
  containerView = kit::View::make(kit::Rect{0, top + kHeaderHeight, screenWidth, tableHeight()});
  root->addSubview(btnBack);
  root->addSubview(containerView);
  wire(*btnBack, *this, &MessageListVC::backButtonAction);
}

// allMessagesArray is copied from messageDataArray here, so the thread must be handed over before
// the view loads; later changes show only after the refresh reassigns both.
void MessageListVC::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  const double W = screenWidth;
  const double H = screenHeight;
  allMessagesArray = messageDataArray;

  messagesTableView = kit::View::make<kit::TableView>(kit::Rect{0, 0, W, tableHeight()});
  messagesTableView->setBackgroundColor(kit::Color::systemGroupedBackground());
  messagesTableView->setDataSource(sharedAs<kit::TableViewDataSource>());
  messagesTableView->setDelegate(sharedAs<kit::TableViewDelegate>());
  messagesTableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::none);
  messagesTableView->registerClass<RecievedMessageTableViewCell>(RecievedMessageTableViewCell::reuseIdentifier);
  messagesTableView->registerClass<SentMessageTableViewCell>(SentMessageTableViewCell::reuseIdentifier);
  containerView->addSubview(messagesTableView);
  // Reload, then grow the content 20 past the rows, then scroll: the last row is found only once
  // the rows are laid out.
  messagesTableView->reloadData();
  growTableContent(20);
  scrollToLastRow();

  // The download overlay: over the table, under the strip and the chip.
  progessBackView = kit::View::make(kit::Screen::bounds());
  progessBackView->setBackgroundColor(kit::Color::black().withAlpha(0.4));
  progessBackView->layer().borderWidth = 0;
  progessBackView->setAlpha(0);
  view()->addSubview(progessBackView);
  progressView = kit::View::make<kit::ProgressView>(kit::ProgressViewStyle::bar);
  progressView->setCenter(view()->center());
  progressView->setProgress(0, true);
  progressView->setTrackTintColor(kit::Color::lightGray());
  progressView->setProgressTintColor(themeCyanColor());
  progessBackView->addSubview(progressView);
  // Back stays above the dim: leaving is how a slow download is ended.
  view()->bringSubviewToFront(*btnBack);

  scrollView =
      kit::View::make<kit::ScrollView>(kit::Rect{0, H - kit::InputBar::defaultHeight, W, kit::InputBar::defaultHeight});
  scrollView->setBounces(false);
  scrollView->setBackgroundColor(kit::Color::systemGroupedBackground());
  view()->addSubview(scrollView);

  filenameButton = kit::View::make<kit::Button>();
  setUpButton(*filenameButton, {}, kit::Color::darkGray(), "", kit::Color::black().withAlpha(0.3));
  // Needs scrollView and messagesTableView, both built above; moving this before them would leave
  // placeChip nothing to measure.
  placeChip();
  filenameButton->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::left);
  kit::EdgeInsets titleInsets = filenameButton->titleEdgeInsets();
  titleInsets.left = 8;
  filenameButton->setTitleEdgeInsets(titleInsets);
  setCornerRadius(*filenameButton, 5);
  filenameButton->setAlpha(0);
  wire(*filenameButton, *this, &MessageListVC::filenameButtonAction);
  view()->addSubview(filenameButton);
  const double chipWidth = filenameButton->frame().width();
  const double chipHeight = filenameButton->frame().height();
  auto closeMark = kit::View::make<kit::ImageView>();
  // With the chip 35 tall (placeChip) the mark is 25 square, 5 in from the chip's top and right
  // end, and its 12.5 radius makes it a circle.
  closeMark->setFrame({chipWidth - chipHeight + 5, 5, chipHeight - 10, chipHeight - 10});
  closeMark->setImage(kit::Image::named("close-1"));
  setCornerRadius(*closeMark, (chipHeight - 10) / 2);
  closeMark->setBackgroundColor(kit::Color::white());
  setImageTint(*closeMark, themePinkColor());
  // Taps pass through to the chip, whose action drops the attachment.
  closeMark->setUserInteractionEnabled(false);
  filenameButton->addSubview(closeMark);

  const double barHeight = kit::InputBar::defaultHeight;
  auto sendButton = kit::View::make<kit::Button>(kit::Rect{0, 0, barHeight, barHeight});
  auto sendIcon = iconView("send", barHeight);
  sendIcon->setTintColor(kit::Color::black());
  sendButton->addSubview(sendIcon);
  wire(*sendButton, *this, &MessageListVC::sendMessageButtonAction);

  keyboardObserver->setUserInteractionEnabled(false);

  auto leftAccessory = kit::View::make(kit::Rect{0, 0, 70, barHeight});
  leftAccessory->setBackgroundColor(kit::Color::clear());
  auto attachButton = kit::View::make<kit::Button>(kit::Rect{0, 0, 35, barHeight});
  auto cameraButton = kit::View::make<kit::Button>(kit::Rect{35, 0, 35, barHeight});
  // The two buttons sit side by side, 35 wide each, filling the 70 point left accessory.
  for (auto& [button, icon] : {std::pair{attachButton, "attach.png"}, std::pair{cameraButton, "camera.png"}}) {
    auto image = iconView(icon, barHeight);
    setImageTint(*image, kit::Color::black());
    button->addSubview(image);
    leftAccessory->addSubview(button);
  }
  wire(*attachButton, *this, &MessageListVC::SelectFileButtonAction);
  wire(*cameraButton, *this, &MessageListVC::openCamera);

  messageTextField->setShowTextViewBorder(true);
  messageTextField->setRightView(sendButton);
  messageTextField->setLeftView(leftAccessory);
  messageTextField->setDelegate(sharedAs<kit::InputBarDelegate>());
  const double stripWidth = scrollView->frame().width();
  const double stripHeight = scrollView->frame().height();
  // The bar sits at the strip's bottom, one bar height narrower than the strip;
  // viewWillLayoutSubviews widens it to the view's width.
  messageTextField->setFrame({0, stripHeight - barHeight, stripWidth - barHeight, barHeight});
  messageTextField->setBackgroundColor(kit::Color::white(0.95, 1));
  messageTextField->setKeyboardObserver(keyboardObserver);
  messageTextField->textView()->setPlaceholder("Type here..");
  scrollView->addSubview(messageTextField);
}

void MessageListVC::viewWillLayoutSubviews() {
  kit::ViewController::viewWillLayoutSubviews();
  const kit::Rect bar = messageTextField->frame();
  // Only the width follows the view; the position and the bar's own height, which changes with its
  // text, are kept.
  messageTextField->setFrame({bar.x(), bar.y(), view()->bounds().width(), bar.height()});
}

void MessageListVC::backButtonAction() {
  // The download ends before the screen is popped, so its progress and share steps do not run for
  // a screen that has left.
  cancelDownload();
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void MessageListVC::growTableContent(double extra) {
  // The content height read below is the rows' own; `extra` is added on top of it: 20 at load, and
  // the bar's height plus 20 once the bar sits at the bottom.
  messagesTableView->numberOfSections();  // lays the rows out, so the content height is current
  messagesTableView->setContentSize({kit::Screen::width, messagesTableView->contentSize().height + extra});
}

void MessageListVC::scrollToLastRow() {
  // An empty thread has no row to scroll to.
  const int rows = messagesTableView->numberOfRowsInSection(0);
  if (rows == 0) return;
  // Zero-based: with 5 rows this scrolls to row 4, leaving it at the bottom without animating.
  messagesTableView->scrollToRowAtIndexPath(kit::IndexPath::forRow(rows - 1, 0), kit::TableViewScrollPosition::bottom,
                                            false);
}

void MessageListVC::placeChip() {
  // With the strip at y 700 the chip spans y 660 to 695, leaving 5 points above the strip, and is
  // three quarters of the table's width. It is called again each time the strip moves.
  filenameButton->setFrame({10, scrollView->frame().y() - 40, messagesTableView->frame().width() * 3 / 4, 35});
}

// ---- Table

int MessageListVC::numberOfSectionsInTableView(kit::TableView&) { return 1; }

int MessageListVC::numberOfRowsInSection(kit::TableView&, int) {
  // A thread that is not an array shows no rows rather than failing.
  return static_cast<int>(allMessagesArray.is_array() ? allMessagesArray.size() : 0);
}

std::shared_ptr<kit::TableViewCell> MessageListVC::cellForRowAtIndexPath(kit::TableView& table,
                                                                         const kit::IndexPath& indexPath) {
  // The same record reading as heightForRowAtIndexPath, so a bad entry still yields a row, empty,
  // with a height.
  const nlohmann::json& entry = recordAt(allMessagesArray, static_cast<size_t>(indexPath.row));
  JsonValue record(&entry);
  const RowBubble row = rowBubble(record, family());
  const bool sent = row.side == BubbleSide::sent;
  auto cell = std::static_pointer_cast<MessageBubbleCell>(table.dequeueReusableCell(
      sent ? SentMessageTableViewCell::reuseIdentifier : RecievedMessageTableViewCell::reuseIdentifier, indexPath));
  cell->applyLayout(row.layout);
  cell->messageLabel->setText(row.text);
  cell->dateTimeLabel->setText(record["datetime"].text().value_or(""));
  cell->senderLabel->setText(record["sender_name"].text().value_or(""));
  cell->cellView->setBackgroundColor(sent ? themeCyanColor() : kit::Color::white());
  cell->setBackgroundColor(kit::Color::clear());
  cell->setSelectionStyle(kit::TableViewCellSelectionStyle::none);
  // The tag is the row, which is how the download action finds its message.
  cell->downloadFileButton->setTag(indexPath.row);
  wire(*cell->downloadFileButton, *this, &MessageListVC::downloadFileButtonActionWithSender);
  // Hidden, not removed, on records without a file, so a reused cell shows it again when its new
  // record has one.
  cell->downloadFileButton->setAlpha(hasAttachment(record) ? 1 : 0);
  return cell;
}

std::optional<double> MessageListVC::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  return rowBubble(JsonValue(&recordAt(allMessagesArray, static_cast<size_t>(indexPath.row))), family())
      .layout.rowHeight;
}

// ---- Refresh

void MessageListVC::fetchConversation() {
  auto self = sharedAs<MessageListVC>();
  // The reply is handled on `self`, which the request holds strongly, so the screen lives until
  // its reply is in.
  loadConversations(*this, confirmation_, family(), fetchMessagesFields(family(), storedTechId(), orderID),
                    [self](const ServerReply& reply) { self->handleConversationReply(reply); });
}

void MessageListVC::handleConversationReply(const ServerReply& reply) {
  handleConversationsReply(*this, confirmation_, reply, [this, &reply] {
    const ConversationList conversations = ConversationList::of(reply);
    // Without a match the thread stays: never another conversation in its place.
    if (auto found = matchingConversation(conversations, JsonValue(&recordAt(messageDataArray, 0)), family())) {
      // Both arrays take the new thread together, so what is shown and what replies are addressed
      // from stay the same thread.
      messageDataArray = conversations.conversation(*found);
      allMessagesArray = messageDataArray;
    }
    // Reloads and scrolls even without a match, showing the thread as it was.
    messagesTableView->reloadData();
    scrollToLastRow();
  });
}
