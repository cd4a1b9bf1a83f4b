#include "kit/ui/DatePicker.h"

#include <algorithm>

namespace kit {

DatePicker::DatePicker() : Control(Rect{0, 0, 320, 216}), date_(Date::now()) {}

DatePicker::DatePicker(Rect frame) : Control(frame), date_(Date::now()) {}

Date DatePicker::clamped(Date date) const {
  if (minimum_ && date < *minimum_) date = *minimum_;
  // With a maximum below the minimum the maximum wins, as the later wheel stop does.
  if (maximum_ && date > *maximum_) date = *maximum_;
  return date;
}

void DatePicker::setDate(Date date, bool /*animated*/) { date_ = clamped(date); }

void DatePicker::setMinimumDate(std::optional<Date> date) {
  minimum_ = date;
  date_ = clamped(date_);
}

void DatePicker::setMaximumDate(std::optional<Date> date) {
  maximum_ = date;
  date_ = clamped(date_);
}

void DatePicker::userSelect(Date date) {
  Date next = clamped(date);
  if (next == date_) return;
  date_ = next;
  sendActions(ControlEvent::valueChanged);
}

}  // namespace kit
