#include "map/MarkerInfoView.h"

#include "kit/ui/Nib.h"
#include "ui/Controls.h"

void registerMarkerInfoViewNib() {
  kit::Nib::registerNib("MarkerInfoView", [] {
    auto view = kit::View::make<MarkerInfoView>(kit::Rect{0, 0, 200, 44});
    view->setBackgroundColor(kit::Color::white());
    view->layer().cornerRadius = 8;
    view->nameLabel = makeLabel({10, 6, 180, 32}, kit::Font::boldSystem(15));
    view->nameLabel->setTextAlignment(kit::TextAlignment::center);
    view->nameLabel->setNumberOfLines(2);
    view->addSubview(view->nameLabel);
    return kit::Nib::Views{view};
  });
}
