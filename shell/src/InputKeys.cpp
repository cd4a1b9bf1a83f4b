// The keyboard types into the first responder through its own editing calls, so the delegates
// hear every change as they would from the phone's keyboard. The text inputs (text fields, text
// views, search bars) also take the desktop's editing keys: arrows, Home and End move the caret
// (with Shift, the selection's end; in a text view Up and Down go by lines as drawn, Home and End
// to the line's ends), Delete deletes forward, Ctrl+A selects all, Ctrl+C/X/V use the desktop's
// clipboard. Tab and Shift+Tab move to the next and previous field.

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <optional>

#include "InputRouter.h"
#include "TextLayout.h"
#include "kit/ui/Responder.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace shell {
namespace {

bool isTextInput(const kit::View& v) {
  if (auto* tv = dynamic_cast<const kit::TextView*>(&v)) return tv->isEditable();
  return dynamic_cast<const kit::TextField*>(&v) || dynamic_cast<const kit::SearchBar*>(&v);
}

// The text inputs a person can see, in reading order (top to bottom, then left to right).
void collectInputs(const std::shared_ptr<kit::View>& view, std::vector<std::shared_ptr<kit::View>>& out) {
  if (view->isHidden() || view->alpha() <= 0.01 || !view->isUserInteractionEnabled()) return;
  if (isTextInput(*view)) {
    out.push_back(view);
    return;
  }
  for (const auto& sub : view->subviews()) collectInputs(sub, out);
}

// The next (or previous) input after `from` that agrees to edit; wraps round.
void moveFocus(kit::Window& window, const std::shared_ptr<kit::View>& from, bool backwards) {
  std::vector<std::shared_ptr<kit::View>> inputs;
  collectInputs(window.shared_from_this(), inputs);
  std::stable_sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) {
    kit::Rect ra = a->convertRect(a->bounds(), nullptr), rb = b->convertRect(b->bounds(), nullptr);
    if (std::abs(ra.minY() - rb.minY()) > 1) return ra.minY() < rb.minY();
    return ra.minX() < rb.minX();
  });
  if (inputs.empty()) return;
  const long n = long(inputs.size());
  long at = long(std::find(inputs.begin(), inputs.end(), from) - inputs.begin());
  if (at == n) at = backwards ? 0 : -1;
  for (long step = 1; step <= n; ++step) {
    const auto& next = inputs[size_t(((at + (backwards ? -step : step)) % n + n) % n)];
    if (next == from) return;
    if (next->becomeFirstResponder()) return;
  }
}

// Where Home, End, Up and Down take the caret's moving end `from`: in a text view the start or
// end of its line as drawn, or the nearest place on the line above or below (at `goalX`, kept
// while Up and Down repeat); in a one-line input the start or end of the text.
size_t caretStop(const kit::View& view, const std::string& text, size_t from, int qtKey, std::optional<double>& goalX) {
  const bool up = qtKey == Qt::Key_Up, down = qtKey == Qt::Key_Down;
  auto* textView = dynamic_cast<const kit::TextView*>(&view);
  if (!textView) return up || qtKey == Qt::Key_Home ? 0 : text.size();
  const draw::ViewText laid = draw::viewText(*textView);
  const size_t line = draw::viewLineOf(laid, from);
  if (qtKey == Qt::Key_Home) return laid.lines[line].start;
  if (qtKey == Qt::Key_End) return laid.lines[line].caretEnd;
  if (up && line == 0) return 0;
  if (down && line + 1 == laid.lines.size()) return text.size();
  if (!goalX) goalX = draw::viewOffsetX(laid, text, from);
  return draw::viewOffsetAt(laid, text, up ? line - 1 : line + 1, *goalX);
}

