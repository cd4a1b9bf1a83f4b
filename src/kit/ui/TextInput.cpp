/*
 * Splits UTF-8 text into grapheme clusters with an ICU character break iterator, and builds
 * byte-range helpers on those pieces. TextEditing uses the helpers to turn each keyboard call into
 * one or more replaceText changes. Each change goes through startEditingIfNeeded, then the
 * delegate's shouldChangeText, then a bounds check against the current text. Only then are the
 * bytes swapped, the caret placed after the inserted bytes, and textDidChange told the old text.
 * All ranges and offsets count bytes, so deletions remove whole clusters while callers still work
 * with std::string positions.
 */
#include "kit/ui/TextInput.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace kit::text {
namespace {

// ICU would turn invalid sequences into replacement characters; such text is split by bytes.
bool validUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: below 0x80 is one byte, 110xxxxx two, 1110xxxx
    // three, 11110xxx four; anything else yields 0 and fails. For example, for "é" = C3 A9, C3 >>
    // 5 is 6, so n is 2.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      // Every following byte must be a continuation byte 10xxxxxx; for example, A9 & 0xC0 is 0x80.
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

std::vector<std::string> graphemes(const std::string& s) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  if (!validUtf8(s)) {
    // One string per byte, so the piece sizes still add up to s.size() and byte offsets stay
    // valid.
    for (char c : s) out.emplace_back(1, c);
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
  // Making a break iterator loads its rules; one per thread is made once and reused.
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  // Without an iterator the whole text is one piece, so any non-empty text counts as a single
  // character.
  if (!it) {
    out.push_back(s);
    return out;
  }
  it->setText(u);
  int32_t start = it->first();
  // Boundaries are UTF-16 indices into u. Converting each piece back to UTF-8 makes piece.size() a
  // byte count.
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    std::string piece;
    u.tempSubStringBetween(start, end).toUTF8String(piece);
    out.push_back(std::move(piece));
  }
  it->setText(icu::UnicodeString());  // drop the reference to this call's text
  return out;
}

size_t graphemeCount(const std::string& s) { return graphemes(s).size(); }

std::string bullets(const std::string& s) {
  std::string shown;
  // One bullet per cluster, not per byte or code point: "e" followed by U+0301 is three bytes but
  // gives one bullet.
  for (size_t i = graphemeCount(s); i > 0; --i) shown += "\u2022";
  return shown;
}

std::optional<TextRange> graphemeBefore(const std::string& s, size_t offset) {
  std::optional<TextRange> before;
  size_t at = 0;
  // Keeps the last piece that starts before offset. For "aéb" (piece sizes 1, 2, 1): offset 3
  // gives {1,2}, offset 2 (inside é) also gives {1,2}, and offset 0 gives nothing.
  for (const auto& piece : graphemes(s)) {
    if (at >= offset) break;
    before = TextRange{at, piece.size()};
    at += piece.size();
  }
  return before;
}

std::optional<TextRange> graphemeAfter(const std::string& s, size_t offset) {
  size_t at = 0;
  for (const auto& piece : graphemes(s)) {
    // The first piece ending past offset. For "aéb": offset 2 gives {1,2}, offset 3 gives {3,1},
    // and offset 4 gives nothing.
    if (at + piece.size() > offset) return TextRange{at, piece.size()};
    at += piece.size();
  }
  return std::nullopt;
}

std::optional<TextRange> lastGraphemeRange(const std::string& s) {
  auto parts = graphemes(s);
  if (parts.empty()) return std::nullopt;
  size_t length = parts.back().size();
  // Piece sizes always sum to s.size() (both the byte path and the ICU path), so the last piece
  // starts at s.size() - length.
  return TextRange{s.size() - length, length};
}

bool contains(const std::string& s, TextRange range) {
  // Comparing against s.size() - location avoids computing location + length, which a huge length
  // would wrap.
  return range.location <= s.size() && range.length <= s.size() - range.location;
}

std::string replacing(const std::string& s, TextRange range, const std::string& replacement) {
  if (!contains(s, range)) return s;
  std::string out = s;
  out.replace(range.location, range.length, replacement);
  return out;
}

}  // namespace kit::text

namespace kit {

void TextEditing::setSelectedRange(TextRange range) {
  // Clamps by bytes: for a 5-byte text, {3,10} becomes {3,2} and {9,1} becomes {5,0}.
  size_t start = std::min(range.location, text_.size());
  selection_ = TextRange{start, std::min(range.length, text_.size() - start)};
}

bool TextEditing::assignText(std::string text) {
  // Identical text returns false and leaves the selection where it was.
  if (text == text_) return false;
  text_ = std::move(text);
  placeCaretAtEnd();
  return true;
}

bool TextEditing::replaceText(TextRange range, const std::string& replacement) {
  if (!startEditingIfNeeded()) return false;
  if (!shouldChangeText(range, replacement)) return false;
  // The delegate may have ended editing or changed the text; apply only what still fits.
  if (!text::contains(text_, range)) return false;
  // The old text is kept so textDidChange can receive it after the swap.
  std::string previous = std::exchange(text_, text::replacing(text_, range, replacement));
  // The caret lands after the inserted bytes: replacing {2,3} with "xy" puts it at 4.
  selection_ = TextRange{range.location + replacement.size(), 0};
  textDidChange(previous);
  return true;
}

size_t TextEditing::typeText(const std::string& typed) {
  // Editing begins before the insertion point is read: a delegate may replace the text when
  // editing begins (a placeholder cleared), and the first character must land after that.
  if (!startEditingIfNeeded()) return 0;
  size_t applied = 0;
  for (const auto& character : text::graphemes(typed)) {
    // A return taken by typeReturnKey is consumed and counted as nothing; otherwise "\n" is
    // inserted like any other character.
    if (character == "\n" && typeReturnKey()) continue;
    // Each cluster is its own change at the current selection, so only the first replaces a
    // selection. A refused character is skipped and the loop continues; applied counts bytes.
    if (replaceText(selection_, character)) applied += character.size();
  }
  return applied;
}

bool TextEditing::paste(const std::string& pasted) {
  if (!startEditingIfNeeded()) return false;
  return replaceText(selection_, pasted);
}

bool TextEditing::deleteBackward() {
  if (!startEditingIfNeeded()) return false;
  if (selection_.length > 0) return replaceText(selection_, "");
  // At the start graphemeBefore gives nothing, so the empty caret range is offered, and the
  // delegate's answer decides the result.
  return replaceText(text::graphemeBefore(text_, selection_.location).value_or(selection_), "");
}

bool TextEditing::deleteForward() {
  if (!startEditingIfNeeded()) return false;
  if (selection_.length > 0) return replaceText(selection_, "");
  return replaceText(text::graphemeAfter(text_, selection_.location).value_or(selection_), "");
}

}  // namespace kit
