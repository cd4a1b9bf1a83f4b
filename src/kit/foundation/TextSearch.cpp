/*
 * Compares texts in a folded form. UTF-8 is read into UTF-16, case-folded, decomposed to NFD and
 * stripped of non-spacing marks, so "José" becomes "jose" and full folding turns "ß" into "ss".
 * The search is then a plain substring find on the two folded texts.
 */
#include "kit/foundation/TextSearch.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace kit {
namespace {

icu::UnicodeString folded(std::string_view text) {
  icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // Fold first: folding can itself produce combining marks ("İ" folds to "i" and a dot above).
  source.foldCase(U_FOLD_CASE_DEFAULT);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  // If the NFD normalizer cannot be had or fails, the folded text is used with its accents left
  // in.
  icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
  if (U_FAILURE(status)) decomposed = source;
  icu::UnicodeString out;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
    i += U16_LENGTH(c);
  }
  return out;
}

}  // namespace

bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle) {
  const icu::UnicodeString n = folded(needle);
  // A needle made only of accents folds to nothing, so it matches nothing.
  if (n.isEmpty()) return false;
  return folded(haystack).indexOf(n) >= 0;
}

std::string foldedForSearch(std::string_view text) {
  std::string out;
  folded(text).toUTF8String(out);
  return out;
}

}  // namespace kit
