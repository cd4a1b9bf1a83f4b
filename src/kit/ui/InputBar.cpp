/*
 * Implements the keyboard observer, the placeholder text view and the growing input bar. The bar
 * owns its text view and becomes its delegate lazily, once a shared pointer owns the bar. On each
 * text change the bar refits its height from the text measurer, keeping its bottom edge, and
 * passes the new height to the keyboard observer. While the observer rides on the keyboard it
 * posts the resulting keyboard frame; it also reposts the end frame from the keyboard's show and
 * hide notifications.
 */
#include "kit/ui/InputBar.h"

#include <algorithm>
#include <any>

#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasurer.h"

namespace kit {
namespace {

constexpr double kVerticalMargin = 6;    // between the bar's edges and the text view
constexpr double kHorizontalMargin = 4;  // between the accessory views and the text view
const Font kFont = Font::system(14);
constexpr EdgeInsets kTextInset{6, 4, 6, 4};

// Returns nullopt when the key is missing or holds something other than a Rect, so callers fall
// back to keyboardFrame().
std::optional<Rect> frameIn(const Notification& notification) {
  auto found = notification.userInfo.find(Responder::keyboardFrameEndKey);
  if (found == notification.userInfo.end()) return std::nullopt;
  if (const Rect* frame = std::any_cast<Rect>(&found->second)) return *frame;
  return std::nullopt;
}

}  // namespace

// ---- KeyboardObserverView

KeyboardObserverView::KeyboardObserverView() : View(Rect{0, 0, Screen::width, InputBar::defaultHeight}) {
  setBackgroundColor(Color::clear());
  auto& center = NotificationCenter::defaultCenter();
  // The tokens go with this view, so the blocks never see it dead.
  showToken_ = center.addObserver(Responder::keyboardWillShowNotification, [this](const Notification& n) {
    auto responder = Responder::current();
    const KeyboardInputs* inputs = responder ? responder->keyboardInputs() : nullptr;
    // Set only when the current responder's accessory is this very view, so a keyboard shown for
    // another input leaves it false: nothing is posted, and the matching hide is ignored.
    riding_ = inputs && inputs->inputAccessoryView().get() == this;
    if (riding_) post(frameIn(n).value_or(keyboardFrame()));
  });
  hideToken_ = center.addObserver(Responder::keyboardWillHideNotification, [this](const Notification& n) {
    // Only a hide that ends a ride this view started is reposted.
    if (!riding_) return;
    riding_ = false;
    post(frameIn(n).value_or(keyboardFrame()));
  });
}

Rect KeyboardObserverView::keyboardFrame() const {
  // The keyboard's own height plus this view's, anchored at the screen's bottom: at 44 points tall
  // the frame reaches 44 points above the keys.
  const double height = Responder::keyboardHeight + frame().height();
  return Rect{0, Screen::height - height, Screen::width, height};
}

void KeyboardObserverView::setHeight(double height) {
  // An unchanged height returns early, so fitHeight calling this after every keystroke posts only
  // on real height changes.
  if (height == frame().height()) return;
  Rect f = frame();
  setFrame(Rect{f.x(), f.y(), f.width(), height});
  if (!riding_) return;
  auto responder = Responder::current();
  const KeyboardInputs* inputs = responder ? responder->keyboardInputs() : nullptr;
  // Prefers the frame the responder's inputs report, falling back to this view's computed frame
  // when there is no responder or no inputs.
  post(inputs ? inputs->keyboardFrame() : keyboardFrame());
}

void KeyboardObserverView::post(Rect frame) {
  NotificationCenter::defaultCenter().post(keyboardFrameChangedNotification, {},
                                           UserInfo{{Responder::keyboardFrameEndKey, frame}});
}

// ---- InputBarTextView

InputBarTextView::InputBarTextView() {
  setFont(kFont);
  setTextContainerInset(kTextInset);
  placeholderLabel_ = View::make<Label>();
  placeholderLabel_->setFont(kFont);
  placeholderLabel_->setTextColor(Color::lightGray());
  addSubview(placeholderLabel_);
}

void InputBarTextView::setPlaceholder(std::string text) {
  placeholderLabel_->setText(std::move(text));
  setNeedsLayout();
}

// Hidden whenever there is any text, shown again once the text is empty.
void InputBarTextView::updatePlaceholder() { placeholderLabel_->setHidden(!text().empty()); }

void InputBarTextView::layoutSubviews() {
  TextView::layoutSubviews();
  const EdgeInsets inset = textContainerInset();
  // Places the placeholder where the first line of text starts: past the inset and the line
  // fragment padding, one line tall. The width is clamped at 0 when the view is narrower than its
  // insets.
  placeholderLabel_->setFrame(
      Rect{inset.left + lineFragmentPadding(), inset.top,
           std::max(0.0, frame().width() - inset.left - inset.right - 2 * lineFragmentPadding()), font().lineHeight()});
  updatePlaceholder();
}

// ---- InputBar

InputBar::InputBar() : View(Rect{0, 0, Screen::width, defaultHeight}) {
  textView_ = View::make<InputBarTextView>();
  textView_->setBackgroundColor(Color::white());
  addSubview(textView_);
}

const std::shared_ptr<InputBarTextView>& InputBar::textView() {
  // The bar is the text view's delegate; a weak pointer to it exists only once it is owned.
  if (!textView_->delegate()) {
    // Before a shared pointer owns the bar (as in its constructor), weak_from_this is empty and
    // wiring waits for a later call such as layoutSubviews. A delegate that is already set is
    // never replaced.
    if (auto self = std::dynamic_pointer_cast<TextViewDelegate>(weak_from_this().lock())) textView_->setDelegate(self);
  }
  return textView_;
}

void InputBar::setShowTextViewBorder(bool show) {
  showBorder_ = show;
  Layer& layer = textView_->layer();
  layer.borderWidth = show ? 1 : 0;
  // The colour is set even when hiding; width, radius and masking alone turn the border off.
  layer.borderColor = Color::white(0.85);
  layer.cornerRadius = show ? 5 : 0;
  layer.masksToBounds = show;
}

void InputBar::setLeftView(std::shared_ptr<View> view) {
  // The old accessory is detached before the new one is added; passing null just removes it.
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
}

void InputBar::setRightView(std::shared_ptr<View> view) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  if (rightView_) addSubview(rightView_);
  setNeedsLayout();
}

