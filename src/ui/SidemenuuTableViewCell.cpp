/*
 * Builds a side menu row once, in its constructor: a clear container three quarters of the screen
 * wide, holding a square icon and a title label, all sized from screenHeight.
 */
#include "ui/SidemenuuTableViewCell.h"

#include "kit/foundation/Color.h"
#include "kit/ui/Font.h"
#include "model/SharedState.h"

SidemenuuTableViewCell::SidemenuuTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {
  // A ninth of three quarters of the screen height; 800 gives about 66.7.
  const double h = screenHeight * 0.75 / 9;

  sideMenucellView = kit::View::make(kit::Rect{0, 0, screenWidth * 0.75, h});
  sideMenucellView->setBackgroundColor(kit::Color::clear());
  contentView()->addSubview(sideMenucellView);

  imageview = kit::View::make<kit::ImageView>(kit::Rect{h / 3, h / 3, h / 3, h / 3});
  imageview->setContentMode(kit::ContentMode::scaleAspectFit);
  imageview->setClipsToBounds(true);
  imageview->setBackgroundColor(kit::Color::clear());
  sideMenucellView->addSubview(imageview);

  const kit::Rect image = imageview->frame();
  // Starts 23 points right of the icon: with h 66.7 the icon sits at 22.2 and is 22.2 wide, so the
  // label starts near 67.4.
  Namelabel = kit::View::make<kit::Label>(kit::Rect{image.x() + 23 + image.width(), 5, screenWidth * 0.5, h - 10});
  Namelabel->setTextColor(kit::Color::black());
  Namelabel->setBackgroundColor(kit::Color::clear());
  Namelabel->setTextAlignment(kit::TextAlignment::left);
  Namelabel->setFont(kit::Font::system(15));
  Namelabel->setText("title");
  Namelabel->setAdjustsFontSizeToFitWidth(true);
  sideMenucellView->addSubview(Namelabel);
}
