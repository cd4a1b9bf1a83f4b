/*
 * Puts a root controller's view into the window and drives its appearance only once the window has
 * been shown and while it is not hidden. The root-then-presented chain is walked for the top
 * controller, layout callbacks and frames, and a transition plus an animation end decide how long
 * touches are ignored.
 */
#include "kit/ui/Window.h"

#include <functional>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"

namespace kit {
namespace {

std::weak_ptr<Window>& keyWindowRef() {
  // Weak, so the key window is remembered only while something else keeps it alive.
  static std::weak_ptr<Window> key;
  return key;
}

}  // namespace

Window::Window() : Window(Screen::bounds()) {}

Window::Window(Rect frame) : View(frame) {
  setHidden(true);  // until makeKeyAndVisible
}

Window::~Window() = default;

std::shared_ptr<Window> Window::asWindow() const {
  return std::static_pointer_cast<Window>(std::const_pointer_cast<View>(shared_from_this()));
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  auto old = root_;
  bool shown = isShown();
  // What the old root presented leaves with it.
  if (old && old->presented_) old->dismissPresented(false);
  // The leaving root hears will-disappear before the new root hears will-appear, and both did
  // callbacks come after the view swap.
  if (old && shown) old->beginAppearanceTransition(false, false);
  root_ = controller;
  if (controller) {
    auto rootView = controller->view();
    rootView->setFrame(bounds());
    rootView->setAutoresizingMask(flexibleWidth | flexibleHeight);
    // Index 0 keeps the root view beneath the views of any presented controllers.
    insertSubview(rootView, 0);
    if (shown) controller->beginAppearanceTransition(true, false);
  }
  if (old) {
    if (old->view_ && old->view_->superview().get() == this) old->view_->removeFromSuperview();
    if (shown) old->endAppearanceTransition(false);
  }
  if (controller && shown) controller->endAppearanceTransition(false);
}

void Window::makeKeyAndVisible() {
  keyWindowRef() = asWindow();
  bool wasShown = isShown();
  shownOnce_ = true;
  setHidden(false);
  // Appearance runs only on the change from not shown to shown, so a second call repeats no
  // callbacks.
  if (!wasShown && root_) root_->runAppearance(true, false);
}

bool Window::isKeyWindow() const { return keyWindowRef().lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return keyWindowRef().lock(); }

void Window::resetKeyWindow() { keyWindowRef().reset(); }

std::shared_ptr<ViewController> Window::topViewController() const {
  auto top = root_;
  while (top && top->presented_) top = top->presented_;
  return top;
}

void Window::layoutPass() {
  auto keepAlive = shared_from_this();
  std::vector<std::shared_ptr<ViewController>> shown;
  std::function<void(const std::shared_ptr<ViewController>&)> visit = [&](const std::shared_ptr<ViewController>& c) {
    // A controller whose view is not in this window is skipped together with all of its children.
    if (!c->view_ || c->view_->window().get() != this) return;
    shown.push_back(c);
    for (const auto& child : c->children_) visit(child);
  };
  for (auto c = root_; c; c = c->presented_) visit(c);
  // Collecting first means every will-layout callback runs before the single layout pass and every
  // did-layout callback after it.
  for (const auto& c : shown) c->viewWillLayoutSubviews();
  layoutIfNeeded();
  for (const auto& c : shown) c->viewDidLayoutSubviews();
}

const Transition* Window::transition() const {
  if (transition_ && !transition_->isRunning(Clock::current().now())) transition_.reset();
  return transition_ ? &*transition_ : nullptr;
}

void Window::beginTransition(Transition transition) {
  // A zero or negative duration is ignored and leaves any running transition in place.
  if (transition.duration <= 0) return;
  transition_ = std::move(transition);
}

void Window::noteAnimationUntil(double end) { animatingUntil_ = std::max(animatingUntil_, end); }

double Window::touchesIgnoredFor() const {
  double until = animatingUntil_;
  if (auto* t = transition()) until = std::max(until, t->end());
  // With the later end at 3.0 and now at 2.0 this gives 1.0; once past the end it clamps to 0.
  return std::max(0.0, until - Clock::current().now());
}

void Window::layoutSubviews() {
  // The root and everything presented over it cover the whole window.
  for (auto c = root_; c; c = c->presented_) {
    if (c->view_) c->view_->setFrame(bounds());
  }
}

}  // namespace kit
