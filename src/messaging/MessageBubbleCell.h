#pragma once

// A message of a thread as a bubble: the sender's name, the text and the date inside a rounded
// card, and a round download button beside it for a message that carries a file. The two kinds,
// SentMessageTableViewCell (the technician's own, right, on cyan) and
// RecievedMessageTableViewCell (everybody else's, left, on white), differ only in their fixed
// looks; the thread screen places the parts for each row from bubbleLayout().

#include <memory>
#include <string>

#include "kit/foundation/Geometry.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

enum class BubbleSide { sent, received };

// Where the parts of one bubble go, for a text `oneLineWidth` wide on one line and
// `textHeight` high wrapped at the label's width (bubbleLabelWidth()), on a screen `screen` in
// size. The bubble is as wide as the text needs, in three steps (a third, a half, three quarters
// of the screen), a sent one up to three quarters and a received one up to a half.
struct BubbleLayout {
  double labelWidth = 0;
  double bubbleWidth = 0;
  kit::Rect bubble;  // in the cell's content view
  kit::Rect sender;  // in the bubble
  kit::Rect message;
  kit::Rect dateTime;
  kit::Rect downloadButton;  // in the content view
  double rowHeight = 0;
};

BubbleLayout bubbleLayout(BubbleSide side, double oneLineWidth, double textHeight, kit::Size screen);

// The width of the message label for a text `oneLineWidth` wide on one line, on a screen
// `screenWide` points wide: the width its height is to be measured at.
double bubbleLabelWidth(BubbleSide side, double oneLineWidth, double screenWide);

// The height of `text` in a label `width` wide with as many lines as it needs.
double messageTextHeight(const std::string& text, const kit::Font& font, double width);

class MessageBubbleCell : public kit::TableViewCell {
 public:
  std::shared_ptr<kit::View> cellView;  // the bubble
  std::shared_ptr<kit::Label> senderLabel;
  std::shared_ptr<kit::Label> messageLabel;
  std::shared_ptr<kit::Label> dateTimeLabel;
  std::shared_ptr<kit::Button> downloadFileButton;
  std::shared_ptr<kit::ImageView> downloadImage;  // the attachment icon on the button

  BubbleSide side() const { return side_; }
  // Places the parts for one row.
  void applyLayout(const BubbleLayout& layout);

 protected:
  MessageBubbleCell(BubbleSide side, const std::string& reuseIdentifier);

 private:
  BubbleSide side_;
};
