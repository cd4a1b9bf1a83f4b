/*
 * Gives each controller a root view loaded on first use, a two-phase appearance state that it
 * passes on to appearanceChildren(), and a tree of children held strongly downward and weakly
 * upward. Appearance calls keep the controller alive for their whole run; adding a child calls
 * willMove before linking it, and removal calls didMove(nullptr) after unlinking.
 */
#include "kit/ui/ViewController.h"

#include <algorithm>

#include "kit/foundation/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

ViewController::ViewController() { ++liveCount_; }

ViewController::~ViewController() {
  // Children and presented controllers die with us unless someone else holds them; they must
  // not point back at a dead parent.
  for (auto& child : children_) child->parent_.reset();
  if (presented_) presented_->presenting_.reset();
  --liveCount_;
}

// View

std::shared_ptr<View> ViewController::view() {
  // A call made from inside loadView returns view_ as it is so far, possibly null, instead of
  // loading again.
  if (view_ || loadingView_) return view_;
  loadingView_ = true;
  loadView();
  // An override that installed no view falls back to the base screen-sized view, so viewDidLoad
  // finds one.
  if (!view_) ViewController::loadView();
  loadingView_ = false;
  viewDidLoad();
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ == view) return;
  if (view_) view_->setOwningViewController({});
  view_ = std::move(view);
  if (view_) view_->setOwningViewController(weak_from_this());
}

void ViewController::loadView() {
  auto root = View::make(Screen::bounds());
  root->setBackgroundColor(Color::white());
  setView(std::move(root));
}

void ViewController::layoutViewIfNeeded() {
  auto root = view();
  viewWillLayoutSubviews();
  root->layoutIfNeeded();
  viewDidLayoutSubviews();
}

void ViewController::setTitle(std::string title) {
  // The title is copied to the navigation item before it is moved into title_, so this order
  // matters.
  navigationItem().setTitle(title);
  title_ = std::move(title);
}

NavigationItem& ViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>();
  return *navigationItem_;
}

// Appearance

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const { return {}; }

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keepAlive = shared_from_this();
  if (appearing) {
    // Repeating the current direction does nothing, so the children are not told twice and the
    // view is not touched.
    if (appearance_ == AppearanceState::appearing || appearance_ == AppearanceState::appeared) return;
    view();
    appearance_ = AppearanceState::appearing;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::disappearing || appearance_ == AppearanceState::disappeared) return;
    appearance_ = AppearanceState::disappearing;
    viewWillDisappear(animated);
  }
  for (const auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition(bool animated) {
  auto keepAlive = shared_from_this();
  if (appearance_ == AppearanceState::appearing) {
    appearance_ = AppearanceState::appeared;
    viewDidAppear(animated);
  } else if (appearance_ == AppearanceState::disappearing) {
    appearance_ = AppearanceState::disappeared;
    viewDidDisappear(animated);
  } else {
    return;
  }
  // Every child still half-way, including one whose view left meanwhile.
  for (const auto& child : std::vector<std::shared_ptr<ViewController>>(children_)) {
    child->endAppearanceTransition(animated);
  }
}

void ViewController::runAppearance(bool appearing, bool animated) {
  beginAppearanceTransition(appearing, animated);
  endAppearanceTransition(animated);
}

// Containment

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this || child->parent().get() == this) return;
  for (auto p = parent(); p; p = p->parent()) {
    if (p == child) return;  // a controller cannot contain its own ancestor
  }
  // Detaching first lets the old parent send didMove(nullptr) before willMove names this
  // controller as the new parent.
  if (child->parent()) child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  child->parent_ = weak_from_this();
  children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
  auto p = parent();
  if (!p) return;
  // The parent's children_ may hold the only strong reference, so erasing it there could otherwise
  // destroy this controller mid-call.
  auto keepAlive = shared_from_this();
  parent_.reset();
  p->removeChild(*this);
  didMoveToParentViewController(nullptr);
}

void ViewController::removeChild(const ViewController& child) {
  // Matches by address; a controller that is not a child changes nothing, yet didRemoveChild still
  // runs.
  children_.erase(std::remove_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; }),
                  children_.end());
  didRemoveChild(child);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // Starts at the parent, so a navigation controller does not find itself, only an enclosing one.
  for (auto p = parent(); p; p = p->parent()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  }
  return nullptr;
}

}  // namespace kit
