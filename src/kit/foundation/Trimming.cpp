/*
 * Trims leading and trailing characters of one class from UTF-8 text, decoding forward from the
 * front and backward from the back. isBlank is a trim that leaves nothing, so an empty text counts
 * as blank.
 */
#include "kit/foundation/Trimming.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace kit {
namespace {

bool isWhitespace(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

bool isNewline(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

template <typename Trimmed>
std::string trim(std::string_view text, Trimmed trimmed) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t size = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < size) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(s, next, size, c);
    // An ill-formed sequence counts as not trimmed and ends the scan on that side.
    if (c < 0 || !trimmed(c)) break;
    start = next;
  }
  int32_t end = size;
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    // U8_PREV is bounded by start, so the backward scan never reads into the prefix already
    // trimmed. A text that is all spaces ends with start == end and an empty result.
    U8_PREV(s, start, previous, c);
    if (c < 0 || !trimmed(c)) break;
    end = previous;
  }
  return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

}  // namespace

std::string trimmingWhitespace(std::string_view text) { return trim(text, isWhitespace); }

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
  return trim(text, [](UChar32 c) { return isWhitespace(c) || isNewline(c); });
}

bool isBlank(std::string_view text) { return trimmingWhitespaceAndNewlines(text).empty(); }

}  // namespace kit
