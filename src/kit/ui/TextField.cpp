/*
 * Carries out the text field's side views, the line it shows and its responder and editing hooks.
 * placeSideViews adds the left and right views as subviews, centres them at their edges and hides
 * them per their mode; it runs after each setter, on layout, on joining a superview and on both
 * focus changes, so whileEditing and unlessEditing follow isEditing. textRect takes the width the
 * shown side views and a border use, and displayedText cuts the text or placeholder to that width.
 * Focus changes and the return key ask the delegate first, then send control events.
 */
#include "kit/ui/TextField.h"

#include "kit/ui/InputWheel.h"
#include "kit/ui/TextMeasurer.h"

namespace kit {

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
  // Before a shared_ptr owns the field, weak_from_this is empty, so placing waits for the next
  // layout, superview move or setter.
  if (!weak_from_this().lock()) return;  // not yet owned: placed when it is used
  Rect b = bounds();
  if (leftView_) {
    if (leftView_->superview().get() != this) addSubview(leftView_);
    Rect f = leftView_->frame();
    // Each side view keeps its own size and is centred vertically: bounds height 44 and view
    // height 20 give y = minY + 12.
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
  // The old view is detached only while it is still this field's subview.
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
    // Worked example: width 200, shown left 30 and right 20, with a border, gives x = 37 and width
    // 200 − 30 − 20 − 14 = 136; a negative width is clamped to 0.
    double w = leftView_->frame().width();
    r.origin.x += w;
    r.size.width -= w;
  }
  if (isRightViewShown()) r.size.width -= rightView_->frame().width();
  if (borderStyle_ != TextBorderStyle::none) {
    r.origin.x += kBorderTextInset;
    r.size.width -= 2 * kBorderTextInset;
  }
  if (r.size.width < 0) r.size.width = 0;
  return r;
}

// What it shows

WritingDirection TextField::writingDirection() const {
  if (text().empty()) return paragraphDirection(placeholder_);
  // Secure text shows as bullets, so it always reads left to right.
  return isSecureTextEntry() ? WritingDirection::leftToRight : paragraphDirection(text());
}

std::string TextField::displayedText() const {
  const double width = textRect().width();
  if (text().empty()) return placeholder_.empty() ? "" : truncatedTail(placeholder_, font_, width);
  std::string shown = isSecureTextEntry() ? text::bullets(text()) : text();
  return isEditing() ? shown : truncatedTail(shown, font_, width);
}

// Responding

bool TextField::canBecomeFirstResponder() const {
  if (!isEnabled()) return false;
  auto d = delegate();
  // With no delegate, editing may begin whenever the field is enabled.
  return !d || d->textFieldShouldBeginEditing(const_cast<TextField&>(*this));
}

bool TextField::canResignFirstResponder() {
  auto d = delegate();
  return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didBecomeFirstResponder() {
  if (auto* wheel = dynamic_cast<InputWheel*>(inputView().get())) wheel->beginShowing();
  placeCaretAtEnd();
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
  // A hidden or non-interactive field refuses typing before asking to become first responder.
  if (isHidden() || !isUserInteractionEnabled()) return false;
  return becomeFirstResponder();
}

bool TextField::shouldChangeText(TextRange range, const std::string& replacement) {
  auto d = delegate();
  return !d || d->textFieldShouldChangeCharacters(*this, range, replacement);
}

void TextField::textDidChange(const std::string&) { sendActions(ControlEvent::editingChanged); }

bool TextField::typeReturnKey() {
  // The key counts as handled even when pressReturn is refused or the field is not editing.
  pressReturn();
  return true;
}

bool TextField::pressReturn() {
  if (!isFirstResponder()) return false;
  auto d = delegate();
  bool allowed = !d || d->textFieldShouldReturn(*this);
  if (allowed) sendActions(ControlEvent::editingDidEndOnExit);
  return allowed;
}

}  // namespace kit
