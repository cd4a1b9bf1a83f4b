#include "kit/ui/View.h"

#include <algorithm>
#include <unordered_set>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// The animation block being run by View::animate, if any. Setters of animatable properties
// record the view's start state here once per block.
struct AnimationContext {
  double start = 0;
  double duration = 0;
  std::unordered_set<const View*> touched;
};
AnimationContext* gAnimation = nullptr;

// Shares `delta` among the flexible parts of one axis in proportion to their current sizes
// (equally when they are all zero), the way a resizing superview stretches its children.
void distribute(double delta, bool flexLead, bool flexSize, bool flexTrail, double& lead, double& size, double trail) {
  double parts[3] = {flexLead ? lead : 0, flexSize ? size : 0, flexTrail ? trail : 0};
  bool flex[3] = {flexLead, flexSize, flexTrail};
  int count = int(flexLead) + int(flexSize) + int(flexTrail);
  if (count == 0) return;
  double total = 0;
  for (double v : parts) total += std::max(0.0, v);
  double share[3];
  for (int i = 0; i < 3; ++i) {
    if (!flex[i]) {
      share[i] = 0;
    } else if (total > 0) {
      share[i] = delta * std::max(0.0, parts[i]) / total;
    } else {
      share[i] = delta / count;
    }
  }
  lead += share[0];
  size += share[1];
}

}  // namespace

std::vector<std::shared_ptr<View>> View::subviewsInDrawingOrder() const {
  auto ordered = subviews_;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a->layer().zPosition < b->layer().zPosition; });
  return ordered;
}

View::View() { ++liveCount_; }
View::View(Rect frame) : frame_(frame) { ++liveCount_; }
View::~View() { --liveCount_; }

// Geometry

void View::willChangeAnimatable() {
  if (!gAnimation || !gAnimation->touched.insert(this).second) return;
  AnimationRecord record;
  record.start = gAnimation->start;
  record.duration = gAnimation->duration;
  record.fromFrame = frame_;
  record.fromAlpha = alpha_;
  record.fromTransform = transform_;
  record.fromBackgroundColor = backgroundColor_;
  lastAnimation_ = record;
}

void View::setFrame(Rect frame) {
  if (frame == frame_) return;
  willChangeAnimatable();
  Size oldSize = frame_.size;
  frame_ = frame;
  if (oldSize != frame_.size) {
    needsLayout_ = true;
    boundsDidChange();
    resizeSubviews(oldSize);
  }
}

void View::setBoundsOrigin(Point origin) {
  if (origin == boundsOrigin_) return;
  boundsOrigin_ = origin;
  needsLayout_ = true;
  boundsDidChange();
}

void View::setCenter(Point c) {
  Rect f = frame_;
  f.origin = {c.x - f.size.width / 2, c.y - f.size.height / 2};
  setFrame(f);
}

void View::setTransform(Transform t) {
  if (t == transform_) return;
  willChangeAnimatable();
  transform_ = t;
}

void View::resizeSubviews(Size oldSize) {
  double dw = frame_.size.width - oldSize.width;
  double dh = frame_.size.height - oldSize.height;
  for (const auto& child : subviews_) {
    unsigned m = child->autoresizingMask_;
    if (m == autoresizingNone) continue;
    Rect f = child->frame_;
    double x = f.origin.x, w = f.size.width, y = f.origin.y, h = f.size.height;
    distribute(dw, m & flexibleLeftMargin, m & flexibleWidth, m & flexibleRightMargin, x, w, oldSize.width - f.maxX());
    distribute(dh, m & flexibleTopMargin, m & flexibleHeight, m & flexibleBottomMargin, y, h,
               oldSize.height - f.maxY());
    child->setFrame(Rect{x, y, w, h});
  }
}

// Look

void View::setBackgroundColor(Color c) {
  if (c == backgroundColor_) return;
  willChangeAnimatable();
  backgroundColor_ = std::move(c);
}

void View::setAlpha(double a) {
  if (a == alpha_) return;
  willChangeAnimatable();
  alpha_ = a;
}

Color View::tintColor() const {
  if (tintColor_) return *tintColor_;
  if (auto parent = superview()) return parent->tintColor();
  return Color::rgb(0, 122, 255);  // the platform's default tint
}

void View::setTintColor(Color c) { tintColor_ = std::move(c); }

// Tree

