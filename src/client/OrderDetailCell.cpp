/*
 * Builds the lab-test row in code: a white card inside the fixed row height, with a bold centred
 * position label and a name label beside it. The order detail sets their text and the card's
 * border.
 */
#include "client/OrderDetailCell.h"

#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"

OrderDetailCell::OrderDetailCell() : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  // The row is 20 points narrower than the screen, which matches the order detail's table width of
  // the screen less a 10-point margin on each side.
  const double width = kit::Screen::width - 20;
  setFrame(kit::Rect{0, 0, width, height});
  // The card sits 4 points below the row's top and ends 4 points above its bottom, so stacked rows
  // show an 8-point gap between cards.
  viewCell = kit::View::make(kit::Rect{0, 4, width, height - 8});
  viewCell->setBackgroundColor(kit::Color::white());
  viewCell->setAutoresizingMask(kit::flexibleWidth);
  lblNumberCount = kit::View::make<kit::Label>(kit::Rect{8, 8, 28, 24});
  lblNumberCount->setFont(kit::Font::boldSystem(15));
  lblNumberCount->setTextAlignment(kit::TextAlignment::center);
  lblOrderName = kit::View::make<kit::Label>(kit::Rect{44, 8, width - 52, 24});
  lblOrderName->setFont(kit::Font::system(15));
  viewCell->addSubview(lblNumberCount);
  viewCell->addSubview(lblOrderName);
  contentView()->addSubview(viewCell);
}
