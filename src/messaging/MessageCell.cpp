/*
 * Lays out the conversation card once, in fixed frames sized to the screen's width and the cell's
 * 104-point height. The four labels sit inside a white card inset by 12 points at the sides and 6
 * at top and bottom.
 */
#include "messaging/MessageCell.h"

#include "kit/foundation/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "ui/Controls.h"

MessageCell::MessageCell() : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  const double width = kit::Screen::width;
  setFrame(kit::Rect{0, 0, width, height});
  setBackgroundColor(kit::Color::clear());

  viewMessage = kit::View::make(kit::Rect{12, 6, width - 24, height - 12});
  viewMessage->setBackgroundColor(kit::Color::white());
  viewMessage->setAutoresizingMask(kit::flexibleWidth);
  contentView()->addSubview(viewMessage);

  // inner is the card's width less 12 on each side. The days label takes 60% of it and the
  // right-aligned date the remaining 40% on the same line.
  const double inner = width - 48;
  lblMessageDays = makeLabel({12, 8, inner * 0.6, 20}, kit::Font::boldSystem(13), kit::Color::darkGray());
  lblDate = makeLabel({12 + inner * 0.6, 8, inner * 0.4, 20}, kit::Font::system(12), kit::Color::gray());
  lblDate->setTextAlignment(kit::TextAlignment::right);
  lblMessage = makeLabel({12, 32, inner, 22}, kit::Font::boldSystem(15));
  lblReceiverMessage = makeLabel({12, 58, inner, 20}, kit::Font::system(13), kit::Color::darkGray());
  for (const auto& label : {lblMessageDays, lblDate, lblMessage, lblReceiverMessage}) viewMessage->addSubview(label);
}
