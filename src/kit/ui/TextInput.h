#pragma once

// Text editing helpers shared by the text-entry views. Text is UTF-8; ranges count bytes of
// it, so a delegate can apply a change with std::string::replace. Typing moves one
// user-perceived character (grapheme cluster) at a time, as a keyboard does.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct TextRange {
  size_t location = 0;
  size_t length = 0;
  size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

namespace text {

// The grapheme clusters of `s`, in order. Invalid UTF-8 is kept byte by byte.
std::vector<std::string> graphemes(const std::string& s);
// The number of user-perceived characters in `s`.
size_t graphemeCount(const std::string& s);
// A bullet (U+2022) for each user-perceived character of `s`: what secure text shows.
std::string bullets(const std::string& s);
// The range of the last user-perceived character, or nothing for the empty text.
std::optional<TextRange> lastGraphemeRange(const std::string& s);
// Where the user-perceived character before / after byte `offset` of `s` lies; nothing at the
// start / end. An offset inside a character counts from that character.
std::optional<TextRange> graphemeBefore(const std::string& s, size_t offset);
std::optional<TextRange> graphemeAfter(const std::string& s, size_t offset);
// True when `range` lies inside `s`.
bool contains(const std::string& s, TextRange range);
// `s` with `range` replaced; `s` unchanged when the range is not inside it.
std::string replacing(const std::string& s, TextRange range, const std::string& replacement);

}  // namespace text

// The text of an entry, its caret and selection, and the editing calls a keyboard makes. Every
// change goes through replaceText, which the entry offers to its delegate first
// (shouldChangeText); typing, pasting and deleting act at the selection. The selection is in
// bytes of the UTF-8 text; an empty one is the caret.
class TextEditing {
 public:
  virtual ~TextEditing() = default;

  const std::string& text() const { return text_; }

  // The selection; editing begins with the caret at the end, new text in code puts it there, and
  // each change leaves it after what was put in.
  TextRange selectedRange() const { return selection_; }
  // Clamped to the text.
  void setSelectedRange(TextRange range);

  // Keyboard input. Each first begins editing when the entry is not editing, and does nothing
  // when it cannot. typeText offers each character to the delegate in turn, the first in place of
  // the selection; paste offers the whole text as one change in place of the selection. Returns
  // how much was applied.
  size_t typeText(const std::string& text);
  bool paste(const std::string& text);
  // The selection, else the character before (deleteBackward) or after (deleteForward) the caret.
  // At the start (end) an empty change is offered, as the platform does.
  bool deleteBackward();
  bool deleteForward();
  // Offers one change to the delegate and applies it when allowed and inside the text.
  bool replaceText(TextRange range, const std::string& replacement);

 protected:
  // New text from code: asks and tells nothing, the caret goes to the end. False when unchanged.
  bool assignText(std::string text);
  void placeCaretAtEnd() { selection_ = TextRange{text_.size(), 0}; }

  virtual bool startEditingIfNeeded() = 0;
  virtual bool shouldChangeText(TextRange range, const std::string& replacement) = 0;
  // After a change was applied (the caret already placed); `previous` is the text before it.
  virtual void textDidChange(const std::string& previous) = 0;
  // A typed return: true when the entry takes it as its return key rather than as text.
  virtual bool typeReturnKey() { return false; }

 private:
  std::string text_;
  TextRange selection_;
};

}  // namespace kit
