/*
 * Builds the progress-note cell in code: a white rounded card inset 4 points at top and bottom,
 * holding a bold title at the left, a right-aligned date and a two-line note below them.
 */
#include "client/OrderDetailAssignCell.h"

#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "ui/LayerProperties.h"

// The card takes the screen width less 20 and stretches with the cell. The title and date share
// the first line, with the title taking all but the date's 140 points: on a 375-wide screen the
// width is 355, so the title is 205 wide and the date starts at 215.
OrderDetailAssignCell::OrderDetailAssignCell()
    : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  const double width = kit::Screen::width - 20;
  setFrame(kit::Rect{0, 0, width, height});
  viewCornerView = kit::View::make(kit::Rect{0, 4, width, height - 8});
  viewCornerView->setBackgroundColor(kit::Color::white());
  viewCornerView->setAutoresizingMask(kit::flexibleWidth);
  setCornerRadius(*viewCornerView, 8);
  lblAssigned = kit::View::make<kit::Label>(kit::Rect{10, 6, width - 150, 20});
  lblAssigned->setFont(kit::Font::boldSystem(15));
  lblDate = kit::View::make<kit::Label>(kit::Rect{width - 140, 6, 130, 20});
  lblDate->setFont(kit::Font::system(12));
  lblDate->setTextColor(kit::Color::darkGray());
  lblDate->setTextAlignment(kit::TextAlignment::right);
  lblAssignedOrder = kit::View::make<kit::Label>(kit::Rect{10, 28, width - 20, 34});
  lblAssignedOrder->setFont(kit::Font::system(13));
  lblAssignedOrder->setNumberOfLines(2);
  viewCornerView->addSubview(lblAssigned);
  viewCornerView->addSubview(lblDate);
  viewCornerView->addSubview(lblAssignedOrder);
  contentView()->addSubview(viewCornerView);
}
