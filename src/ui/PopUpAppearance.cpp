#include "ui/PopUpAppearance.h"

#include <functional>

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"

void dimPopUpBackground(kit::View& popUpView) { popUpView.setBackgroundColor(kit::Color::black().withAlpha(0.6)); }

void showPopUpAnimated(kit::ViewController& popup) {
  auto view = popup.view();
  view->setTransform(kit::Transform::scale(kPopUpScale, kPopUpScale));
  view->setAlpha(0);
  kit::View::animate(kPopUpAnimationDuration, [view] {
    view->setAlpha(1);
    view->setTransform(kit::Transform::identity());
  });
}

namespace {

void animatePopUpAway(kit::ViewController& popup, std::function<void()> afterRemoval) {
  auto view = popup.view();
  kit::View::animate(
      kPopUpAnimationDuration,
      [view] {
        view->setTransform(kit::Transform::scale(kPopUpScale, kPopUpScale));
        view->setAlpha(0);
      },
      // The view is kept until the animation ends, as the platform keeps an animating view.
      [view, afterRemoval = std::move(afterRemoval)](bool finished) {
        if (!finished) return;
        view->removeFromSuperview();
        if (afterRemoval) afterRemoval();
      });
}

}  // namespace

void dismissPopUpAnimated(kit::ViewController& popup) { animatePopUpAway(popup, {}); }

void closePopUpAnimated(kit::ViewController& popup) {
  animatePopUpAway(popup, [weak = popup.weak_from_this()] {
    if (auto controller = weak.lock()) controller->removeFromParentViewController();
  });
}

void addPopUpAsChild(kit::ViewController& opener, const std::shared_ptr<kit::ViewController>& popup) {
  if (!popup) return;
  auto openerView = opener.view();
  opener.addChildViewController(popup);
  popup->view()->setFrame(openerView->frame());
  openerView->addSubview(popup->view());
  popup->didMoveToParentViewController(&opener);
}
