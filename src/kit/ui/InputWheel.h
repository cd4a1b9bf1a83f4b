#pragma once

// A wheel shown in place of the keyboard (a picker, a date picker). It remembers what it showed
// when its text field began editing, so a form can tell whether the person has turned it away
// from there and not yet chosen (Done) or let go (Cancel): the form is being changed.

namespace kit {

class InputWheel {
 public:
  virtual ~InputWheel() = default;
  // Its text field began editing: what it shows now is where the person starts from.
  virtual void beginShowing() = 0;
  // The wheel now shows another value than it showed when its field began editing.
  virtual bool turnedAway() const = 0;
};

}  // namespace kit
