/*
 * Builds the one-line form of outside text. It decodes UTF-8 one code point at a time, writes
 * U+FFFD for each ill-formed sequence and each control, separator or bidirectional control, and
 * copies every other character's bytes unchanged. When the result runs over maxBytes, it is cut at
 * a grapheme boundary and an ellipsis is added.
 */
#include "kit/foundation/ShownText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "kit/foundation/Graphemes.h"

namespace kit {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // U+2026

bool breaksTheLine(UChar32 c) {
  return u_charType(c) == U_CONTROL_CHAR || c == 0x2028 || c == 0x2029 || u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL);
}

}  // namespace

std::string shownText(std::string_view text, size_t maxBytes) {
  std::string shown;
  shown.reserve(text.size() < maxBytes ? text.size() : maxBytes);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int64_t>(text.size());
  for (int64_t at = 0; at < length;) {
    const int64_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    // A replacement can grow the text: a one-byte tab becomes three bytes.
    if (c < 0 || breaksTheLine(c)) {
      shown += kReplacement;
    } else {
      shown.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
    }
    // Enough to know where the cut goes: what lies further is never shown.
    if (shown.size() > maxBytes && shown.size() - maxBytes > 64) break;
  }
  if (shown.size() <= maxBytes) return shown;
  // With maxBytes under three there is no room for the ellipsis, so the text is only cut.
  if (maxBytes < kEllipsis.size()) return shown.substr(0, graphemeBoundaryAtOrBefore(shown, maxBytes));
  // Room is kept for the three-byte ellipsis: with maxBytes 160 the cut goes at or before byte
  // 157, so the whole stays within 160.
  shown.resize(graphemeBoundaryAtOrBefore(shown, maxBytes - kEllipsis.size()));
  shown += kEllipsis;
  return shown;
}

}  // namespace kit
