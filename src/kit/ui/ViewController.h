#pragma once

// A screen: owns a view that is built on first access, takes part in containment (children,
// navigation stacks) and presents other controllers modally.
//
// A screen subclasses ViewController, builds its outlets in loadView() (or lets the default
// loadView give it a plain screen-sized view and adds them in viewDidLoad()), and reacts to
// the appearance callbacks. Controllers are always held by std::shared_ptr; create them with
// ViewController::make<T>() or std::make_shared.
//
// Appearance: viewWillAppear and viewDidAppear (and their disappear pair) run synchronously,
// one after the other, inside the call that causes them (push, pop, present, dismiss, a
// window's root becoming visible). Nothing waits for an animation, so a test sees the whole
// transition as soon as the call returns. The order is the platform's: the leaving controller
// hears "will disappear" before the arriving one hears "will appear", then the "did" pair.
// An animated change on screen leaves the window a record of its motion (kit/ui/Transition.h),
// which the shell draws and during which touches are ignored.
//
// Presentation: presentViewController is done by the presentation context, the nearest
// controller up the parent chain that has no parent (the window's root, or a controller that
// is itself presented). It is refused with a console warning when the caller's view is not in
// a window or when the context already presents something.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Geometry.h"

namespace kit {

class NavigationController;
class NavigationItem;
class Storyboard;
class View;
class Window;

enum class ModalPresentationStyle {
  automatic,       // a sheet: the presenter stays on screen and hears nothing
  fullScreen,      // the presenter disappears while covered and reappears on dismissal
  overFullScreen,  // covers everything, presenter stays (alerts)
  formSheet,
};

enum class AppearanceState { disappeared, appearing, appeared, disappearing };

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  template <typename T = ViewController, typename... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
  }
  // This controller as `T` (a protocol it adopts, or its own class); nullptr when it is not.
  template <typename T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }

  virtual const char* className() const { return "ViewController"; }

  // The view, loaded on first access: loadView() then viewDidLoad().
  std::shared_ptr<View> view();
  // The view if it has been loaded, without loading it.
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  // Installs the root view; meant for loadView().
  void setView(std::shared_ptr<View> view);
  void loadViewIfNeeded() { view(); }

  // Overridables, in the order the platform calls them.
  virtual void loadView();  // default: a plain view the size of the screen
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}

  // Runs a layout pass of the view (loading it first), with the two layout callbacks around it.
  void layoutViewIfNeeded();

  AppearanceState appearanceState() const { return appearance_; }
  bool isVisible() const { return appearance_ == AppearanceState::appeared; }

  // Title and bar item. Setting the title also sets the navigation item's title.
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  NavigationItem& navigationItem();
  Size preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(Size size) { preferredContentSize_ = size; }

  // The storyboard this controller was instantiated from, or nullptr.
  Storyboard* storyboard() const { return storyboard_; }

  // Containment. addChildViewController calls the child's willMoveToParentViewController;
  // the caller adds the child's view and then calls didMoveToParentViewController, as on the
  // platform. removeFromParentViewController calls didMoveToParentViewController(nullptr).
  // None of these is an appearance.
  std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
  void addChildViewController(std::shared_ptr<ViewController> child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
  virtual void didMoveToParentViewController(ViewController* /*parent*/) {}

  // The nearest navigation controller up the parent chain, or nullptr.
  std::shared_ptr<NavigationController> navigationController() const;

  // Modal presentation (see the class comment). The completion runs once the controller is
  // shown; it does not run when the presentation is refused.
  void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this controller's context presents, or, when it presents nothing, the
  // context itself if it was presented. Otherwise nothing happens. The completion always runs.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  // What this controller's presentation context presents (strong), and who presented this
  // controller's context (weak).
  std::shared_ptr<ViewController> presentedViewController() const;
  std::shared_ptr<ViewController> presentingViewController() const;
  ModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle style) { modalStyle_ = style; }

  // Controllers alive in the process; the test harness reads it to catch reference cycles.
  static int liveCount() { return liveCount_.load(); }

 protected:
  // The children whose appearance follows this controller's: a navigation controller passes
  // it on to its top. Plain children (pop-ups) hear nothing, neither when they are added nor
  // when their parent comes and goes.
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;

  // Appearance transitions, passed on to appearanceChildren(). A call that would not change
  // the state (appearing while already appeared) does nothing.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition(bool animated);
  // Both halves at once, for code paths that have no second party.
  void runAppearance(bool appearing, bool animated);

 private:
  friend class Storyboard;
  friend class NavigationController;
  friend class Window;

  // The controller that does the presenting for this one: up the parent chain to the top.
  ViewController& presentationContext();
  const ViewController& presentationContext() const;
  void removeChild(const ViewController& child);
  // Lets a container forget a child that left through removeFromParentViewController.
  virtual void didRemoveChild(const ViewController& /*child*/) {}
  void dismissPresented(bool animated);

  std::shared_ptr<View> view_;
  bool loadingView_ = false;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  Size preferredContentSize_;
  Storyboard* storyboard_ = nullptr;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  // The presenter disappeared when this controller covered it (full-screen styles).
  bool coveredPresenter_ = false;
  ModalPresentationStyle modalStyle_ = ModalPresentationStyle::automatic;
  AppearanceState appearance_ = AppearanceState::disappeared;

  static inline std::atomic<int> liveCount_{0};
};

}  // namespace kit
