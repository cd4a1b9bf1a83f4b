#include "kit/foundation/WritingDirection.h"

#include <unicode/ubidi.h>
#include <unicode/unistr.h>

namespace kit {

WritingDirection paragraphDirection(std::string_view utf8) {
  if (size_t nl = utf8.find('\n'); nl != std::string_view::npos) utf8 = utf8.substr(0, nl);
  if (utf8.empty()) return WritingDirection::leftToRight;
  // ICU reads the bidirectional class of each character; ill-formed bytes become U+FFFD, which
  // has none.
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
  return ubidi_getBaseDirection(text.getBuffer(), text.length()) == UBIDI_RTL ? WritingDirection::rightToLeft
                                                                              : WritingDirection::leftToRight;
}

}  // namespace kit
