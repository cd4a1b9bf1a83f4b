/*
 * Checks a proposed note edit against its range and the length limit, and chooses the note text
 * that is sent.
 */
#include "model/NoteRules.h"

bool noteChangeAllowed(const std::string& text, kit::TextRange range, const std::string& replacement, size_t limit) {
  // A range outside the text refuses the change before any counting.
  if (!kit::text::contains(text, range)) return false;
  return kit::text::graphemeCount(kit::text::replacing(text, range, replacement)) <= limit;
}

std::string noteToSend(const std::string& text, const std::string& placeholder, bool touched) {
  // A touched note that equals the placeholder is still sent as typed.
  if (!touched && text == placeholder) return "";
  return text;
}
