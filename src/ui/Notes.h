#pragma once

// The free-text notes of the pop-ups: a text view whose starting text doubles as its
// placeholder. The placeholder shows in its own colour until the technician begins editing,
// when it is cleared; by default it does not come back and a note holds at most 200 characters
// as the technician sees them. A pop-up may ask for no limit, and for the placeholder to come
// back when editing ends with no text (typed text then has a colour of its own). A placeholder
// on show, never touched or come back, goes out as the empty text.
//
//   txtView = makeNotesTextView();                                  // in loadView
//   notes_ = NotesBehaviour::attach(*txtView, "Notes", kit::Color::lightGray());  // viewDidLoad
//   ... {"statusnotes", notes_->textToSend()} ...                   // on Submit
//
// attach makes the behaviour the text view's delegate; the text view keeps it alive, and it
// holds the text view weakly. A screen keeps the returned pointer to read the note.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/ui/TextView.h"
#include "model/NoteRules.h"

// The placeholder of the collection and rejection notes.
inline constexpr const char* kNotesPlaceholder = "Notes";

struct NotesOptions {
  // The longest note in characters as the technician sees them; none: no limit.
  std::optional<size_t> characterLimit = kNoteCharacterLimit;
  // When set, the placeholder comes back when editing ends with no text, and typed text is in
  // this colour.
  std::optional<kit::Color> typedTextColor;
};

class NotesBehaviour final : public kit::TextViewDelegate {
 public:
  // Puts `placeholder` into `textView` in `placeholderColor` and becomes its delegate.
  static std::shared_ptr<NotesBehaviour> attach(kit::TextView& textView, std::string placeholder,
                                                kit::Color placeholderColor, NotesOptions options = {});

  // Whether the technician is writing the note: editing began and the placeholder is not back.
  bool touched() const { return touched_; }
  // The note as it goes to the server ("" while the text view has gone).
  std::string textToSend() const;

  void textViewDidBeginEditing(kit::TextView& textView) override;
  void textViewDidEndEditing(kit::TextView& textView) override;
  bool textViewShouldChangeText(kit::TextView& textView, kit::TextRange range, const std::string& replacement) override;

  NotesBehaviour(std::weak_ptr<kit::TextView> textView, std::string placeholder, kit::Color placeholderColor,
                 NotesOptions options)
      : textView_(std::move(textView)),
        placeholder_(std::move(placeholder)),
        placeholderColor_(std::move(placeholderColor)),
        options_(std::move(options)) {}

 private:
  std::weak_ptr<kit::TextView> textView_;
  std::string placeholder_;
  kit::Color placeholderColor_;
  NotesOptions options_;
  bool touched_ = false;
};
