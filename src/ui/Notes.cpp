/*
 * Makes a text view's starting text act as a placeholder and polices what may be typed into it.
 * attach shows the placeholder, makes a NotesBehaviour the delegate and has the text view keep it
 * alive. The delegate callbacks then clear or restore the placeholder and set touched_, which
 * textToSend passes on with the text.
 */
#include "ui/Notes.h"

#include <utility>

std::shared_ptr<NotesBehaviour> NotesBehaviour::attach(kit::TextView& textView, std::string placeholder,
                                                       kit::Color placeholderColor, NotesOptions options) {
  auto notes = std::make_shared<NotesBehaviour>(textView.sharedAs<kit::TextView>(), std::move(placeholder),
                                                placeholderColor, std::move(options));
  // The placeholder was moved into the behaviour, so it is read back from there.
  textView.setText(notes->placeholder_);
  textView.setTextColor(std::move(placeholderColor));
  textView.setDelegate(notes);
  textView.keepAlive(notes);
  return notes;
}

std::string NotesBehaviour::textToSend() const {
  auto textView = textView_.lock();
  return textView ? noteToSend(textView->text(), placeholder_, touched_) : std::string();
}

void NotesBehaviour::textViewDidBeginEditing(kit::TextView& textView) {
  // A note typed as exactly "Notes" keeps touched_ true when editing ends, so it is not cleared
  // the next time editing begins.
  if (!touched_ && textView.text() == placeholder_) {
    textView.setText("");
    if (options_.typedTextColor) textView.setTextColor(*options_.typedTextColor);
  }
  touched_ = true;
}

void NotesBehaviour::textViewDidEndEditing(kit::TextView& textView) {
  // Without a typed colour the placeholder never returns; with one, only an empty text brings it
  // back and resets touched_.
  if (!options_.typedTextColor || !textView.text().empty()) return;
  textView.setText(placeholder_);
  textView.setTextColor(placeholderColor_);
  touched_ = false;
}

bool NotesBehaviour::textViewShouldChangeText(kit::TextView& textView, kit::TextRange range,
                                              const std::string& replacement) {
  // With no limit, a change is allowed whenever kit::text::contains accepts its range in the
  // current text.
  if (!options_.characterLimit) return kit::text::contains(textView.text(), range);
  return noteChangeAllowed(textView.text(), range, replacement, *options_.characterLimit);
}
