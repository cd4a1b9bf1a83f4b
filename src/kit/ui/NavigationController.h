#pragma once

// A stack of controllers of which the top one is shown. Its own view holds the top
// controller's view, the navigation bar above it, and whatever the application adds to it
// directly (side-menu panels lie over the bar). The stack's controllers are its children, so
// their navigationController() finds it; a popped controller has none any more.
//
// Appearance runs only while the navigation controller itself is on screen (see
// ViewController for the order and timing). A controller pushed while the stack is off screen
// loads its view when the navigation controller's view loads.
//
// An animated push or pop changes the stack, the views and the appearance at once, and leaves
// the window a record of the slide (kNavigationTransitionDuration) to draw.

#include <memory>
#include <vector>

#include "kit/ui/NavigationBar.h"
#include "kit/ui/Transition.h"
#include "kit/ui/ViewController.h"

namespace kit {

class NavigationController : public ViewController {
 public:
  NavigationController();
  ~NavigationController() override;
  static std::shared_ptr<NavigationController> withRootViewController(std::shared_ptr<ViewController> root);
  const char* className() const override { return "NavigationController"; }

  // Pushing a controller already on a stack, or a navigation controller, is refused with a
  // console warning.
  void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  // Pops the top controller and returns it; nullptr (and nothing happens) at the root.
  std::shared_ptr<ViewController> popViewController(bool animated);
  // Pops everything above `controller`; returns the popped controllers, bottom first. Nothing
  // happens when it is not on the stack.
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController& controller, bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

  // The stack, root first.
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // What is on top for a person: the presented controller, or the top of the stack.
  std::shared_ptr<ViewController> visibleViewController() const;

  NavigationBar& navigationBar() { return *bar_; }
  const NavigationBar& navigationBar() const { return *bar_; }
  bool isNavigationBarHidden() const { return bar_->isHidden(); }
  void setNavigationBarHidden(bool hidden, bool animated);

  // A tap on the bar's back button: pops when the bar shows one.
  void tapBackButton();

 protected:
  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  void didRemoveChild(const ViewController& child) override;
  bool isOnScreen() const;
  void updateBar();
  // Shows the top controller's view in ours, in place of whichever was shown.
  void installTopView();
  // Takes the top from `from` to the current top with the appearance callbacks, then lets the
  // `leaving` controllers go. An animated change on screen is recorded as a push or a pop.
  void transition(const std::shared_ptr<ViewController>& from, std::vector<std::shared_ptr<ViewController>> leaving,
                  bool animated, TransitionKind kind);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::weak_ptr<View> installed_;
};

}  // namespace kit
