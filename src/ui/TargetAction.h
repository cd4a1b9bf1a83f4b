#pragma once

// Closures for the actions of views that a screen (or a cell) builds. They hold the target
// weakly, because the view that stores the action lives inside the target; a tap after the
// target has gone does nothing.
//
//   button->addTarget(weak_from_this(), "btnbackAction",
//                     targetAction(*this, &commonViewControllerWithBAck::btnbackAction),
//                     kit::ControlEvent::touchUpInside);

#include <functional>
#include <memory>
#include <utility>

// `action` of `target`, run only while the target lives. T derives from a class that is
// std::enable_shared_from_this (kit::ViewController, kit::View).
template <typename T>
std::function<void()> targetAction(T& target, void (T::*action)()) {
  auto weak = target.weak_from_this();
  return [weak, action] {
    auto strong = weak.lock();
    if (auto* self = dynamic_cast<T*>(strong.get())) (self->*action)();
  };
}

// The same for actions that take one argument (the gesture recogniser, the sender).
template <typename T, typename Arg>
std::function<void(Arg)> targetAction(T& target, void (T::*action)(Arg)) {
  auto weak = target.weak_from_this();
  return [weak, action](Arg arg) {
    auto strong = weak.lock();
    if (auto* self = dynamic_cast<T*>(strong.get())) (self->*action)(std::forward<Arg>(arg));
  };
}
