#include "ui/PopUpLayout.h"

#include <algorithm>

#include "kit/foundation/Color.h"
#include "ui/PopUpAppearance.h"

std::shared_ptr<kit::View> makePopUpCard(kit::Rect frame) {
  auto card = kit::View::make(frame);
  styleAsPopUpCard(*card);
  return card;
}

void styleAsPopUpCard(kit::View& card) {
  card.setBackgroundColor(kit::Color::white());
  card.setClipsToBounds(true);
}

void PopUpColumn::row(kit::View& view, double height, double gapBelow) {
  view.setFrame({margin_, y_, width_, height});
  y_ += height + gapBelow;
}

void PopUpColumn::buttonPair(kit::View& left, kit::View& right, double height) {
  const double buttonWidth = (width_ - margin_) / 2;
  left.setFrame({margin_, y_, buttonWidth, height});
  right.setFrame({2 * margin_ + buttonWidth, y_, buttonWidth, height});
  y_ += height;
}

kit::Rect centredCard(const kit::Rect& bounds, double x, double width, double height) {
  return {x, std::max(20.0, (bounds.height() - height) / 2), width, height};
}

void showPopUpCard(kit::ViewController& popup, kit::View& card, std::initializer_list<kit::View*> buttons) {
  dimPopUpBackground(*popup.view());
  showPopUpAnimated(popup);
  card.layer().cornerRadius = kPopUpCardCornerRadius;
  for (kit::View* button : buttons) {
    if (button) button->layer().cornerRadius = kPopUpButtonCornerRadius;
  }
}
