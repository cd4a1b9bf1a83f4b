#pragma once

// A date wheel. Dates are seconds since the Unix epoch, the unit of kit::Clock; the picker
// starts at the clock's "now". The date always lies between the minimum and the maximum
// when they are set: setting either moves the date inside. setDate in code sends nothing;
// userSelect (the shell's wheels, tests) sends valueChanged.

#include <optional>

#include "kit/ui/Control.h"

namespace kit {

enum class DatePickerMode { time, date, dateAndTime, countDownTimer };
enum class DatePickerStyle { automatic, wheels, compact, inlineStyle };

class DatePicker : public Control {
 public:
  DatePicker();
  explicit DatePicker(Rect frame);
  const char* className() const override { return "DatePicker"; }

  double date() const { return date_; }
  void setDate(double date, bool animated = false);
  std::optional<double> minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<double> date);
  std::optional<double> maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<double> date);

  DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(DatePickerMode mode) { mode_ = mode; }
  // The style asked for; the shell draws wheels for "wheels" and "automatic".
  DatePickerStyle preferredDatePickerStyle() const { return style_; }
  void setPreferredDatePickerStyle(DatePickerStyle style) { style_ = style; }

  // The user turns the wheels to `date` (kept within the limits); valueChanged is sent when
  // the date changed.
  void userSelect(double date);

 private:
  double clamped(double date) const;

  double date_;
  std::optional<double> minimum_;
  std::optional<double> maximum_;
  DatePickerMode mode_ = DatePickerMode::dateAndTime;
  DatePickerStyle style_ = DatePickerStyle::automatic;
};

}  // namespace kit