// Caret and selection keys on a text input; true when the key was one of them.
bool editKeys(kit::View& view, kit::TextEditing& input, CaretKeys& caret, int qtKey, bool shift, bool control) {
  const std::string& text = input.text();
  kit::TextRange selection = input.selectedRange();
  size_t& anchor = caret.anchor;
  if (selection.length == 0 || (anchor != selection.location && anchor != selection.end())) {
    anchor = selection.location;
  }
  const size_t active = anchor == selection.location ? selection.end() : selection.location;
  if (qtKey != Qt::Key_Up && qtKey != Qt::Key_Down) caret.goalX.reset();
  std::optional<size_t> to;
  switch (qtKey) {
    case Qt::Key_Left:
      if (selection.length > 0 && !shift) {
        to = selection.location;
      } else {
        auto before = kit::text::graphemeBefore(text, active);
        to = before ? before->location : active;
      }
      break;
    case Qt::Key_Right:
      if (selection.length > 0 && !shift) {
        to = selection.end();
      } else {
        auto after = kit::text::graphemeAfter(text, active);
        to = after ? after->end() : active;
      }
      break;
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_End:
    case Qt::Key_Down: to = caretStop(view, text, active, qtKey, caret.goalX); break;
    case Qt::Key_Delete: input.deleteForward(); return true;
    default: break;
  }
  if (control && qtKey == Qt::Key_A) {
    anchor = 0;
    input.setSelectedRange({0, text.size()});
    return true;
  }
  if (control && (qtKey == Qt::Key_C || qtKey == Qt::Key_X)) {
    // What a secure field holds never reaches the clipboard.
    const auto* traits = view.keyboardInputs();
    if (selection.length == 0 || (traits && traits->isSecureTextEntry())) return true;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text.substr(selection.location, selection.length)));
    if (qtKey == Qt::Key_X) input.replaceText(selection, "");
    return true;
  }
  if (!to) return false;
  if (!shift) anchor = *to;
  input.setSelectedRange({std::min(anchor, *to), std::max(anchor, *to) - std::min(anchor, *to)});
  return true;
}

// A key on the text input being edited; true when it was used.
bool typeInto(kit::View& view, kit::TextEditing& input, CaretKeys& caret, int qtKey, bool shift, bool control,
              const QString& text) {
  if (editKeys(view, input, caret, qtKey, shift, control)) return true;
  if (qtKey == Qt::Key_Backspace) {
    input.deleteBackward();
    return true;
  }
  // A text field takes it as its return key, a search bar as its Search key, a text view as text.
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
    input.typeText("\n");
    return true;
  }
  if (control && qtKey == Qt::Key_V) {
    std::string pasted = QGuiApplication::clipboard()->text().toStdString();
    if (!pasted.empty()) input.paste(pasted);
    return true;
  }
  if (control || text.isEmpty()) return false;
  // Printable text only: control characters (Delete and the like) type nothing.
  for (QChar c : text) {
    if (c.category() == QChar::Other_Control) return false;
  }
  input.typeText(text.toStdString());
  return true;
}

// Scrolls a text view so that the caret's line shows, as typing and the caret keys move it.
void revealCaret(kit::TextView& view, const CaretKeys& caret) {
  const draw::ViewText laid = draw::viewText(view);
  const kit::TextRange selection = view.selectedRange();
  const size_t active = caret.anchor == selection.location ? selection.end() : selection.location;
  const double top = laid.top + double(draw::viewLineOf(laid, active)) * laid.lineHeight();
  const kit::EdgeInsets inset = view.textContainerInset();
  kit::Point offset = view.contentOffset();
  if (top + laid.lineHeight() + inset.bottom > offset.y + view.bounds().height()) {
    offset.y = top + laid.lineHeight() + inset.bottom - view.bounds().height();
  } else if (top - inset.top < offset.y) {
    offset.y = std::max(0.0, top - inset.top);
  }
  // Nor scrolled past the text's end, once lines are deleted or the view has grown.
  const double textBottom = laid.top + double(laid.lines.size()) * laid.lineHeight() + inset.bottom;
  offset.y = std::min(offset.y, std::max(0.0, textBottom - view.bounds().height()));
  if (offset != view.contentOffset()) view.setContentOffset(offset);
}

}  // namespace

bool InputRouter::key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  auto responder = kit::Responder::current();
  if (!responder) return false;
  const bool control = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  auto* input = dynamic_cast<kit::TextEditing*>(responder.get());
  const kit::KeyboardInputs* inputs = responder->keyboardInputs();

  if (qtKey == Qt::Key_Escape) {
    responder->resignFirstResponder();
    return true;
  }
  if (qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab) {
    if (window_) moveFocus(*window_, responder, qtKey == Qt::Key_Backtab || shift);
    return true;
  }
  // With a picker in place of the keyboard there is nothing to type on.
  if (inputs && inputs->inputView()) return false;
  if (!input) return false;

  const bool used = typeInto(*responder, *input, caret_, qtKey, shift, control, text);
  if (auto* view = dynamic_cast<kit::TextView*>(responder.get()); used && view) {
    // A host that grows with its text (a chat's input bar) sizes the view before it is scrolled.
    if (window_) window_->layoutIfNeeded();
    revealCaret(*view, caret_);
  }
  return used;
}

}  // namespace shell
