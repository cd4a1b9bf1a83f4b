/*
 * Maps UTF-16 positions onto UTF-8 text. walk decodes each character once and reports its byte
 * start, its UTF-16 start and its width. utf8Offset and utf16Offset search that walk, utf8Range
 * turns a UTF-16 range into byte offsets, and replacingRange splices text between those offsets.
 */
#include "kit/foundation/TextRange.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace kit {
namespace {

// Walks the text one character at a time: `step` receives the byte offset, the UTF-16 offset of
// the character's start and its width in UTF-16 units (an ill-formed sequence is one U+FFFD)
// and returns false to stop.
template <typename Step>
void walk(std::string_view utf8, Step step) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t size = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  size_t units = 0;
  while (i < size) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, size, c);
    // Code points above U+FFFF take a surrogate pair. An ill-formed sequence gives c < 0 and
    // counts as one unit.
    const size_t width = c >= 0x10000 ? 2 : 1;
    if (!step(static_cast<size_t>(start), units, width)) return;
    units += width;
  }
}

}  // namespace

size_t utf16Length(std::string_view utf8) {
  size_t length = 0;
  walk(utf8, [&](size_t, size_t units, size_t width) {
    length = units + width;
    return true;
  });
  return length;
}

std::optional<size_t> utf8Offset(std::string_view utf8, size_t utf16Offset) {
  std::optional<size_t> found;
  bool inside = false;
  // In "a" + U+1F600 + "b", the characters start at units 0, 1 and 3 (bytes 0, 1 and 5). Offset 3
  // gives byte 5, offset 2 falls inside the pair, and the walk stops once it has passed the
  // offset.
  walk(utf8, [&](size_t byte, size_t units, size_t width) {
    if (units == utf16Offset) {
      found = byte;
      return false;
    }
    if (units < utf16Offset && utf16Offset < units + width) {
      inside = true;
      return false;
    }
    return units < utf16Offset;
  });
  if (found) return found;
  if (inside) return std::nullopt;
  // No character starts at the end, so an offset equal to the length is matched here and maps to
  // the byte size.
  if (utf16Offset == utf16Length(utf8)) return utf8.size();
  return std::nullopt;
}

size_t utf16Offset(std::string_view utf8, size_t byteOffset) {
  if (byteOffset >= utf8.size()) return utf16Length(utf8);
  size_t result = 0;
  // Keeps the UTF-16 start of the last character whose first byte is at or before byteOffset, so
  // byte 3 of the example above maps to unit 1.
  walk(utf8, [&](size_t byte, size_t units, size_t) {
    if (byte > byteOffset) return false;
    result = units;
    return true;
  });
  return result;
}

std::optional<std::pair<size_t, size_t>> utf8Range(std::string_view utf8, TextRange range) {
  // A location plus length that would wrap around size_t is refused before the two are added.
  if (range.length > std::numeric_limits<size_t>::max() - range.location) return std::nullopt;
  const auto start = utf8Offset(utf8, range.location);
  if (!start) return std::nullopt;
  const auto end = utf8Offset(utf8, range.location + range.length);
  if (!end) return std::nullopt;
  return std::make_pair(*start, *end - *start);
}

std::optional<std::string> replacingRange(std::string_view utf8, TextRange range, std::string_view replacement) {
  const auto bytes = utf8Range(utf8, range);
  if (!bytes) return std::nullopt;
  std::string out;
  out.reserve(utf8.size() - bytes->second + replacement.size());
  out.append(utf8.substr(0, bytes->first));
  out.append(replacement);
  // With the example text, range {1, 2} is bytes {1, 4}, so replacing it with "x" gives "axb".
  out.append(utf8.substr(bytes->first + bytes->second));
  return out;
}

}  // namespace kit
