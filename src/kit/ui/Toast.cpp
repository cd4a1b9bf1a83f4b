/*
 * Shows one toast at a time through two process-wide statics: the toast on screen and an optional
 * show observer. show hides the previous toast, builds a detached view in window coordinates,
 * records the new toast, tells the observer, and schedules hide on the main queue through a weak
 * pointer. A toast is never removed when its host goes away; instead isVisible recomputes from the
 * host's liveness and root, and current() hides a toast found invisible.
 */
#include "kit/ui/Toast.h"

#include <algorithm>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace kit {
namespace {

std::function<void(const std::shared_ptr<Toast>&)>& showObserver() {
  static std::function<void(const std::shared_ptr<Toast>&)> observer;
  return observer;
}

std::shared_ptr<Toast>& onScreen() {
  static std::shared_ptr<Toast> toast;
  return toast;
}

std::shared_ptr<View> rootOf(std::shared_ptr<View> v) {
  while (auto parent = v->superview()) v = parent;
  return v;
}

class ToastView : public View {
 public:
  const char* className() const override { return "ToastView"; }
};

}  // namespace

// shownAt_ is read from the clock at construction, just before build runs.
Toast::Toast(std::shared_ptr<View> host, std::string message, double duration, ToastPosition position, ToastStyle style)
    : host_(host),
      hostRoot_(host ? rootOf(host) : nullptr),
      message_(std::move(message)),
      duration_(duration),
      position_(position),
      style_(std::move(style)),
      shownAt_(Clock::current().now()) {}

void Toast::setShowObserver(std::function<void(const std::shared_ptr<Toast>&)> observer) {
  showObserver() = std::move(observer);
}

std::shared_ptr<Toast> Toast::show(const std::shared_ptr<View>& host, std::string message, double duration,
                                   ToastPosition position, ToastStyle style) {
  // A null host returns nullptr and leaves the toast on screen untouched.
  if (!host) return nullptr;
  // The old toast is hidden while it is still onScreen(), so its hide clears the slot before the
  // new toast takes it.
  hideCurrent();
  auto toast = std::make_shared<Toast>(host, std::move(message), duration, position, std::move(style));
  toast->build();
  onScreen() = toast;
  if (showObserver()) showObserver()(toast);
  // A negative duration is clamped to 0. The weak capture keeps the timer from holding the toast
  // alive. A replaced toast's timer only marks it hidden, because hide clears onScreen() only for
  // itself.
  MainQueue::main().asyncAfter(std::max(0.0, duration), [weak = std::weak_ptr<Toast>(toast)] {
    if (auto t = weak.lock()) t->hide();
  });
  return toast;
}

void Toast::build() {
  auto host = hostView();
  // Where the host is on screen: the toast is drawn over it, above everything else.
  Rect area = host->convertRect(host->bounds(), nullptr);
  // Example: a host 400 wide gives maxWidth 320 and textWidth 300; an image takes away 90 more,
  // leaving 210.
  double maxWidth = area.width() * 0.8;
  double textWidth = maxWidth - 2 * horizontalPadding;

  view_ = View::make<ToastView>();
  view_->setUserInteractionEnabled(false);
  view_->setBackgroundColor(style_.backgroundColor);
  view_->layer().cornerRadius = 10;
  view_->layer().shadowOpacity = 0.8;
  view_->layer().shadowRadius = 6;
  view_->layer().shadowOffset = {4, 4};

  double y = verticalPadding;
  double contentWidth = 0;
  double x = horizontalPadding;
  if (style_.image) {
    auto image = View::make<ImageView>(style_.image);
    image->setFrame(Rect{x, y, 80, 80});
    view_->addSubview(image);
    x += 80 + horizontalPadding;
    textWidth -= 80 + horizontalPadding;
  }
  if (!style_.title.empty()) {
    auto title = View::make<Label>();
    title->setFont(Font::boldSystem(style_.messageFont.pointSize));
    title->setTextColor(style_.messageColor);
    title->setNumberOfLines(0);
    title->setText(style_.title);
    Size s = title->sizeThatFits({textWidth, 0});
    title->setFrame(Rect{x, y, s.width, s.height});
    view_->addSubview(title);
    y += s.height;
    contentWidth = std::max(contentWidth, s.width);
  }
  auto label = View::make<Label>();
  label->setFont(style_.messageFont);
  label->setTextColor(style_.messageColor);
  label->setNumberOfLines(0);
  label->setTextAlignment(TextAlignment::center);
  label->setText(message_);
  Size s = label->sizeThatFits({textWidth, 0});
  label->setFrame(Rect{x, y, s.width, s.height});
  view_->addSubview(label);
  contentWidth = std::max(contentWidth, s.width);
  // The bottom is whichever is lower, the text or the image (80 + padding), plus bottom padding.
  // Example with no image, a title 20 high and a message 40 high: 10 + 20 + 40 + 10 = 80.
  double height = std::max(y + s.height, style_.image ? 80.0 + verticalPadding : 0.0) + verticalPadding;
  // The width follows the widest label, not maxWidth, so short messages give narrow toasts.
  double width = x + contentWidth + horizontalPadding;

  // Centred vertically in the host's area, or bottomMargin above its lower edge; horizontally
  // always centred.
  double top = position_ == ToastPosition::centre ? area.minY() + (area.height() - height) / 2
                                                  : area.maxY() - height - bottomMargin;
  view_->setFrame(Rect{area.minX() + (area.width() - width) / 2, top, width, height});
}

bool Toast::isVisible() const {
  if (hidden_) return false;
  auto host = hostView();
  // Visible only while the host lives and its current root is still the root recorded at show; a
  // host moved to another tree fails the check.
  return host && rootOf(host) == hostRoot_.lock();
}

void Toast::tap() {
  if (isVisible()) hide();
}

void Toast::hide() {
  if (hidden_) return;
  hidden_ = true;
  // Clears the slot only if it still holds this toast, so hiding a replaced toast leaves the newer
  // one.
  if (onScreen().get() == this) onScreen().reset();
}

std::shared_ptr<Toast> Toast::current() {
  // A local copy keeps the toast alive while hide resets onScreen(), which may drop the last other
  // reference.
  auto toast = onScreen();
  if (toast && !toast->isVisible()) {
    toast->hide();
    return nullptr;
  }
  return toast;
}

void Toast::hideCurrent() {
  // The copy keeps the toast alive through hide, which resets the slot.
  if (auto toast = onScreen()) toast->hide();
}

}  // namespace kit
