#pragma once

// What the route and client status pop-up shows, sends and announces for each kind, and the
// rules of its free-text explanation. Plain data and functions, no views.

#include <cstddef>
#include <string>

#include "kit/ui/TextInput.h"
#include "model/SharedState.h"

struct PopUpKindDetails {
  PopUpKind kind;
  const char* title;         // lblPopUpTitle
  const char* message;       // lblPopUpMessage
  bool showsReasonRow;       // the reason field and its list (client rejection, end of shift)
  const char* endpoint;      // the request Submit sends
  const char* notification;  // posted when the server says "OK"
  double toastDuration;      // seconds the reply's message shows
};

const PopUpKindDetails& detailsOf(PopUpKind kind);

// The explanation's starting text, which doubles as its placeholder.
inline constexpr const char* kExplanationPlaceholder = "Write your explanation here";
// The longest note, in characters as the technician sees them.
inline constexpr size_t kNoteCharacterLimit = 200;

// Whether a change of a note is allowed: the range lies within the current text and the text
// it makes has at most `limit` user-perceived characters. A paste that would pass the limit is
// refused whole.
bool noteChangeAllowed(const std::string& text, kit::TextRange range, const std::string& replacement,
                       size_t limit = kNoteCharacterLimit);

// The note as sent: a placeholder the technician never touched goes out as the empty text.
std::string noteToSend(const std::string& text, const std::string& placeholder, bool touched);
