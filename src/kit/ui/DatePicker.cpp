#include "kit/ui/DatePicker.h"

#include <algorithm>

#include "kit/foundation/Clock.h"

namespace kit {

DatePicker::DatePicker() : Control(Rect{0, 0, 320, 216}), date_(Clock::current().now()) {}

DatePicker::DatePicker(Rect frame) : Control(frame), date_(Clock::current().now()) {}

double DatePicker::clamped(double date) const {
  if (minimum_ && date < *minimum_) date = *minimum_;
  // With a maximum below the minimum the maximum wins, as the later wheel stop does.
  if (maximum_ && date > *maximum_) date = *maximum_;
  return date;
}

void DatePicker::setDate(double date, bool /*animated*/) { date_ = clamped(date); }

void DatePicker::setMinimumDate(std::optional<double> date) {
  minimum_ = date;
  date_ = clamped(date_);
}

void DatePicker::setMaximumDate(std::optional<double> date) {
  maximum_ = date;
  date_ = clamped(date_);
}

void DatePicker::userSelect(double date) {
  double next = clamped(date);
  if (next == date_) return;
  date_ = next;
  sendActions(ControlEvent::valueChanged);
}

}  // namespace kit
