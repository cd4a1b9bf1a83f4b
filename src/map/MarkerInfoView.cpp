/*
 * Sizes a stop's info window to fit its client name, and registers the nib factory that builds a
 * new window with its centred, wrapping name label.
 */
#include "map/MarkerInfoView.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/Nib.h"
#include "kit/ui/TextMeasurer.h"
#include "ui/Controls.h"

namespace {

constexpr double kSidePadding = 10;
constexpr double kTopPadding = 6;
// The window's width for a short name, as the nib lays it out.
constexpr double kNarrowest = 200;

}  // namespace

// With widest 300, a name 150 points wide gives room 280, text 150 and label 180 (the narrowest
// window less padding), so the window is 200 wide. A 400-point name is held to 280 and wraps, with
// its height measured at that width. Without a name label nothing changes.
void MarkerInfoView::showName(const std::string& name, double widest) {
  if (!nameLabel) return;
  nameLabel->setText(name);
  const auto& measurer = kit::TextMeasurer::current();
  const kit::Font& font = nameLabel->font();
  const double room = std::max(widest, kNarrowest) - 2 * kSidePadding;
  const double textWidth = std::min(std::ceil(measurer.lineSize(name, font).width), room);
  const double labelWidth = std::max(textWidth, kNarrowest - 2 * kSidePadding);
  const double labelHeight =
      std::max(std::ceil(measurer.heightForWidth(name, font, std::max(textWidth, 1.0))), font.lineHeight());
  nameLabel->setFrame({kSidePadding, kTopPadding, labelWidth, labelHeight});
  setFrame({frame().x(), frame().y(), labelWidth + 2 * kSidePadding, labelHeight + 2 * kTopPadding});
}

void registerMarkerInfoViewNib() {
  kit::Nib::registerNib("MarkerInfoView", [] {
    auto view = kit::View::make<MarkerInfoView>(kit::Rect{0, 0, kNarrowest, 44});
    view->setBackgroundColor(kit::Color::white());
    view->layer().cornerRadius = 8;
    view->nameLabel =
        makeLabel({kSidePadding, kTopPadding, kNarrowest - 2 * kSidePadding, 32}, kit::Font::boldSystem(15));
    view->nameLabel->setTextAlignment(kit::TextAlignment::center);
    view->nameLabel->setNumberOfLines(0);
    view->addSubview(view->nameLabel);
    return kit::Nib::Views{view};
  });
}
