/*
 * Binds TextEditing to responder status and a weakly held delegate. Editing is first-responder
 * status: startEditingIfNeeded tries becomeFirstResponder, the responder hooks ask and tell the
 * delegate, and every text or font change marks layout. Layout sizes the scroll content from the
 * measurer in force.
 */
#include "kit/ui/TextView.h"

#include "kit/ui/TextMeasurer.h"

namespace kit {

void TextView::setText(std::string text) {
  if (assignText(std::move(text))) setNeedsLayout();
}

void TextView::setFont(Font font) {
  if (font == font_) return;
  font_ = std::move(font);
  setNeedsLayout();
}

void TextView::setTextContainerInset(EdgeInsets inset) {
  if (inset == inset_) return;
  inset_ = inset;
  setNeedsLayout();
}

void TextView::setLineFragmentPadding(double padding) {
  if (padding == padding_) return;
  padding_ = padding;
  setNeedsLayout();
}

double TextView::contentHeightForText() const {
  // Example: a frame 200 wide with zero side insets and padding 5 wraps at 190.
  double width = frame().width() - inset_.left - inset_.right - 2 * padding_;
  double textHeight =
      text().empty() ? font_.lineHeight() : TextMeasurer::current().heightForWidth(text(), font_, width);
  return inset_.top + textHeight + inset_.bottom;
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // Content is exactly as wide as the bounds, so only vertical scrolling is possible.
  setContentSize(Size{bounds().width(), contentHeightForText()});
}

void TextView::boundsDidChange() {
  if (onBoundsChange_) onBoundsChange_(*this);
}

// Responding

bool TextView::canBecomeFirstResponder() const {
  if (!editable_) return false;
  auto d = delegate();
  // With no delegate, editing may begin. const_cast is needed because the delegate takes a
  // non-const view.
  return !d || d->textViewShouldBeginEditing(const_cast<TextView&>(*this));
}

bool TextView::canResignFirstResponder() {
  auto d = delegate();
  return !d || d->textViewShouldEndEditing(*this);
}

void TextView::didBecomeFirstResponder() {
  // The caret is moved to the end before the delegate is told, so any text the delegate sets there
  // governs where typing lands.
  placeCaretAtEnd();
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder() {
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

// Typing

bool TextView::startEditingIfNeeded() {
  if (isFirstResponder()) return true;
  // Hidden or non-interactive views are refused before becomeFirstResponder is tried.
  if (isHidden() || !isUserInteractionEnabled()) return false;
  return becomeFirstResponder();
}

bool TextView::shouldChangeText(TextRange range, const std::string& replacement) {
  auto d = delegate();
  return !d || d->textViewShouldChangeText(*this, range, replacement);
}

void TextView::textDidChange(const std::string&) {
  setNeedsLayout();
  if (auto d = delegate()) d->textViewDidChange(*this);
}

}  // namespace kit
