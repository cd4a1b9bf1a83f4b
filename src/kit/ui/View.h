#pragma once

// The base of the retained view tree. A view is plain state (frame, colours, layer, children)
// that tests read and the desktop shell draws. Views are held by std::shared_ptr; a view holds
// its subviews strongly and its superview weakly.
//
// Subclasses override layoutSubviews() to place their children, hitTest() when they route
// touches, and describe their kind through className() for the shell and for test messages.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"
#include "kit/ui/Layer.h"

namespace kit {

class GestureRecognizer;
class KeyboardInputs;
class ViewController;
class Window;

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

// Autoresizing: which edges and sizes follow the superview when its size changes.
enum AutoresizingMask : unsigned {
  autoresizingNone = 0,
  flexibleLeftMargin = 1 << 0,
  flexibleWidth = 1 << 1,
  flexibleRightMargin = 1 << 2,
  flexibleTopMargin = 1 << 3,
  flexibleHeight = 1 << 4,
  flexibleBottomMargin = 1 << 5,
};

// A recorded animation, kept so the shell can draw the motion between the two states: it
// interpolates from the `from` values to the view's current ones over `duration`.
struct AnimationRecord {
  double start = 0;     // clock time it began
  double duration = 0;  // seconds
  Rect fromFrame;
  double fromAlpha = 1;
  Transform fromTransform;
  Color fromBackgroundColor;
};

class View : public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(Rect frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  template <typename T = View, typename... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
  }

  // This view as a T: its own class, or a delegate or data source protocol it adopts (as
  // ViewController::sharedAs). Only for views held by a shared_ptr.
  template <typename T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }

  virtual const char* className() const { return "View"; }

  // Geometry. Setting the frame keeps the bounds origin and resizes the bounds; children with
  // an autoresizing mask follow.
  const Rect& frame() const { return frame_; }
  void setFrame(Rect frame);
  Rect bounds() const { return Rect{boundsOrigin_, frame_.size}; }
  void setBoundsOrigin(Point origin);  // scrolling moves the bounds origin
  Point center() const { return frame_.center(); }
  void setCenter(Point c);
  const Transform& transform() const { return transform_; }
  void setTransform(Transform t);
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

  // Look.
  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Color c);
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool c) { clipsToBounds_ = c; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; }
  Color tintColor() const;  // inherited from the superview when not set
  void setTintColor(Color c);
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }

  // Tree.
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, size_t index);
  void removeFromSuperview();
  void bringSubviewToFront(const View& view);
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Subviews back to front, as they are drawn and (in reverse) hit: by layer z position, then
  // in the order they were added.
  std::vector<std::shared_ptr<View>> subviewsInDrawingOrder() const;
  // Depth-first search of this view and its descendants.
  std::shared_ptr<View> viewWithTag(int tag);
  bool isDescendantOf(const View& ancestor) const;
  // The window this view is in, if any.
  std::shared_ptr<Window> window() const;
  // A window returns itself here; window() walks up to the first view that does.
  virtual std::shared_ptr<Window> asWindow() const { return nullptr; }
  // Declares that this view lies over its sibling `below` on purpose, as a badge on a photo's
  // corner does: one drawn over the other is the design, not two controls in each other's way.
  void setFloatsOver(const std::shared_ptr<View>& below) { floatsOver_ = below; }
  bool floatsOver(const View& other) const { return floatsOver_.lock().get() == &other; }
  // The controller whose root view this is, if any.
  std::shared_ptr<ViewController> owningViewController() const { return viewController_.lock(); }
  void setOwningViewController(std::weak_ptr<ViewController> vc) { viewController_ = std::move(vc); }

  // Keeps `object` alive as long as this view: for helpers that attach behaviour to a view
  // (a delegate object that hides a placeholder). The object must not hold the view strongly.
  void keepAlive(std::shared_ptr<const void> object) { keptAlive_.push_back(std::move(object)); }

  // Views alive in the process, as ViewController::liveCount counts controllers: a screen that
  // keeps adding views it never lets go of shows up as a count that only grows.
  static int liveCount() { return liveCount_.load(); }

  // Coordinates.
  Point convertPoint(Point p, const View* to) const;  // to == nullptr: window coordinates
  Rect convertRect(Rect r, const View* to) const;

  // Layout.
  void setNeedsLayout() { needsLayout_ = true; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size) const { return frame_.size; }
  void sizeToFit();

  // Touches. hitTest returns the deepest visible, interactive view under `p` (in this view's
  // coordinates), or nullptr.
  virtual std::shared_ptr<View> hitTest(Point p);
  virtual void touchesBegan(Point) {}
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // First responder. There is one for the whole application (Responder::current()); only
  // views that take text accept the role. Becoming first responder resigns the previous one
  // and posts the keyboard will-show notification; resigning without a successor posts
  // will-hide. Defined in Responder.cpp.
  virtual bool canBecomeFirstResponder() const { return false; }
  bool becomeFirstResponder();
  bool resignFirstResponder();  // false when the view refuses to end editing
  bool isFirstResponder() const;
  // The keyboard settings of a text-entry view; nullptr for the others.
  virtual const KeyboardInputs* keyboardInputs() const { return nullptr; }

  // Resigns the first responder inside this view (asking it first when !force). Returns true
  // when no first responder is left inside this view.
  bool endEditing(bool force);

  // Animations apply the end state at once and run `completion(true)` after `duration` seconds
  // on the main queue. The start and end are recorded for the shell, and the window ignores
  // touches until the animation ends.
  static void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion = {});
  const AnimationRecord* lastAnimation() const { return lastAnimation_ ? &*lastAnimation_ : nullptr; }
  void setLastAnimation(AnimationRecord r) { lastAnimation_ = r; }

 protected:
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  void notifyMovedToWindow();
  // Called when the bounds size changes (after the frame is stored, before children follow).
  virtual void boundsDidChange() {}

  // Responder hooks for text-entry views.
  virtual bool canResignFirstResponder() { return true; }  // asks the delegate
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}

 private:
  friend class Responder;
  void resizeSubviews(Size oldSize);
  void adoptChildrenAddedBeforeOwned();
  void willChangeAnimatable();  // records the start state inside View::animate

  Rect frame_;
  Point boundsOrigin_;
  Transform transform_;
  unsigned autoresizingMask_ = autoresizingNone;
  Color backgroundColor_ = Color::clear();
  double alpha_ = 1;
  bool hidden_ = false;
  bool clipsToBounds_ = false;
  bool userInteractionEnabled_ = true;
  bool needsLayout_ = true;
  ContentMode contentMode_ = ContentMode::scaleToFill;
  std::optional<Color> tintColor_;
  int tag_ = 0;
  Layer layer_;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<ViewController> viewController_;
  std::weak_ptr<View> floatsOver_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  std::optional<AnimationRecord> lastAnimation_;
  std::vector<std::shared_ptr<const void>> keptAlive_;

  static inline std::atomic<int> liveCount_{0};
};

}  // namespace kit
