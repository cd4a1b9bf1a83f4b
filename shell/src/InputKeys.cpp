// The keyboard types into the first responder through its own editing calls, so the delegates
// hear every character as they would from the phone's keyboard.

#include <QGuiApplication>
#include <QClipboard>

#include "InputRouter.h"
#include "kit/ui/Responder.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace shell {

bool InputRouter::key(int qtKey, bool control, const QString& text) {
  auto responder = kit::Responder::current();
  if (!responder) return false;
  auto* field = dynamic_cast<kit::TextField*>(responder.get());
  auto* view = dynamic_cast<kit::TextView*>(responder.get());
  auto* search = dynamic_cast<kit::SearchBar*>(responder.get());
  const kit::KeyboardInputs* inputs = responder->keyboardInputs();

  if (qtKey == Qt::Key_Escape) {
    responder->resignFirstResponder();
    return true;
  }
  // With a picker in place of the keyboard there is nothing to type on.
  if (inputs && inputs->inputView()) return false;

  if (qtKey == Qt::Key_Backspace) {
    if (field) field->deleteBackward();
    if (view) view->deleteBackward();
    if (search) search->deleteBackward();
    return true;
  }
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
    if (field) field->pressReturn();
    if (view) view->typeText("\n");
    if (search) search->clickSearchButton();
    return true;
  }
  if (control && qtKey == Qt::Key_V) {
    std::string pasted = QGuiApplication::clipboard()->text().toStdString();
    if (pasted.empty()) return true;
    if (field) field->paste(pasted);
    if (view) view->paste(pasted);
    if (search) search->typeText(pasted);
    return true;
  }
  if (control || text.isEmpty()) return false;
  // Printable text only: control characters (Tab, Delete) type nothing.
  for (QChar c : text) {
    if (c.category() == QChar::Other_Control) return false;
  }
  std::string typed = text.toStdString();
  if (field) field->typeText(typed);
  if (view) view->typeText(typed);
  if (search) search->typeText(typed);
  return true;
}

}  // namespace shell
