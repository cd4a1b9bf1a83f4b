/*
 * Builds a date-wheel keyboard for a text field. The picker becomes the field's input view and a
 * Cancel, space and Done toolbar its accessory, with each toolbar item taking the action that
 * matches its kind.
 */
#include "ui/DatePickerInput.h"

#include "kit/ui/Screen.h"
#include "kit/ui/Toolbar.h"

std::shared_ptr<kit::BarButtonItem> systemBarButtonItem(kit::BarButtonSystemItem kind,
                                                        kit::BarButtonItem::Action cancelAction,
                                                        kit::BarButtonItem::Action doneAction) {
  // Both actions are passed on every call, and the kind picks which one the item keeps, if any.
  switch (kind) {
    case kit::BarButtonSystemItem::flexibleSpace: return kit::BarButtonItem::system(kind);
    case kit::BarButtonSystemItem::done: return kit::BarButtonItem::system(kind, std::move(doneAction));
    case kit::BarButtonSystemItem::cancel: return kit::BarButtonItem::system(kind, std::move(cancelAction));
    default: return kit::BarButtonItem::system(kind);
  }
}

void setDatePickerInputView(kit::TextField& field, kit::BarButtonItem::Action doneAction,
                            kit::BarButtonItem::Action cancelAction, kit::DatePickerMode mode) {
  auto picker = kit::View::make<kit::DatePicker>(kit::Rect{0, 0, kit::Screen::width, kDatePickerInputHeight});
  picker->setDatePickerMode(mode);
  picker->setPreferredDatePickerStyle(kit::DatePickerStyle::wheels);
  // The field holds the picker as its input view, which is how datePickerOf finds it again.
  field.setInputView(picker);

  auto toolbar = kit::View::make<kit::Toolbar>(kit::Rect{0, 0, kit::Screen::width, kDatePickerToolbarHeight});
  // Items run left to right: Cancel, then a flexible space that pushes Done to the right edge.
  toolbar->setItems({systemBarButtonItem(kit::BarButtonSystemItem::cancel, cancelAction, doneAction),
                     systemBarButtonItem(kit::BarButtonSystemItem::flexibleSpace, cancelAction, doneAction),
                     systemBarButtonItem(kit::BarButtonSystemItem::done, cancelAction, doneAction)},
                    true);
  field.setInputAccessoryView(toolbar);
}

std::shared_ptr<kit::DatePicker> datePickerOf(const kit::TextField& field) {
  // A cast of the input view: empty when the field has no input view or has one of another kind.
  return std::dynamic_pointer_cast<kit::DatePicker>(field.inputView());
}
