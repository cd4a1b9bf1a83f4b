#include "kit/ui/TextField.h"

#include <algorithm>

namespace kit {

void TextField::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  selection_ = TextRange{text_.size(), 0};
}

void TextField::setSelectedRange(TextRange range) {
  size_t start = std::min(range.location, text_.size());
  selection_ = TextRange{start, std::min(range.length, text_.size() - start)};
}

// Side views

bool TextField::shows(const std::shared_ptr<View>& v, TextFieldViewMode mode) const {
  if (!v) return false;
  switch (mode) {
    case TextFieldViewMode::never: return false;
    case TextFieldViewMode::always: return true;
    case TextFieldViewMode::whileEditing: return isEditing();
    case TextFieldViewMode::unlessEditing: return !isEditing();
  }
  return false;
}

void TextField::placeSideViews() {
  if (!weak_from_this().lock()) return;  // not yet owned: placed when it is used
  Rect b = bounds();
  if (leftView_) {
    if (leftView_->superview().get() != this) addSubview(leftView_);
    Rect f = leftView_->frame();
    leftView_->setFrame(Rect{b.minX(), b.minY() + (b.height() - f.height()) / 2, f.width(), f.height()});
    leftView_->setHidden(!isLeftViewShown());
  }
  if (rightView_) {
    if (rightView_->superview().get() != this) addSubview(rightView_);
    Rect f = rightView_->frame();
    rightView_->setFrame(Rect{b.maxX() - f.width(), b.minY() + (b.height() - f.height()) / 2, f.width(), f.height()});
    rightView_->setHidden(!isRightViewShown());
  }
}

void TextField::setLeftView(std::shared_ptr<View> view) {
  if (view == leftView_) return;
  if (leftView_ && leftView_->superview().get() == this) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  placeSideViews();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
  leftViewMode_ = mode;
  placeSideViews();
}

void TextField::setRightView(std::shared_ptr<View> view) {
  if (view == rightView_) return;
  if (rightView_ && rightView_->superview().get() == this) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  placeSideViews();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
  rightViewMode_ = mode;
  placeSideViews();
}

Rect TextField::textRect() const {
  Rect r = bounds();
  if (isLeftViewShown()) {
    double w = leftView_->frame().width();
    r.origin.x += w;
    r.size.width -= w;
  }
  if (isRightViewShown()) r.size.width -= rightView_->frame().width();
  if (r.size.width < 0) r.size.width = 0;
  return r;
}

// Responding

bool TextField::canBecomeFirstResponder() const {
  if (!isEnabled()) return false;
  auto d = delegate();
  return !d || d->textFieldShouldBeginEditing(const_cast<TextField&>(*this));
}

bool TextField::canResignFirstResponder() {
  auto d = delegate();
  return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didBecomeFirstResponder() {
  selection_ = TextRange{text_.size(), 0};
  placeSideViews();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActions(ControlEvent::editingDidBegin);
}

void TextField::didResignFirstResponder() {
  placeSideViews();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActions(ControlEvent::editingDidEnd);
}

// Typing

bool TextField::startEditingIfNeeded() {
  if (isFirstResponder()) return true;
  if (isHidden() || !isUserInteractionEnabled()) return false;
  return becomeFirstResponder();
}

bool TextField::replaceText(TextRange range, const std::string& replacement) {
  if (!startEditingIfNeeded()) return false;
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return false;
  // The delegate may have ended editing or changed the text; apply only what still fits.
  if (!text::contains(text_, range)) return false;
  text_ = text::replacing(text_, range, replacement);
  selection_ = TextRange{range.location + replacement.size(), 0};
  sendActions(ControlEvent::editingChanged);
  return true;
}

size_t TextField::typeText(const std::string& typed) {
  // Editing begins before the insertion point is read: a delegate may replace the text when
  // editing begins (a placeholder cleared), and the first character must land after that.
  if (!startEditingIfNeeded()) return 0;
  size_t applied = 0;
  for (const auto& character : text::graphemes(typed)) {
    if (character == "\n") {
      pressReturn();
      continue;
    }
    if (replaceText(selection_, character)) applied += character.size();
  }
  return applied;
}

bool TextField::paste(const std::string& pasted) {
  if (!startEditingIfNeeded()) return false;
  return replaceText(selection_, pasted);
}

bool TextField::deleteBackward() {
  if (!startEditingIfNeeded()) return false;
  if (selection_.length > 0) return replaceText(selection_, "");
  // The platform offers an empty change at the start of the field; delegates see it too.
  return replaceText(text::graphemeBefore(text_, selection_.location).value_or(selection_), "");
}

bool TextField::deleteForward() {
  if (!startEditingIfNeeded()) return false;
  if (selection_.length > 0) return replaceText(selection_, "");
  return replaceText(text::graphemeAfter(text_, selection_.location).value_or(selection_), "");
}

bool TextField::pressReturn() {
  if (!isFirstResponder()) return false;
  auto d = delegate();
  bool allowed = !d || d->textFieldShouldReturn(*this);
  if (allowed) sendActions(ControlEvent::editingDidEndOnExit);
  return allowed;
}

}  // namespace kit
