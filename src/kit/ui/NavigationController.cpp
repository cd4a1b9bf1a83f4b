/*
 * Keeps the stack of child controllers, the navigation bar's items and the installed top view in
 * step. Each stack change first edits stack_, then updateBar copies every controller's navigation
 * item onto the bar. Then transition loads and installs the new top's view, and sends appearance
 * callbacks only when the top changed while on screen. It also starts a window animation when
 * asked and detaches the leaving controllers. Arriving controllers get
 * didMoveToParentViewController only after all of that.
 */
#include "kit/ui/NavigationController.h"

#include <algorithm>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Console.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* c) {
  return std::any_of(list.begin(), list.end(), [&](const auto& x) { return x.get() == c; });
}

}  // namespace

// The bar exists from construction, so stack changes made before the view loads can still set its
// items.
NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {}

NavigationController::~NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::withRootViewController(
    std::shared_ptr<ViewController> root) {
  auto nav = std::make_shared<NavigationController>();
  // A null root leaves the stack empty.
  if (root) nav->setViewControllers({std::move(root)}, false);
  return nav;
}

void NavigationController::loadView() {
  auto root = View::make(Screen::bounds());
  root->setBackgroundColor(Color::white());
  setView(root);
  bar_->setFrame(Rect{0, Screen::statusBarHeight, root->bounds().width(), Screen::navigationBarHeight});
  // The bar is added before installTopView, which inserts the top view at index 0, so controller
  // content always lies beneath the bar.
  root->addSubview(bar_);
  installTopView();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  // Only the top controller receives forwarded appearance; covered controllers count as off
  // screen.
  if (stack_.empty()) return {};
  return {stack_.back()};
}

bool NavigationController::isOnScreen() const {
  // Appearing counts as on screen, so a stack change during the controller's own appearance still
  // drives the children's callbacks.
  return appearanceState() == AppearanceState::appeared || appearanceState() == AppearanceState::appearing;
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto presented = presentedViewController()) return presented;
  return topViewController();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) { bar_->setHidden(hidden); }

void NavigationController::tapBackButton() {
  // A tap does nothing at the root, or when the top has a left item or hides its back button.
  if (bar_->showsBackButton()) popViewController(true);
}

// Stack changes

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
  // Null and self are ignored silently; nested navigation controllers and duplicates log a
  // warning. In every such case the stack is left unchanged.
  if (!controller || controller.get() == this) return;
  if (dynamic_cast<NavigationController*>(controller.get())) {
    console("Warning: Pushing a navigation controller is not supported");
    return;
  }
  if (contains(stack_, controller.get())) {
    console(std::string("Warning: Pushing the same view controller instance (<") + controller->className() +
            ">) more than once is not supported");
    return;
  }
  // The bar must be owned by a shared_ptr here. keepAlive holds it through the callbacks that
  // transition triggers.
  auto keepAlive = shared_from_this();
  auto from = topViewController();
  // The child is added and pushed before transition, so its view loads with its parent and the
  // stack already set.
  addChildViewController(controller);
  stack_.push_back(controller);
  updateBar();
  transition(from, {}, animated, TransitionKind::push);
  controller->didMoveToParentViewController(this);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  // The root is never popped: with fewer than two entries, nullptr is returned.
  if (stack_.size() < 2) return nullptr;
  auto keepAlive = shared_from_this();
  auto from = stack_.back();
  stack_.pop_back();
  updateBar();
  // Passing the popped controller as leaving makes transition detach it from this parent.
  transition(from, {from}, animated, TransitionKind::pop);
  return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController& controller,
                                                                                       bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == &controller; });
  // A controller that is not on the stack, or is already the top, returns an empty list and
  // changes nothing.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  auto keepAlive = shared_from_this();
  // For stack A B C D and popTo B: popped is C, D; from is D; the stack becomes A B.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  auto from = stack_.back();
  stack_.erase(it + 1, stack_.end());
  updateBar();
  transition(from, popped, animated, TransitionKind::pop);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(*stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  auto keepAlive = shared_from_this();
  std::vector<std::shared_ptr<ViewController>> next;
  for (auto& c : controllers) {
    // Nulls, self, navigation controllers and repeats are dropped silently; the first occurrence
    // of each controller is kept.
    if (!c || c.get() == this || dynamic_cast<NavigationController*>(c.get()) || contains(next, c.get())) continue;
    next.push_back(std::move(c));
  }
  std::vector<std::shared_ptr<ViewController>> leaving, arriving;
  // For old A B C and new A D, leaving is B C and arriving is D. D is a new top, so this counts as
  // a push.
  for (const auto& c : stack_) {
    if (!contains(next, c.get())) leaving.push_back(c);
  }
  for (const auto& c : next) {
    if (!contains(stack_, c.get())) arriving.push_back(c);
  }
  auto from = topViewController();
  // A new top comes in as pushed; one that was already on the stack is uncovered as by a pop.
  bool newTop = !next.empty() && contains(arriving, next.back().get());
  // Controllers on both stacks stay children untouched, even when reordered.
  for (const auto& c : arriving) addChildViewController(c);
  stack_ = std::move(next);
  updateBar();
  transition(from, leaving, animated, newTop ? TransitionKind::push : TransitionKind::pop);
  for (const auto& c : arriving) c->didMoveToParentViewController(this);
}

