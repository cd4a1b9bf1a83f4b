// Modal presentation: who presents, what is refused, and the appearance it causes.

#include <string>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Console.h"
#include "kit/ui/Transition.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

std::string describe(const ViewController& controller) { return std::string("<") + controller.className() + ">"; }

// Alerts (over the full screen, the presenter still showing) fade; other screens slide.
Transition modalTransition(TransitionKind kind, const ViewController& controller, std::shared_ptr<View> container) {
  // Only the overFullScreen style fades, using the alert duration; every other style slides over
  // the modal duration.
  bool fades = controller.modalPresentationStyle() == ModalPresentationStyle::overFullScreen;
  Transition transition;
  transition.kind = kind;
  transition.start = Clock::current().now();
  transition.duration = fades ? kAlertTransitionDuration : kModalTransitionDuration;
  transition.container = std::move(container);
  transition.fades = fades;
  return transition;
}

bool isOnScreen(const ViewController& controller) {
  auto state = controller.appearanceState();
  return state == AppearanceState::appeared || state == AppearanceState::appearing;
}

}  // namespace

// Presentation state lives on the topmost ancestor, so a child controller presents and dismisses
// through its outermost container; a controller without a parent is its own context.
ViewController& ViewController::presentationContext() {
  ViewController* context = this;
  for (auto p = context->parent(); p; p = p->parent()) context = p.get();
  return *context;
}

const ViewController& ViewController::presentationContext() const {
  return const_cast<ViewController*>(this)->presentationContext();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
  return presentationContext().presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  return presentationContext().presenting_.lock();
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller) return;
  // Holds this controller while warnings and appearance callbacks run, in case one of them drops
  // the last other reference.
  auto keepAlive = shared_from_this();
  ViewController& context = presentationContext();
  auto window = view_ ? view_->window() : nullptr;
  if (!window) {
    console("Warning: Attempt to present " + describe(*controller) + " on " + describe(*this) +
            " whose view is not in the window hierarchy!");
    return;
  }
  // Only one presentation per context is allowed: a second request is refused with a warning
  // rather than queued.
  if (context.presented_) {
    console("Warning: Attempt to present " + describe(*controller) + " on " + describe(context) +
            " which is already presenting " + describe(*context.presented_));
    return;
  }
  if (controller->presenting_.lock() || controller->parent() || controller.get() == &context) {
    console("Warning: Attempt to present " + describe(*controller) +
            " which is already presented or is a child of another controller");
    return;
  }

  // The two controllers are linked before the view joins the window, so the appearance callbacks
  // below already see the link.
  context.presented_ = controller;
  controller->presenting_ = context.weak_from_this();
  auto shownView = controller->view();
  shownView->setFrame(window->bounds());
  window->addSubview(shownView);

  // Callbacks fire only while the presenter is on screen. coveredPresenter_ records whether the
  // presenter was told it disappeared, which dismissPresented uses to decide whether to bring it
  // back; only fullScreen covers it.
  bool visible = isOnScreen(context);
  bool covers = controller->modalStyle_ == ModalPresentationStyle::fullScreen;
  controller->coveredPresenter_ = covers && visible;
  if (visible) {
    if (covers) context.beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    if (covers) context.endAppearanceTransition(animated);
    controller->endAppearanceTransition(animated);
    if (animated) {
      auto transition = modalTransition(TransitionKind::present, *controller, window);
      transition.arriving = shownView;
      window->beginTransition(std::move(transition));
    }
  }
  // The completion runs at once, before any drawn motion ends, and is skipped when the request is
  // refused.
  if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  auto keepAlive = shared_from_this();
  ViewController& context = presentationContext();
  // Called on the presenter, this dismisses what it presented; called on a presented controller
  // with nothing of its own, it asks its presenter. The completion runs even when nothing was
  // dismissed.
  if (context.presented_) {
    context.dismissPresented(animated);
  } else if (auto presenter = context.presenting_.lock()) {
    presenter->dismissPresented(animated);
  }
  if (completion) completion();
}

void ViewController::dismissPresented(bool animated) {
  auto keepAlive = shared_from_this();
  // Everything presented from here up, bottom first; all of it goes.
  std::vector<std::shared_ptr<ViewController>> chain;
  // If A presents B and B presents C, dismissing from A gives chain [B, C]: C disappears first,
  // then B, and C's view is the one drawn leaving.
  for (auto c = presented_; c; c = c->presented_) chain.push_back(c);
  if (chain.empty()) return;

  bool reveal = chain.front()->coveredPresenter_ && view_ && view_->window();
  // What a person sees leave is the top of the chain.
  auto leavingView = chain.back()->view_;
  // The window is read before the views are removed, because once a view leaves the tree its
  // window() returns nullptr.
  auto window = leavingView ? leavingView->window() : nullptr;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
  if (reveal) beginAppearanceTransition(true, animated);

  // Unlinking every controller in the chain lets each of them be presented again later.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto& c = *it;
    if (c->view_) c->view_->removeFromSuperview();
    c->presented_.reset();
    c->presenting_.reset();
    c->coveredPresenter_ = false;
  }
  presented_.reset();

  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->endAppearanceTransition(animated);
  if (reveal) endAppearanceTransition(animated);
  // The transition holds leavingView strongly, so the removed view can still be drawn sinking or
  // fading.
  if (animated && window) {
    auto transition = modalTransition(TransitionKind::dismiss, *chain.back(), window);
    transition.leaving = leavingView;
    window->beginTransition(std::move(transition));
  }
}

}  // namespace kit
