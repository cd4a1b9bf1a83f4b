#include "ui/Notes.h"

#include <utility>

std::shared_ptr<NotesBehaviour> NotesBehaviour::attach(kit::TextView& textView, std::string placeholder,
                                                       kit::Color placeholderColor) {
  auto notes = std::make_shared<NotesBehaviour>(textView.sharedAs<kit::TextView>(), std::move(placeholder));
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
  touched_ = true;
  if (textView.text() == placeholder_) textView.setText("");
}

bool NotesBehaviour::textViewShouldChangeText(kit::TextView& textView, kit::TextRange range,
                                              const std::string& replacement) {
  return noteChangeAllowed(textView.text(), range, replacement);
}
