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
}  // namespace kit