// A view that adds children in its constructor is not yet held by a shared_ptr, so they could
// not point back to it; they are linked once it is held and joins a tree.
void View::adoptChildrenAddedBeforeOwned() {
  for (auto& child : subviews_) {
    if (child->superview_.expired()) child->superview_ = weak_from_this();
    child->adoptChildrenAddedBeforeOwned();
  }
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
  if (!view || view.get() == this || isDescendantOf(*view)) return;
  auto oldParent = view->superview();
  auto oldWindow = view->window();
  if (oldParent) {
    auto& siblings = oldParent->subviews_;
    auto it = std::find(siblings.begin(), siblings.end(), view);
    if (it != siblings.end()) {
      size_t oldIndex = size_t(it - siblings.begin());
      siblings.erase(it);
      // Re-adding to the same parent further along keeps the caller's intended position.
      if (oldParent.get() == this && oldIndex < index) --index;
    }
    oldParent->needsLayout_ = true;
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
  view->superview_ = weak_from_this();
  view->adoptChildrenAddedBeforeOwned();
  needsLayout_ = true;
  view->didMoveToSuperview();
  if (view->window() != oldWindow) view->notifyMovedToWindow();
}

void View::removeFromSuperview() {
  auto parent = superview();
  if (!parent) return;
  // A first responder leaving the tree stops editing, as it can no longer be seen.
  if (auto responder = Responder::current();
      responder && (responder.get() == this || responder->isDescendantOf(*this))) {
    Responder::forceResign();
  }
  auto self = shared_from_this();  // keep alive while the parent lets go
  auto oldWindow = window();
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  superview_.reset();
  parent->needsLayout_ = true;
  didMoveToSuperview();
  if (oldWindow) notifyMovedToWindow();
}

void View::bringSubviewToFront(const View& view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == &view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.push_back(std::move(keep));
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  if (tag_ == tag) return shared_from_this();
  for (const auto& child : subviews_) {
    if (auto found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

bool View::isDescendantOf(const View& ancestor) const {
  for (auto v = superview(); v; v = v->superview()) {
    if (v.get() == &ancestor) return true;
  }
  return false;
}

std::shared_ptr<Window> View::window() const {
  if (auto self = asWindow()) return self;
  for (auto v = superview(); v; v = v->superview()) {
    if (auto w = v->asWindow()) return w;
  }
  return nullptr;
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  for (const auto& child : std::vector<std::shared_ptr<View>>(subviews_)) child->notifyMovedToWindow();
}

// Coordinates. Transforms are not applied: they only ever scale a pop-up while it animates,
// and a touch lands on it after the animation has ended.

Point View::convertPoint(Point p, const View* to) const {
  // Up to window coordinates: the root's frame places it in the window.
  Point w = p;
  for (const View* v = this; v;) {
    w = {w.x - v->boundsOrigin_.x + v->frame_.origin.x, w.y - v->boundsOrigin_.y + v->frame_.origin.y};
    auto parent = v->superview_.lock();
    v = parent.get();
  }
  if (!to) return w;
  // Down from window coordinates into `to`, root first.
  std::vector<const View*> chain;
  for (const View* v = to; v;) {
    chain.push_back(v);
    auto parent = v->superview_.lock();
    v = parent.get();
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const View* v = *it;
    w = {w.x - v->frame_.origin.x + v->boundsOrigin_.x, w.y - v->frame_.origin.y + v->boundsOrigin_.y};
  }
  return w;
}

Rect View::convertRect(Rect r, const View* to) const { return Rect{convertPoint(r.origin, to), r.size}; }

// Layout

void View::layoutIfNeeded() {
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  for (const auto& child : std::vector<std::shared_ptr<View>>(subviews_)) child->layoutIfNeeded();
}

void View::sizeToFit() {
  Size s = sizeThatFits(frame_.size);
  setFrame(Rect{frame_.origin, s});
}

// Touches

std::shared_ptr<View> View::hitTest(Point p) {
  if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_) return nullptr;
  if (!bounds().contains(p)) return nullptr;
  auto ordered = subviewsInDrawingOrder();
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    const auto& child = *it;
    Point inChild{p.x - child->frame_.origin.x + child->boundsOrigin_.x,
                  p.y - child->frame_.origin.y + child->boundsOrigin_.y};
    if (auto hit = child->hitTest(inChild)) return hit;
  }
  return shared_from_this();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  if (!g || std::find(gestures_.begin(), gestures_.end(), g) != gestures_.end()) return;
  gestures_.push_back(g);
  g->view_ = weak_from_this();
}

// Editing

bool View::endEditing(bool force) {
  auto responder = Responder::current();
  if (!responder || (responder.get() != this && !responder->isDescendantOf(*this))) return true;
  if (force) {
    Responder::forceResign();
    return true;
  }
  return responder->resignFirstResponder();
}

// Animation

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
  AnimationContext context{Clock::current().now(), duration, {}};
  AnimationContext* outer = gAnimation;
  gAnimation = &context;
  if (changes) changes();
  gAnimation = outer;
  // Touches wait while something moves; a view not yet in a window (a pop-up built to be
  // shown) moves in the key window.
  if (duration > 0 && !context.touched.empty()) {
    std::shared_ptr<Window> window;
    for (const View* v : context.touched) {
      if ((window = v->window())) break;
    }
    if (!window) window = Window::keyWindow();
    if (window) window->noteAnimationUntil(context.start + duration);
  }
  if (completion) {
    MainQueue::main().asyncAfter(std::max(0.0, duration), [completion = std::move(completion)] { completion(true); });
  }
}

}  // namespace kit
