#pragma once

// What the route and client status pop-up shows, sends and announces for each kind, and the
// text its explanation starts with (model/NoteRules.h holds the rules of every note). Plain
// data and functions, no views.

#include <cstddef>
#include <string>

#include "model/NoteRules.h"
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
