#pragma once

// A date or time wheel as a text field's keyboard, with a Cancel / Done toolbar above it. The
// field's Done action reads the chosen date back with datePickerOf(field).
//
//   setDatePickerInputView(*txtFieldDrawDate, *this, &ChangeOrderPopUpVC::dateDonePicker,
//                          &ChangeOrderPopUpVC::dateCancelPicker, kit::DatePickerMode::date);

#include <functional>
#include <memory>

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/TextField.h"
#include "ui/Wiring.h"

// Height of the wheel and of the toolbar above it.
inline constexpr double kDatePickerInputHeight = 216;
inline constexpr double kDatePickerToolbarHeight = 44;

// A system item of `kind`: Done runs `doneAction`, Cancel runs `cancelAction`, a flexible space
// runs nothing, and any other kind gets no action.
std::shared_ptr<kit::BarButtonItem> systemBarButtonItem(kit::BarButtonSystemItem kind,
                                                        kit::BarButtonItem::Action cancelAction,
                                                        kit::BarButtonItem::Action doneAction);

// Makes a wheel-style date picker of `mode` (screen-wide, 216 high, starting now) the field's
// input view, and a screen-wide toolbar of Cancel, a flexible space and Done its input
// accessory view.
void setDatePickerInputView(kit::TextField& field, kit::BarButtonItem::Action doneAction,
                            kit::BarButtonItem::Action cancelAction, kit::DatePickerMode mode);

// The same with the actions of a target, held weakly.
template <typename T>
void setDatePickerInputView(kit::TextField& field, T& target, void (T::*doneAction)(), void (T::*cancelAction)(),
                            kit::DatePickerMode mode) {
  setDatePickerInputView(field, targetAction(target, doneAction), targetAction(target, cancelAction), mode);
}

// The date picker that is the field's input view, if it is one.
std::shared_ptr<kit::DatePicker> datePickerOf(const kit::TextField& field);
