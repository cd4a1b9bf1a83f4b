#include "client/OrderDetailAllButtonCell.h"

#include "kit/ui/Font.h"

OrderDetailAllButtonCell::OrderDetailAllButtonCell() : kit::CollectionViewCell(kit::Rect{0, 0, width, height}) {
  viewBtn = kit::View::make(kit::Rect{0, 0, width, height});
  viewBtn->setAutoresizingMask(kit::flexibleWidth | kit::flexibleHeight);
  imgView = kit::View::make<kit::ImageView>(kit::Rect{6, 12, 20, 20});
  imgView->setContentMode(kit::ContentMode::scaleAspectFit);
  // The title takes what the image leaves of a tile, however wide the row lets the tile be, and
  // shrinks a little rather than be cut.
  lblText = kit::View::make<kit::Label>(kit::Rect{30, 0, width - 33, height});
  lblText->setAutoresizingMask(kit::flexibleWidth);
  lblText->setFont(kit::Font::boldSystem(14));
  lblText->setAdjustsFontSizeToFitWidth(true);
  lblText->setMinimumScaleFactor(0.75);
  viewBtn->addSubview(imgView);
  viewBtn->addSubview(lblText);
  contentView()->addSubview(viewBtn);
}
