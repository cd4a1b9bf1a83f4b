#include "ui/PopUpAppearance.h"

#include <algorithm>
#include <vector>

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"
#include "kit/foundation/MainQueue.h"

namespace {

// Closed pop-ups that wait for pop-ups of their own to leave first: a pop-up laid over a
// closed one finds its navigation controller through it until it has left.
std::vector<std::weak_ptr<kit::ViewController>>& closedWithChildren() {
  static std::vector<std::weak_ptr<kit::ViewController>> closed;
  return closed;
}

bool takeClosed(const kit::ViewController& popup) {
  auto& closed = closedWithChildren();
  bool found = false;
  std::erase_if(closed, [&](const std::weak_ptr<kit::ViewController>& entry) {
    auto controller = entry.lock();
    if (controller.get() == &popup) found = true;
    return !controller || controller.get() == &popup;
  });
  return found;
}

// Pop-ups whose close has begun and that have not left their opener yet.
std::vector<std::weak_ptr<kit::ViewController>>& closingPopUps() {
  static std::vector<std::weak_ptr<kit::ViewController>> list;
  return list;
}

void forgetClosing(const kit::ViewController& popup) {
  std::erase_if(closingPopUps(), [&](const std::weak_ptr<kit::ViewController>& entry) {
    auto controller = entry.lock();
    return !controller || controller.get() == &popup;
  });
}

void leaveOpener(const std::shared_ptr<kit::ViewController>& popup) {
  if (!popup->children().empty()) {
    closedWithChildren().push_back(popup);
    return;
  }
  auto opener = popup->parent();
  popup->removeFromParentViewController();
  forgetClosing(*popup);
  if (opener && opener->children().empty() && takeClosed(*opener)) leaveOpener(opener);
}

}  // namespace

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

void dismissPopUpAnimated(kit::ViewController& popup, PopUpAfterClose after) {
  auto view = popup.view();
  auto closing = popup.shared_from_this();
  forgetClosing(popup);
  closingPopUps().push_back(closing);
  // The steps still to run before the pop-up leaves its opener.
  auto remaining = std::make_shared<int>(after.work ? 2 : 1);
  auto stepDone = [closing, remaining] {
    if (--*remaining == 0) leaveOpener(closing);
  };
  kit::View::animate(
      kPopUpAnimationDuration,
      [view] {
        view->setTransform(kit::Transform::scale(kPopUpScale, kPopUpScale));
        view->setAlpha(0);
      },
      // The view is kept until the animation ends, as the platform keeps an animating view.
      [view, stepDone](bool finished) {
        if (finished) view->removeFromSuperview();
        stepDone();
      });
  if (after.work) {
    kit::MainQueue::main().asyncAfter(after.delay, [work = std::move(after.work), stepDone] {
      work();
      stepDone();
    });
  }
}

bool isStillShown(const kit::ViewController& screen) {
  if (!screen.parent()) return false;
  return std::ranges::none_of(
      closingPopUps(), [&](const std::weak_ptr<kit::ViewController>& entry) { return entry.lock().get() == &screen; });
}

void addPopUpAsChild(kit::ViewController& opener, const std::shared_ptr<kit::ViewController>& popup) {
  if (!popup) return;
  forgetClosing(*popup);
  auto openerView = opener.view();
  opener.addChildViewController(popup);
  popup->view()->setFrame(openerView->frame());
  openerView->addSubview(popup->view());
  popup->didMoveToParentViewController(&opener);
}
