#pragma once

// The base of views that send actions: buttons, text fields, date pickers. A control keeps a
// list of targets per event. A target is an action closure under a key chosen by the caller
// (usually the action's name), optionally tied to an owner: adding the same owner and key for
// the same event again replaces the closure in place instead of adding a second one, so a
// reused cell that wires its button on every configure still sends one action per tap. An
// owner that has died is skipped and forgotten.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

enum class ControlEvent {
  touchDown,
  touchUpInside,
  valueChanged,
  editingDidBegin,
  editingChanged,
  editingDidEnd,
  editingDidEndOnExit,
};

enum class ControlState { normal, highlighted, selected, disabled };

enum class ContentHorizontalAlignment { center, left, right, fill };
enum class ContentVerticalAlignment { center, top, bottom, fill };

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;

  using View::View;
  const char* className() const override { return "Control"; }

  void addTarget(std::weak_ptr<const void> owner, std::string actionKey, Action action, ControlEvent event);
  void addTarget(std::weak_ptr<const void> owner, std::string actionKey, std::function<void()> action,
                 ControlEvent event);
  // A target with no owner: it lives as long as the control. The key still de-duplicates.
  void addAction(std::string actionKey, Action action, ControlEvent event);
  void addAction(std::string actionKey, std::function<void()> action, ControlEvent event);
  // Removes the owner's targets for `event` with `actionKey` (every key when empty).
  void removeTarget(const void* owner, const std::string& actionKey, ControlEvent event);
  void removeAllTargets() { targets_.clear(); }
  // Live targets for `event`.
  size_t targetCount(ControlEvent event) const;

  // Runs the targets of `event`, in the order they were added. Sent whatever the state, as the
  // platform does; tap() is what a person's finger does.
  void sendActions(ControlEvent event);
  // A tap: touch-up-inside, when the control is enabled, visible and interactive.
  bool tap();

  // Whether the control confirms what was typed: a form's Submit, Update, Add or Done. A tap on
  // it first ends the editing of the screen it lies on the normal way, as resignFirstResponder
  // does: the field or text view being edited is asked whether it may end, and its delegate
  // hears that editing ended, before the actions run, so they read each field as its end of
  // editing left it. The actions run even when the field keeps editing. Any other control leaves
  // the editing alone, as on the phone: the keyboard stays up under a tap on it. Off by default;
  // the screen sets it on the buttons it builds to confirm.
  bool confirmsEditing() const { return confirmsEditing_; }
  void setConfirmsEditing(bool confirms) { confirmsEditing_ = confirms; }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // The state that decides what is shown: disabled, then highlighted, then selected, then normal.
  ControlState state() const;

  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a);
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a);

 protected:
  // Called after enabled, selected or highlighted changed.
  virtual void stateDidChange() {}

 private:
  struct Target {
    bool hasOwner;
    std::weak_ptr<const void> owner;
    const void* ownerKey;
    std::string actionKey;
    ControlEvent event;
    Action action;
  };

  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool confirmsEditing_ = false;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::center;
};

}  // namespace kit
