/*
 * Builds the fixed layout of one order row when the cell is made: an outer white card inset 10
 * points at each side and 6 at top and bottom, an inner card inset 8 within it, and the labels,
 * icons and buttons placed on the inner card. Positions on the right are measured from the inner
 * card's width, so they follow the screen width. Nothing is filled in here except the static
 * images and the Details title.
 */
#include "client/orderCell.h"

#include <initializer_list>

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "ui/Controls.h"
#include "ui/Palette.h"

orderCell::orderCell() : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  const double width = kit::Screen::width;
  setFrame(kit::Rect{0, 0, width, height});
  setBackgroundColor(kit::Color::clear());

  viewFirst = kit::View::make(kit::Rect{10, 6, width - 20, height - 12});
  viewFirst->setBackgroundColor(kit::Color::white());
  viewFirst->setAutoresizingMask(kit::flexibleWidth);
  contentView()->addSubview(viewFirst);

  // The outer card is width - 20 wide and the inner card sits 8 in on each side, so width - 36; on
  // a 375-point screen that is 339. The inner height height - 28 is the outer height height - 12
  // less 8 above and 8 below, 148 for a height of 176.
  const double cardWidth = width - 36;
  viewSecond = kit::View::make(kit::Rect{8, 8, cardWidth, height - 28});
  viewSecond->setBackgroundColor(kit::Color::white());
  viewFirst->addSubview(viewSecond);

  // The order name stops at cardWidth - 150, before the status image at cardWidth - 134; the
  // status label then runs to cardWidth - 12, matching the 12-point left inset.
  lblOrderName = makeLabel({12, 8, cardWidth - 150, 22}, kit::Font::boldSystem(16));
  imgStatus = kit::View::make<kit::ImageView>(kit::Rect{cardWidth - 134, 10, 18, 18});
  imgStatus->setImage(kit::Image::named("status"));
  lblStatus = makeLabel({cardWidth - 112, 8, 100, 22}, kit::Font::system(13), Palette::brandBlue());
  // The status label is fixed at 100 points wide, so a longer status shrinks its font instead of
  // being cut off.
  lblStatus->setAdjustsFontSizeToFitWidth(true);
  lblName = makeLabel({12, 32, cardWidth - 60, 20}, kit::Font::system(14));
  imgWarningStatus = kit::View::make<kit::ImageView>(kit::Rect{cardWidth - 34, 32, 22, 22});
  imgWarningStatus->setImage(kit::Image::named("warning"));
  lblDate = makeLabel({12, 54, 150, 18}, kit::Font::system(13), kit::Color::darkGray());
  imgTime = kit::View::make<kit::ImageView>(kit::Rect{170, 55, 16, 16});
  imgTime->setImage(kit::Image::named("clock"));
  lblTime = makeLabel({190, 54, 90, 18}, kit::Font::system(13), kit::Color::darkGray());
  lblRoom = makeLabel({cardWidth - 100, 54, 88, 18}, kit::Font::system(13), kit::Color::red());
  lblLabTestCode = makeLabel({12, 76, cardWidth - 24, 34}, kit::Font::system(13), kit::Color::darkGray());
  lblLabTestCode->setNumberOfLines(2);

  // With a height of 176 this is 112, just below the test codes, which end at 76 + 34 = 110; the
  // 30-point buttons end at 142, inside the 148-point inner card.
  const double buttonsY = height - 28 - 36;  // clear of the two lines of tests above
  btnMsg = makeImageButton({12, buttonsY, 34, 30}, "messenger");
  btnPrint = makeImageButton({56, buttonsY, 34, 30}, "printer");
  btnPhone = makeImageButton({100, buttonsY, 34, 30}, "phone");
  btnShowDetail = kit::View::make<kit::Button>(kit::Rect{cardWidth - 112, buttonsY, 100, 30});
  btnShowDetail->setTitle("Details", kit::ControlState::normal);
  btnShowDetail->setTitleColor(Palette::brandBlue(), kit::ControlState::normal);

  // Each part is converted to a plain view pointer so all fourteen can go through one loop onto
  // the inner card.
  for (const std::shared_ptr<kit::View>& part : std::initializer_list<std::shared_ptr<kit::View>>{
           lblOrderName, imgStatus, lblStatus, lblName, imgWarningStatus, lblDate, imgTime, lblTime, lblRoom,
           lblLabTestCode, btnMsg, btnPrint, btnPhone, btnShowDetail}) {
    viewSecond->addSubview(part);
  }
}
