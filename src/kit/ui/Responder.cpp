/*
 * Keeps the one first responder as a weak pointer in a function-local static, so a view that is
 * destroyed while editing stops being current. becomeFirstResponder and resignFirstResponder move
 * it: they ask canBecome or canResign, call didBecome or didResign, and post will-show or
 * will-hide with the keyboard frame. When editing passes straight from one view to another, only
 * will-show is posted.
 */
#include "kit/ui/Responder.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

namespace kit {
namespace {

std::weak_ptr<View>& firstResponder() {
  static std::weak_ptr<View> responder;
  return responder;
}

Rect keyboardFrameOf(const View& view) {
  if (const auto* inputs = view.keyboardInputs()) return inputs->keyboardFrame();
  // A view without keyboard inputs gets the system keyboard: 844 − 336 = 508, giving Rect{0, 508,
  // 390, 336}.
  return Rect{0, Screen::height - Responder::keyboardHeight, Screen::width, Responder::keyboardHeight};
}

void postKeyboard(const std::string& name, Rect frame) {
  NotificationCenter::defaultCenter().post(name, {}, UserInfo{{Responder::keyboardFrameEndKey, frame}});
}

}  // namespace

Rect KeyboardInputs::keyboardFrame() const {
  // A 216-point picker as input view with a 44-point toolbar gives a height of 260, so the frame
  // starts at y 584.
  double height = inputView_ ? inputView_->frame().height() : Responder::keyboardHeight;
  if (inputAccessoryView_) height += inputAccessoryView_->frame().height();
  return Rect{0, Screen::height - height, Screen::width, height};
}

std::shared_ptr<View> Responder::current() { return firstResponder().lock(); }

void Responder::set(const std::shared_ptr<View>& view) { firstResponder() = view; }

void Responder::reset() { firstResponder().reset(); }

void Responder::forceResign() {
  auto view = current();
  if (!view) return;
  // The frame is read before the reset, so will-hide carries the frame of the view that is
  // leaving.
  Rect frame = keyboardFrameOf(*view);
  // Cleared before didResignFirstResponder, so the callback already sees the view as no longer
  // first responder.
  firstResponder().reset();
  view->didResignFirstResponder();
  postKeyboard(keyboardWillHideNotification, frame);
}

bool View::isFirstResponder() const { return Responder::current().get() == this; }

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  auto self = weak_from_this().lock();
  if (!self) return false;  // only views held by shared_ptr take part
  if (isFirstResponder()) return true;
  if (auto previous = Responder::current()) {
    // The previous responder ends editing first; the keyboard stays up, so no will-hide.
    if (!previous->canResignFirstResponder()) return false;
    Responder::reset();
    previous->didResignFirstResponder();
  }
  Responder::set(self);
  didBecomeFirstResponder();
  // didBecomeFirstResponder may install an input view; the frame reflects it.
  if (isFirstResponder()) postKeyboard(Responder::keyboardWillShowNotification, keyboardFrameOf(*this));
  return true;
}

bool View::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  // Checked again after canResignFirstResponder, so a view that stopped being first responder
  // during that call posts no will-hide.
  if (isFirstResponder()) Responder::forceResign();
  return true;
}

}  // namespace kit
