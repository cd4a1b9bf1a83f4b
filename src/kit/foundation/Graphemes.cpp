#include "kit/foundation/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

namespace kit {

size_t graphemeCount(std::string_view utf8) {
  if (utf8.empty()) return 0;
  // Making a break iterator loads rules; one per thread is made once and reused.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it.reset();
    return it;
  }();
  UErrorCode status = U_ZERO_ERROR;
  UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
  if (U_FAILURE(status) || !iterator) {
    utext_close(text);
    return utf8.size();  // cannot happen with ICU's own data; never undercount a limit
  }
  iterator->setText(text, status);
  size_t count = 0;
  if (U_SUCCESS(status)) {
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE) ++count;
  }
  iterator->setText(icu::UnicodeString());  // drop the reference to the caller's bytes
  utext_close(text);
  return count;
}

}  // namespace kit