void NavigationController::didRemoveChild(const ViewController& child) {
  if (!contains(stack_, &child)) return;
  auto from = topViewController();
  stack_.erase(std::remove_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == &child; }),
               stack_.end());
  updateBar();
  // The child has already detached itself, so nothing is passed as leaving. The switch to the new
  // top is never animated.
  if (from.get() == &child) transition(from, {}, false, TransitionKind::pop);
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      std::vector<std::shared_ptr<ViewController>> leaving, bool animated,
                                      TransitionKind kind) {
  auto to = topViewController();
  // The arriving controller loads first, so its viewDidLoad already sees this stack.
  if (to && isViewLoaded()) to->view();
  // Compares pointers: a change that keeps the same top, such as replacing lower entries, sends no
  // appearance callbacks.
  bool changed = from != to && isOnScreen();
  if (changed) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  // Captured before installTopView replaces installed_, so the animation can still reach the
  // outgoing view.
  auto leavingView = installed_.lock();
  if (isViewLoaded()) installTopView();
  auto container = viewIfLoaded();
  auto window = container ? container->window() : nullptr;
  // Without a window, or when not animated, the switch is instant but appearance callbacks are
  // still sent.
  if (changed && animated && window) {
    auto arrivingView = installed_.lock();
    window->beginTransition(Transition{.kind = kind,
                                       .start = Clock::current().now(),
                                       .duration = kNavigationTransitionDuration,
                                       .container = container,
                                       .arriving = arrivingView,
                                       .leaving = leavingView != arrivingView ? leavingView : nullptr,
                                       .fades = false});
  }
  for (const auto& c : leaving) {
    // Controllers whose parent is no longer this one are left alone.
    if (c->parent().get() != this) continue;
    c->willMoveToParentViewController(nullptr);
    c->removeFromParentViewController();
  }
  if (changed) {
    // End callbacks come after the leaving controllers are detached.
    if (from) from->endAppearanceTransition(animated);
    if (to) to->endAppearanceTransition(animated);
  }
}

void NavigationController::installTopView() {
  auto container = viewIfLoaded();
  if (!container) return;
  auto top = topViewController();
  auto topView = top ? top->view() : nullptr;
  auto shown = installed_.lock();
  // The old view is removed only while it is still in this container, so a view moved elsewhere
  // stays put.
  if (shown && shown != topView && shown->superview() == container) shown->removeFromSuperview();
  if (topView) {
    // Fills the container and resizes with it.
    topView->setFrame(container->bounds());
    topView->setAutoresizingMask(flexibleWidth | flexibleHeight);
    if (topView->superview() != container) container->insertSubview(topView, 0);
  }
  installed_ = topView;
}

void NavigationController::updateBar() {
  std::vector<std::shared_ptr<NavigationItem>> items;
  // Items follow stack order, root first and top last, which the bar's topItem and backItem rely
  // on.
  for (const auto& c : stack_) {
    c->navigationItem();
    items.push_back(c->navigationItem_);
  }
  bar_->setItems(std::move(items));
}

}  // namespace kit
