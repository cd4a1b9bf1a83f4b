#include "kit/foundation/WritingDirection.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace kit {

WritingDirection paragraphDirection(std::string_view utf8) {
  // Labels are drawn often and a message may be long: read up to the first strong character
  // only, without converting the rest.
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = int32_t(utf8.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    if (c == '\n') break;
    if (c < 0) continue;  // an ill-formed sequence has no direction
    switch (u_charDirection(c)) {
      case U_LEFT_TO_RIGHT: return WritingDirection::leftToRight;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC: return WritingDirection::rightToLeft;
      default: break;
    }
  }
  return WritingDirection::leftToRight;
}

}  // namespace kit
