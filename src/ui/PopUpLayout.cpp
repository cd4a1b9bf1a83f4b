/*
 * Builds and places the parts of a pop-up card. PopUpColumn stacks rows by advancing a running y.
 * fillPopUpCard adds the title, the rows, Cancel and the confirming button in that order, so later
 * views lie on top. finishPopUp runs once the view has loaded: it dims, animates in, then rounds
 * the card and its buttons.
 */
#include "ui/PopUpLayout.h"

#include <algorithm>

#include "kit/foundation/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "ui/Controls.h"
#include "ui/PopUpAppearance.h"
#include "ui/ViewSetup.h"

std::shared_ptr<kit::View> makePopUpCard(kit::Rect frame) {
  auto card = kit::View::make(frame);
  styleAsPopUpCard(*card);
  return card;
}

void styleAsPopUpCard(kit::View& card) {
  card.setBackgroundColor(kit::Color::white());
  // Clipping makes the corner radius set in finishPopUp round the card's subviews too.
  card.setClipsToBounds(true);
}

void PopUpColumn::row(kit::View& view, double height, double gapBelow) {
  view.setFrame({margin_, y_, width_, height});
  y_ += height + gapBelow;
}

void PopUpColumn::buttonPair(kit::View& left, kit::View& right, double height) {
  // With a card 300 wide and margin 16, width_ is 268 and each button is 126: left at x 16, right
  // at x 158, ending at 284.
  const double buttonWidth = (width_ - margin_) / 2;
  left.setFrame({margin_, y_, buttonWidth, height});
  right.setFrame({2 * margin_ + buttonWidth, y_, buttonWidth, height});
  // No gap is added under the buttons; the layout adds the card's bottom margin itself.
  y_ += height;
}

kit::Rect centredCard(const kit::Rect& bounds, double x, double width, double height) {
  // For bounds 600 high, a 400-high card sits at y 100, while a 700-high card would give -50 and
  // is held at 20 instead.
  return {x, std::max(20.0, (bounds.height() - height) / 2), width, height};
}

kit::Rect popUpTitleFrame(double top) { return {20, top, kit::Screen::width - 80, 28}; }

std::shared_ptr<kit::Label> makePopUpTitle(const PopUpTitle& title) {
  auto label = kit::View::make<kit::Label>();
  // Without a frame the label stays unplaced until the pop-up's layout sets it.
  if (title.frame) label->setFrame(*title.frame);
  label->setText(title.text);
  label->setFont(kit::Font::boldSystem(title.fontSize));
  if (title.centred) label->setTextAlignment(kit::TextAlignment::center);
  if (title.wraps) label->setNumberOfLines(0);
  return label;
}

PopUpParts fillPopUpCard(std::shared_ptr<kit::View> card, const std::optional<PopUpTitle>& title,
                         std::initializer_list<std::shared_ptr<kit::View>> rows, const char* submitTitle,
                         kit::Color submitColor) {
  // Designated initialisers must follow PopUpParts' field order.
  PopUpParts parts{.card = std::move(card),
                   .title = title ? makePopUpTitle(*title) : nullptr,
                   .cancel = makeButton("Cancel", kit::Color::gray()),
                   .submit = makeConfirmButton(submitTitle, std::move(submitColor))};
  if (parts.title) parts.card->addSubview(parts.title);
  for (const auto& row : rows) parts.card->addSubview(row);
  parts.card->addSubview(parts.cancel);
  parts.card->addSubview(parts.submit);
  return parts;
}

void finishPopUp(kit::ViewController& popup, kit::View& card, kit::View* cancel, kit::View* submit,
                 const PopUpFinish& finish) {
  dimPopUpBackground(*popup.view());
  showPopUpAnimated(popup);
  card.layer().cornerRadius = finish.cardCornerRadius;
  // A null button is skipped, as when PopUpScreen's weak outlets lock to nothing.
  for (kit::View* button : {cancel, submit}) {
    if (!button) continue;
    // A radius of 0 leaves the button's own corners as they are rather than squaring them.
    if (finish.buttonCornerRadius > 0) button->layer().cornerRadius = finish.buttonCornerRadius;
    if (finish.buttonShadows) dropShadow(*button, true);
  }
}
