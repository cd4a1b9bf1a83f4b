#pragma once

// A date wheel. The picker starts at the clock's "now". The date always lies between the minimum and the maximum
// when they are set: setting either moves the date inside. setDate in code sends nothing;
// userSelect (the shell's wheels, tests) sends valueChanged.

#include <optional>

#include "kit/foundation/Date.h"
#include "kit/ui/Control.h"
#include "kit/ui/InputWheel.h"

namespace kit {

enum class DatePickerMode { time, date, dateAndTime, countDownTimer };
enum class DatePickerStyle { automatic, wheels, compact, inlineStyle };

class DatePicker : public Control, public InputWheel {
 public:
  DatePicker();
  explicit DatePicker(Rect frame);
  const char* className() const override { return "DatePicker"; }

  Date date() const { return date_; }
  void setDate(Date date, bool animated = false);
  std::optional<Date> minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<Date> date);
  std::optional<Date> maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<Date> date);

  DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(DatePickerMode mode) { mode_ = mode; }
  // The style asked for; the shell draws wheels for "wheels" and "automatic".
  DatePickerStyle preferredDatePickerStyle() const { return style_; }
  void setPreferredDatePickerStyle(DatePickerStyle style) { style_ = style; }

  // The user turns the wheels to `date` (kept within the limits); valueChanged is sent when
  // the date changed.
  void userSelect(Date date);

  void beginShowing() override { shown_ = date_; }
  bool turnedAway() const override { return shown_ && date_ != *shown_; }

 private:
  Date clamped(Date date) const;

  Date date_;
  std::optional<Date> minimum_;
  std::optional<Date> maximum_;
  std::optional<Date> shown_;  // as its field began editing
  DatePickerMode mode_ = DatePickerMode::dateAndTime;
  DatePickerStyle style_ = DatePickerStyle::automatic;
};

}  // namespace kit
