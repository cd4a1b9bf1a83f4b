#pragma once

// The free-text notes of the pop-ups: a text view whose starting text doubles as its
// placeholder. The placeholder shows in its own colour until the technician begins editing,
// when it is cleared; it does not come back. A note holds at most 200 characters as the
// technician sees them, and a placeholder the technician never touched goes out as the empty
// text.
//
//   txtView = makeNotesTextView();                                  // in loadView
//   notes_ = NotesBehaviour::attach(*txtView, "Notes", kit::Color::lightGray());  // viewDidLoad
//   ... {"statusnotes", notes_->textToSend()} ...                   // on Submit
//
// attach makes the behaviour the text view's delegate; the text view keeps it alive, and it
// holds the text view weakly. A screen keeps the returned pointer to read the note.

#include <memory>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/ui/TextView.h"
#include "model/NoteRules.h"

// The placeholder of the collection and rejection notes.
inline constexpr const char* kNotesPlaceholder = "Notes";

class NotesBehaviour final : public kit::TextViewDelegate {
 public:
  // Puts `placeholder` into `textView` in `placeholderColor` and becomes its delegate.
  static std::shared_ptr<NotesBehaviour> attach(kit::TextView& textView, std::string placeholder,
                                                kit::Color placeholderColor);

  // Whether the technician has begun editing the note.
  bool touched() const { return touched_; }
  // The note as it goes to the server ("" while the text view has gone).
  std::string textToSend() const;

  void textViewDidBeginEditing(kit::TextView& textView) override;
  bool textViewShouldChangeText(kit::TextView& textView, kit::TextRange range, const std::string& replacement) override;

  NotesBehaviour(std::weak_ptr<kit::TextView> textView, std::string placeholder)
      : textView_(std::move(textView)), placeholder_(std::move(placeholder)) {}

 private:
  std::weak_ptr<kit::TextView> textView_;
  std::string placeholder_;
  bool touched_ = false;
};
