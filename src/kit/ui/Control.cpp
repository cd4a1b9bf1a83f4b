/*
 * Keeps per-event target lists and runs them on tap or on request. Owned targets hold their owner
 * weakly and are pruned once it dies. A new registration with the same event, key and owner
 * replaces the stored closure. tap() gates on visibility and interaction, optionally ends the
 * screen's editing, then sends touchDown and touchUpInside.
 */
#include "kit/ui/Control.h"

#include <algorithm>

namespace kit {
namespace {

// Adapts a no-argument closure to the Action signature; an empty closure becomes a no-op.
Control::Action ignoringSender(std::function<void()> action) {
  return [action = std::move(action)](Control&) {
    if (action) action();
  };
}

}  // namespace

void Control::addTarget(std::weak_ptr<const void> owner, std::string actionKey, Action action, ControlEvent event) {
  // An owner that has already expired locks to null here, so its target is stored as ownerless and
  // never pruned.
  const void* ownerKey = owner.lock().get();
  bool hasOwner = ownerKey != nullptr;
  for (auto& t : targets_) {
    if (t.event == event && t.actionKey == actionKey && t.hasOwner == hasOwner && t.ownerKey == ownerKey &&
        (!hasOwner || !t.owner.expired())) {
      t.action = std::move(action);
      return;
    }
  }
  targets_.push_back(Target{hasOwner, std::move(owner), ownerKey, std::move(actionKey), event, std::move(action)});
}

void Control::addTarget(std::weak_ptr<const void> owner, std::string actionKey, std::function<void()> action,
                        ControlEvent event) {
  addTarget(std::move(owner), std::move(actionKey), ignoringSender(std::move(action)), event);
}

void Control::addAction(std::string actionKey, Action action, ControlEvent event) {
  addTarget(std::weak_ptr<const void>{}, std::move(actionKey), std::move(action), event);
}

void Control::addAction(std::string actionKey, std::function<void()> action, ControlEvent event) {
  addAction(std::move(actionKey), ignoringSender(std::move(action)), event);
}

void Control::removeTarget(const void* owner, const std::string& actionKey, ControlEvent event) {
  std::erase_if(targets_, [&](const Target& t) {
    // Passing a null owner matches the ownerless targets added by addAction.
    return t.ownerKey == owner && t.event == event && (actionKey.empty() || t.actionKey == actionKey);
  });
}

size_t Control::targetCount(ControlEvent event) const {
  return size_t(std::count_if(targets_.begin(), targets_.end(), [&](const Target& t) {
    return t.event == event && (!t.hasOwner || !t.owner.expired());
  }));
}

void Control::sendActions(ControlEvent event) {
  // Dead owners are pruned before collecting, so their actions never run.
  std::erase_if(targets_, [](const Target& t) { return t.hasOwner && t.owner.expired(); });
  // An action may add or remove targets, or remove the control: run from a copy, keep self.
  auto keep = weak_from_this().lock();
  std::vector<Action> actions;
  for (const auto& t : targets_) {
    if (t.event == event) actions.push_back(t.action);
  }
  for (auto& action : actions) {
    if (action) action(*this);
  }
}

bool Control::tap() {
  // An alpha below 0.01 counts as invisible, so the tap is refused and reports false.
  if (!enabled_ || isHidden() || !isUserInteractionEnabled() || alpha() < 0.01) return false;
  // A delegate that hears editing end may take the control off the screen: it lives until done.
  auto keep = weak_from_this().lock();
  sendActions(ControlEvent::touchDown);
  if (confirmsEditing_) {
    // The screen's view: the first one up that a view controller owns, else the outermost.
    std::shared_ptr<View> screen;
    // Climbs to the first ancestor owned by a view controller; with none, the topmost ancestor is
    // used. A control with no superview ends nothing.
    for (auto up = superview(); up; up = up->superview()) {
      screen = up;
      if (up->owningViewController()) break;
    }
    if (screen) screen->endEditing(false);
  }
  sendActions(ControlEvent::touchUpInside);
  return true;
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  stateDidChange();
}

ControlState Control::state() const {
  // Disabled outranks highlighted, which outranks selected.
  if (!enabled_) return ControlState::disabled;
  if (highlighted_) return ControlState::highlighted;
  if (selected_) return ControlState::selected;
  return ControlState::normal;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
  if (a == hAlign_) return;
  hAlign_ = a;
  setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
  if (a == vAlign_) return;
  vAlign_ = a;
  setNeedsLayout();
}

}  // namespace kit
