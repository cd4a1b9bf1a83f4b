#pragma once

// One way each to tie a screen (or a view) to what it builds: a control's action, a gesture's
// action, a closure that must not keep the screen alive, and the screen as a delegate.
//
//   wire(*btnLogin, *this, &LoginVC::btnLoginAction);                  // a tap runs the method
//   wire(*refreshControl, *this, &HomeVC::refresh, kit::ControlEvent::valueChanged);
//   wire(*tap, *this, &SideMenuViewController::blackScreenTapActionWithSender);  // a gesture
//   makeReasonPickerToolbar(targetAction(*this, &PopUpVC::PickerCancelPicker),   // closures to
//                           targetAction(*this, &PopUpVC::PickerDonePicker));    // hand on
//   kit::MainQueue::main().async([weak = weakSelf(*this)] {            // a weak self
//     if (auto self = weak.lock()) self->registerObservers();
//   });
//   table->setDelegate(sharedAs<kit::TableViewDelegate>());           // me as the delegate
//
// Every closure made here holds its target weakly, because the view that stores it lives
// inside the target; once the target has gone it does nothing. A request completion or a
// delayed step that must keep the screen alive captures sharedAs<Screen>() instead.

#include <concepts>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "kit/ui/Control.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

// `target` as a weak pointer of its own class. T derives from a class that is
// std::enable_shared_from_this (kit::ViewController, kit::View); empty when nothing owns it.
template <typename T>
std::weak_ptr<T> weakSelf(T& target) {
  return std::dynamic_pointer_cast<T>(target.weak_from_this().lock());
}

// `action` of `target`, run only while the target lives.
template <typename T>
std::function<void()> targetAction(T& target, void (T::*action)()) {
  return [weak = weakSelf(target), action] {
    if (auto self = weak.lock()) ((*self).*action)();
  };
}

// The same for actions that take one argument (the gesture recogniser, the sender).
template <typename T, typename Arg>
std::function<void(Arg)> targetAction(T& target, void (T::*action)(Arg)) {
  return [weak = weakSelf(target), action](Arg arg) {
    if (auto self = weak.lock()) ((*self).*action)(std::forward<Arg>(arg));
  };
}

namespace wiring_detail {

// A control keeps one target per owner, key and event; the key names the method, so wiring the
// same method again (a reused cell configured anew) replaces the target instead of adding one.
template <typename Method>
std::string methodKey(Method method) {
  unsigned char bytes[sizeof(Method)];
  std::memcpy(bytes, &method, sizeof(Method));
  std::string key;
  key.reserve(2 * sizeof(Method));
  for (unsigned char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(byte));
    key += hex;
  }
  return key;
}

}  // namespace wiring_detail

// Runs `action` of `owner` when `control` sends `event`, for as long as the owner lives. The
// method may be the owner's own or one it inherits, and may take the sender. Whether a tap ends
// the editing first is the control's own property (kit::Control::confirmsEditing), set where
// the screen builds a button that confirms what was typed.
template <typename Owner, typename Base, typename... Args>
requires std::derived_from<Owner, Base>
void wire(kit::Control& control, Owner& owner, void (Base::*action)(Args...),
          kit::ControlEvent event = kit::ControlEvent::touchUpInside) {
  Base& target = owner;
  control.addTarget(owner.weak_from_this(), wiring_detail::methodKey(action), targetAction(target, action), event);
}

// Runs `action` of `owner` when `gesture` is recognised, for as long as the owner lives.
template <typename Owner, typename Base, typename... Args>
requires std::derived_from<Owner, Base>
void wire(kit::GestureRecognizer& gesture, Owner& owner, void (Base::*action)(Args...)) {
  Base& target = owner;
  gesture.addTarget(targetAction(target, action));
}
