/*
 * Builds the tube picker's row cell in code. A white background, sized to the given width and the
 * fixed row height, holds a tick button, a name label, a centred number-pad count field and a
 * bottom separator line.
 */
#include "collection/SelectTubeCell.h"

#include "kit/foundation/Color.h"
#include "kit/ui/Font.h"

SelectTubeCell::SelectTubeCell(double width)
    : kit::TableViewCell(kit::TableViewCellStyle::defaultStyle, reuseIdentifier) {
  setFrame(kit::Rect{0, 0, width, height});
  setSelectionStyle(kit::TableViewCellSelectionStyle::none);
  bgView = kit::View::make(kit::Rect{0, 0, width, height});
  bgView->setBackgroundColor(kit::Color::white());
  bgView->setAutoresizingMask(kit::flexibleWidth);
  contentView()->addSubview(bgView);

  btnCheck = kit::View::make<kit::Button>(kit::Rect{10, 12, 30, 30});
  // The picker finds the tick through this tag with viewWithTag, not through the member.
  btnCheck->setTag(checkTag);
  // The name spans what the tick (left 50) and the count field (right 80) leave: at width 300 that
  // is 170 points.
  lblTitle = kit::View::make<kit::Label>(kit::Rect{50, 12, width - 50 - 80, 30});
  lblTitle->setFont(kit::Font::system(15));
  // The longest tube names ("Light Blue Top (Sodium Citrate)") shrink a little to fit the row.
  lblTitle->setAdjustsFontSizeToFitWidth(true);
  lblTitle->setMinimumScaleFactor(0.8);
  txtCount = kit::View::make<kit::TextField>(kit::Rect{width - 70, 12, 60, 30});
  txtCount->setBorderStyle(kit::TextBorderStyle::roundedRect);
  txtCount->setTextAlignment(kit::TextAlignment::center);
  txtCount->setKeyboardType(kit::KeyboardType::numberPad);
  lblSeprator = kit::View::make<kit::Label>(kit::Rect{10, height - 1, width - 20, 1});
  lblSeprator->setBackgroundColor(kit::Color::lightGray());
  for (const std::shared_ptr<kit::View>& part :
       {std::shared_ptr<kit::View>(btnCheck), std::shared_ptr<kit::View>(lblTitle),
        std::shared_ptr<kit::View>(txtCount), std::shared_ptr<kit::View>(lblSeprator)}) {
    bgView->addSubview(part);
  }
}