void InputBar::setKeyboardObserver(std::shared_ptr<KeyboardObserverView> observer) {
  keyboardObserver_ = std::move(observer);
  // The observer starts as tall as the bar, so the first keyboard frame already leaves room for
  // it.
  if (keyboardObserver_) keyboardObserver_->setHeight(frame().height());
  textView()->setInputAccessoryView(keyboardObserver_);
}

const std::string& InputBar::text() const { return textView_->text(); }

double InputBar::textViewWidth() const {
  const double left = leftView_ ? leftView_->frame().width() : 0;
  const double right = rightView_ ? rightView_->frame().width() : 0;
  // Matches the width layoutSubviews gives the text view: 320 wide with 40- and 60-point
  // accessories gives 320 − 40 − 60 − 8 = 212.
  return std::max(0.0, frame().width() - left - right - 2 * kHorizontalMargin);
}

double InputBar::heightForText() {
  const EdgeInsets inset = textView_->textContainerInset();
  const double width = textViewWidth() - inset.left - inset.right - 2 * textView_->lineFragmentPadding();
  const std::string& text = textView_->text();
  const Font& font = textView_->font();
  const double textHeight =
      text.empty() ? font.lineHeight() : TextMeasurer::current().heightForWidth(text, font, width);
  // Empty text measures as one line, so clearing returns to the one-line height. For line height L
  // the result is 6 + L + 6 + 12 = L + 24, raised to at least 44 and capped at 120.
  return std::clamp(inset.top + textHeight + inset.bottom + 2 * kVerticalMargin, defaultHeight, maxHeight);
}

void InputBar::fitHeight() {
  const double height = heightForText();
  const Rect f = frame();
  // The new y is the old bottom minus the new height, so the bar grows upward: at y 500 and 44
  // high, growing to 62 moves it to y 482.
  if (height != f.height()) setFrame(Rect{f.x(), f.maxY() - height, f.width(), height});
  // Called even when the height is unchanged; setHeight's own check makes that a no-op.
  if (keyboardObserver_) keyboardObserver_->setHeight(height);
}

void InputBar::layoutSubviews() {
  textView();  // wires the delegate once the bar is owned
  const double width = frame().width();
  const double height = frame().height();
  double left = 0;
  if (leftView_) {
    const Rect f = leftView_->frame();
    // Accessories keep their own sizes and hug the bottom edge, so they stay beside the last line
    // as the bar grows.
    leftView_->setFrame(Rect{0, height - f.height(), f.width(), f.height()});
    left = f.width();
  }
  double right = 0;
  if (rightView_) {
    const Rect f = rightView_->frame();
    rightView_->setFrame(Rect{width - f.width(), height - f.height(), f.width(), f.height()});
    right = f.width();
  }
  textView_->setFrame(Rect{left + kHorizontalMargin, kVerticalMargin,
                           std::max(0.0, width - left - right - 2 * kHorizontalMargin),
                           std::max(0.0, height - 2 * kVerticalMargin)});
  textView_->updatePlaceholder();
}

bool InputBar::textViewShouldChangeText(TextView&, TextRange range, const std::string& replacement) {
  auto d = delegate();
  // With no delegate, or one that no longer exists, every change is allowed.
  return !d || d->inputBarShouldChangeText(*this, range, replacement);
}

void InputBar::textViewDidChange(TextView&) {
  textView_->updatePlaceholder();
  // Refits before marking for layout, so the next layout places subviews at the new height.
  fitHeight();
  setNeedsLayout();
}

void InputBar::textViewDidEndEditing(TextView&) {
  if (auto d = delegate()) d->inputBarDidEndEditing(*this);
}

}  // namespace kit
