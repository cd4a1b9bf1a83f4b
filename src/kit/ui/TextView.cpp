#include "kit/ui/TextView.h"

#include "kit/ui/TextMeasurer.h"

namespace kit {

void TextView::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  setNeedsLayout();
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
  double width = frame().width() - inset_.left - inset_.right - 2 * padding_;
  double textHeight = text_.empty() ? font_.lineHeight() : TextMeasurer::current().heightForWidth(text_, font_, width);
  return inset_.top + textHeight + inset_.bottom;
}

void TextView::boundsDidChange() {
  if (onBoundsChange_) onBoundsChange_(*this);
}

// Responding

bool TextView::canBecomeFirstResponder() const {
  if (!editable_) return false;
  auto d = delegate();
  return !d || d->textViewShouldBeginEditing(const_cast<TextView&>(*this));
}

bool TextView::canResignFirstResponder() {
  auto d = delegate();
  return !d || d->textViewShouldEndEditing(*this);
}

void TextView::didBecomeFirstResponder() {
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder() {
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

// Typing

bool TextView::startEditingIfNeeded() {
  if (isFirstResponder()) return true;
  if (isHidden() || !isUserInteractionEnabled()) return false;
  return becomeFirstResponder();
}

bool TextView::replaceText(TextRange range, const std::string& replacement) {
  if (!startEditingIfNeeded()) return false;
  if (auto d = delegate(); d && !d->textViewShouldChangeText(*this, range, replacement)) return false;
  if (!text::contains(text_, range)) return false;
  setText(text::replacing(text_, range, replacement));
  if (auto d = delegate()) d->textViewDidChange(*this);
  return true;
}

size_t TextView::typeText(const std::string& typed) {
  // Editing begins before the insertion point is read: a delegate may replace the text when
  // editing begins (a placeholder cleared), and the first character must land after that.
  if (!startEditingIfNeeded()) return 0;
  size_t applied = 0;
  for (const auto& character : text::graphemes(typed)) {
    if (replaceText(TextRange{text_.size(), 0}, character)) applied += character.size();
  }
  return applied;
}

bool TextView::paste(const std::string& pasted) {
  if (!startEditingIfNeeded()) return false;
  return replaceText(TextRange{text_.size(), 0}, pasted);
}

bool TextView::deleteBackward() {
  if (!startEditingIfNeeded()) return false;
  return replaceText(text::lastGraphemeRange(text_).value_or(TextRange{0, 0}), "");
}

}  // namespace kit
