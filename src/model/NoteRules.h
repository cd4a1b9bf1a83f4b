#pragma once

// The rules of the technician's free-text notes, shared by every pop-up that takes one (the
// text view side is ui/Notes.h). Plain functions, no views.

#include <cstddef>
#include <string>

#include "kit/ui/TextInput.h"

// The longest note, in characters as the technician sees them.
inline constexpr size_t kNoteCharacterLimit = 200;

// Whether a change of a note is allowed: the range lies within the current text and the text
// it makes has at most `limit` user-perceived characters. A paste that would pass the limit is
// refused whole.
bool noteChangeAllowed(const std::string& text, kit::TextRange range, const std::string& replacement,
                       size_t limit = kNoteCharacterLimit);

// The note as sent: a placeholder the technician never touched goes out as the empty text.
std::string noteToSend(const std::string& text, const std::string& placeholder, bool touched);
