/*
 * Derives bubble geometry from a text's one-line width and wrapped height, and builds the shared
 * cell that the sent and received subclasses construct. bubbleWidths picks the label and bubble
 * widths in screen-fraction steps, and bubbleLayout derives every frame and the row height from
 * them. applyLayout then sets those frames on a cell. The constructor only creates and styles the
 * views with placeholder texts, so nothing is placed until applyLayout runs.
 */
#include "messaging/MessageBubbleCell.h"

#include "kit/ui/TextMeasurer.h"
#include "messaging/RecievedMessageTableViewCell.h"
#include "messaging/SentMessageTableViewCell.h"
#include "model/SharedState.h"
#include "ui/ViewSetup.h"

namespace {

struct Widths {
  double label;
  double bubble;
};

// With W = 400: a sent text 100 wide gives label 133.3 and bubble 143.3. A sent text 250 wide
// gives label 200 and bubble 216, and one 350 wide gives label 290 and bubble 300. A received text
// 250 wide is past W/2, so it stays at label 200 and bubble 216.
Widths bubbleWidths(BubbleSide side, double w, double W) {
  const bool sent = side == BubbleSide::sent;
  if (w <= W / 3) return {W / 3, W / 3 + (sent ? 10 : 16)};
  if (w <= (sent ? 3 * W / 4 : W / 2)) return {W / 2, W / 2 + (sent ? 16 : 10)};
  return {sent ? 3 * W / 4 - 10 : W / 2, sent ? 3 * W / 4 : W / 2 + 16};
}

}  // namespace

double bubbleLabelWidth(BubbleSide side, double oneLineWidth, double screenWide) {
  return bubbleWidths(side, oneLineWidth, screenWide).label;
}

// Heights scale with the screen height. With H = 780 and t = 40, the sender row is 30 and the date
// row is 26. The bubble is then 40 + 30 + 26 + 12 = 108 high and the row is 118, leaving 5 points
// above and below the bubble.
BubbleLayout bubbleLayout(BubbleSide side, double w, double t, kit::Size screen) {
  const double W = screen.width;
  const double H = screen.height;
  const bool sent = side == BubbleSide::sent;
  BubbleLayout l;
  const Widths widths = bubbleWidths(side, w, W);
  l.labelWidth = widths.label;
  l.bubbleWidth = widths.bubble;
  const double senderHeight = H / 26;
  const double dateHeight = H / 30;
  const double s = H / 22;  // the download button's side
  // Sent bubbles sit 10 points from the right edge and received ones 10 points from the left.
  l.bubble = {sent ? W - l.bubbleWidth - 10 : 10, 5, l.bubbleWidth, t + senderHeight + dateHeight + 12};
  l.sender = {5, 4, l.labelWidth, senderHeight};
  l.message = {5, 4 + senderHeight, l.labelWidth, t};
  // The date label is a third of the screen wide whatever the label width, and sits 1 point below
  // the message.
  l.dateTime = {5, 4 + senderHeight + t + 1, W / 3, dateHeight};
  // The button goes on the outer side of the bubble, 5 points away: left of a sent bubble, right
  // of a received one.
  l.downloadButton = {sent ? l.bubble.x() - s - 5 : l.bubble.maxX() + 5, 5, s, s};
  l.rowHeight = t + senderHeight + dateHeight + 22;
  return l;
}

double messageTextHeight(const std::string& text, const kit::Font& font, double width) {
  // As a label of that width and the greatest finite height sized to fit: wrapped at words.
  return kit::TextMeasurer::current().heightForWidth(text, font, width);
}

MessageBubbleCell::MessageBubbleCell(BubbleSide side, const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, reuseIdentifier), side_(side) {
  const bool sent = side == BubbleSide::sent;
  const kit::Color text = sent ? kit::Color::white() : kit::Color::black();
  const kit::Color muted = sent ? kit::Color::white() : kit::Color::darkGray();

  cellView = kit::View::make();
  cellView->setBackgroundColor(kit::Color::clear());
  cellView->layer().borderWidth = 0;
  cellView->layer().cornerRadius = 5;
  cellView->setClipsToBounds(true);

  senderLabel = kit::View::make<kit::Label>();
  senderLabel->setFont(kit::Font::system(14));
  senderLabel->setTextColor(muted);
  senderLabel->setBackgroundColor(kit::Color::clear());
  // Placeholder texts like this one are replaced for each row.
  senderLabel->setText("Sender");
  // One line as wide as the message's; a longer name ("Dispatch — " and a full name) ends in "…".
  senderLabel->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);

  messageLabel = kit::View::make<kit::Label>();
  messageLabel->setFont(kit::Font::system(12));
  messageLabel->setTextColor(text);
  messageLabel->setNumberOfLines(0);
  // Zero lines lets the text wrap to whatever height the layout gives the label.
  messageLabel->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
  messageLabel->setText("Message");

  dateTimeLabel = kit::View::make<kit::Label>();
  dateTimeLabel->setFont(kit::Font::system(10));
  dateTimeLabel->setTextColor(muted);
  dateTimeLabel->setAdjustsFontSizeToFitWidth(true);
  dateTimeLabel->setText("time");

  // The same side as H/22 in bubbleLayout when both use the same screen height. The x of 0 here is
  // replaced by applyLayout.
  const double s = screenHeight / 22;
  downloadFileButton = kit::View::make<kit::Button>();
  setUpButton(*downloadFileButton, {0, 5, s, s}, kit::Color::clear(), "",
              sent ? themeCyanColor() : kit::Color::white());
  // The button starts fully transparent; this cell never raises its alpha itself.
  downloadFileButton->setAlpha(0);

  downloadImage = kit::View::make<kit::ImageView>();
  // The icon is centred in the button at half the button's side.
  setUpImageView(*downloadImage, {s / 4, s / 4, s / 2, s / 2}, kit::Image::named("attach.png"));
  if (!sent) setImageTint(*downloadImage, kit::Color::black());
  downloadFileButton->addSubview(downloadImage);

  cellView->addSubview(senderLabel);
  cellView->addSubview(messageLabel);
  cellView->addSubview(dateTimeLabel);
  contentView()->addSubview(cellView);
  contentView()->addSubview(downloadFileButton);
}

void MessageBubbleCell::applyLayout(const BubbleLayout& layout) {
  cellView->setFrame(layout.bubble);
  senderLabel->setFrame(layout.sender);
  messageLabel->setFrame(layout.message);
  dateTimeLabel->setFrame(layout.dateTime);
  downloadFileButton->setFrame(layout.downloadButton);
  // A radius of half the width turns the square button into a circle.
  downloadFileButton->layer().cornerRadius = layout.downloadButton.width() / 2;
}

// Both subclasses ignore the style argument and build the cell in the default style through the
// base.
SentMessageTableViewCell::SentMessageTableViewCell(kit::TableViewCellStyle, const std::string& identifier)
    : MessageBubbleCell(BubbleSide::sent, identifier) {}

RecievedMessageTableViewCell::RecievedMessageTableViewCell(kit::TableViewCellStyle, const std::string& identifier)
    : MessageBubbleCell(BubbleSide::received, identifier) {}
