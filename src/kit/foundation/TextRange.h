#pragma once

// Ranges in text as the platform's text-editing delegates give them: positions and lengths in
// UTF-16 code units, over text we hold as UTF-8. These turn such a range into byte offsets and
// apply an edit. A range that reaches past the end, or starts or ends inside a character that
// takes two UTF-16 units (most emoji), cannot be applied: the edit is refused, not guessed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kit {

struct TextRange {
  size_t location = 0;  // UTF-16 code units from the start
  size_t length = 0;    // UTF-16 code units
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The length of the text in UTF-16 code units.
size_t utf16Length(std::string_view utf8);

// The byte offset of a UTF-16 offset; nothing past the end or inside a surrogate pair.
std::optional<size_t> utf8Offset(std::string_view utf8, size_t utf16Offset);

// The UTF-16 offset of a byte offset; a byte inside a character counts as the character's start,
// an offset past the end as the end.
size_t utf16Offset(std::string_view utf8, size_t byteOffset);

// The byte range {offset, length} of a UTF-16 range, when the range can be applied.
std::optional<std::pair<size_t, size_t>> utf8Range(std::string_view utf8, TextRange range);

// The text with `range` replaced by `replacement`; nothing when the range cannot be applied.
std::optional<std::string> replacingRange(std::string_view utf8, TextRange range, std::string_view replacement);

}  // namespace kit
