/*
 * Shows the placeholder screen on white, with its identifier as the title and in a label inset 20
 * points from each side.
 */
#include "ui/LeastScreen.h"

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"
#include "kit/ui/View.h"

void LeastScreen::viewDidLoad() {
  setTitle(identifier_);
  view()->setBackgroundColor(kit::Color::white());
  lblIdentifier = kit::View::make<kit::Label>();
  lblIdentifier->setFrame(kit::Rect{20, 120, view()->frame().width() - 40, 30});
  lblIdentifier->setText(identifier_);
  view()->addSubview(lblIdentifier);
}
