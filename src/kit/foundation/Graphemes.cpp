#include "kit/foundation/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <functional>
#include <memory>

namespace kit {
namespace {

// Runs `use` with the thread's character break iterator set to `utf8`; false when there is none
// (which cannot happen with ICU's own data). Making a break iterator loads rules, so one per
// thread is made once and reused.
bool withCharacterBreaks(std::string_view utf8, const std::function<void(icu::BreakIterator&)>& use) {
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
    return false;
  }
  iterator->setText(text, status);
  const bool set = U_SUCCESS(status);
  if (set) use(*iterator);
  iterator->setText(icu::UnicodeString());  // drop the reference to the caller's bytes
  utext_close(text);
  return set;
}

}  // namespace

size_t graphemeCount(std::string_view utf8) {
  if (utf8.empty()) return 0;
  size_t count = 0;
  const bool counted = withCharacterBreaks(utf8, [&](icu::BreakIterator& it) {
    it.first();
    while (it.next() != icu::BreakIterator::DONE) ++count;
  });
  return counted ? count : utf8.size();  // never undercount a limit
}

size_t graphemeBoundaryAtOrBefore(std::string_view utf8, size_t limit) {
  if (limit >= utf8.size()) return utf8.size();
  size_t boundary = 0;
  withCharacterBreaks(utf8, [&](icu::BreakIterator& it) {
    // The text's indices are byte offsets. An offset inside a code point counts as its start, so
    // the boundary is found as the one before the first boundary past `limit`.
    if (it.following(static_cast<int32_t>(limit)) == icu::BreakIterator::DONE) return;
    const int32_t found = it.previous();
    if (found != icu::BreakIterator::DONE) boundary = static_cast<size_t>(found);
  });
  return boundary;
}

}  // namespace kit
