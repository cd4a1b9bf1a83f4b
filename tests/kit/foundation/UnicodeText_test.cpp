/*
 * Tests text helpers that work on UTF-8 strings by Unicode rules rather than by bytes. They count
 * user-perceived characters, find a paragraph's writing direction, prepare outside text for one
 * line within a byte bound, map UTF-16 ranges to UTF-8 offsets, search without regard to case and
 * accents, and trim. Most tables include ill-formed bytes to pin down how each helper treats them,
 * and the shown-text cases also check the bound and that the output is stable when shown again.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/foundation/Graphemes.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/ShownText.h"
#include "kit/foundation/TextRange.h"
#include "kit/foundation/TextSearch.h"
#include "kit/foundation/Trimming.h"
#include "kit/foundation/WritingDirection.h"

namespace {

struct GraphemeCase {
  const char* name;
  std::string text;
  size_t count;
};

TEST(Graphemes, CountUserPerceivedCharacters) {
  const GraphemeCase cases[] = {
      {"empty", "", 0},
      {"ascii", "Notes", 5},
      {"precomposed accent", "Jos\u00E9", 4},
      {"combining accent", "Jose\u0301", 4},
      {"two combining marks", "a\u0301\u0323b", 2},
      {"emoji with skin tone", "\U0001F44D\U0001F3FD", 1},
      {"family joined by zero-width joiners", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", 1},
      {"flags", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},
      {"keycap", "1\uFE0F\u20E3", 1},
      {"CR LF is one", "a\r\nb", 3},
      {"hangul syllable from jamo", "\u1100\u1161\u11A8", 1},
      {"ill-formed bytes", "a\xff\xfe", 3},
  };
  // Combining marks, skin tones, joiner sequences, flag pairs, keycaps, CR LF and Hangul jamo each
  // count as one. Each ill-formed byte counts on its own.
  for (const auto& c : cases) EXPECT_EQ(kit::graphemeCount(c.text), c.count) << c.name;
  // A 200-character limit counts the 200 emoji a person typed, not their 400 UTF-16 units.
  std::string thumbs;
  // Each thumbs-up with its tone is two code points and eight UTF-8 bytes, yet it counts as one.
  for (int i = 0; i < 200; ++i) thumbs += "\U0001F44D\U0001F3FD";
  EXPECT_EQ(kit::graphemeCount(thumbs), 200u);
}

// A paragraph runs the way its first letter with a direction of its own does; digits,
// punctuation and blanks before it do not decide.
TEST(WritingDirection, AParagraphTakesTheDirectionOfItsFirstStrongCharacter) {
  using kit::WritingDirection;
  const struct {
    const char* text;
    WritingDirection direction;
  } cases[] = {
      {"", WritingDirection::leftToRight},
      {"12, 34 — ?", WritingDirection::leftToRight},  // nothing strong
      {"Riverside Manor", WritingDirection::leftToRight},
      {"مختبر الشفاء", WritingDirection::rightToLeft},
      {"מעבדת הדסה 12", WritingDirection::rightToLeft},
      {"12 — شارع الملك فيصل", WritingDirection::rightToLeft},
      {"(24) מעבדה", WritingDirection::rightToLeft},
      {"Lab 7 — مختبر الشفاء", WritingDirection::leftToRight},
      {"\xff\xfe مختبر", WritingDirection::rightToLeft},  // ill-formed bytes decide nothing
      {"Lab\nمختبر", WritingDirection::leftToRight},      // the first paragraph's
      {"12\nמעבדה", WritingDirection::leftToRight},
  };
  // Only text before the first newline is looked at, so a later paragraph never changes the
  // result, and text with no strong letter gives left to right.
  for (const auto& c : cases) EXPECT_EQ(kit::paragraphDirection(c.text), c.direction) << c.text;
}

// Text from outside shown in a line: nothing that is no text, nothing that breaks or turns the
// line, and a cut that never splits a character.
TEST(ShownText, ReplacesWhatIsNoTextAndCutsBetweenCharacters) {
  // The replacement character, three bytes in UTF-8.
  const std::string r = "\uFFFD";
  // The ellipsis, three bytes in UTF-8. A cut adds it, and it counts toward maxBytes.
  const std::string e = "\u2026";
  struct Case {
    const char* name;
    std::string text;
    size_t maxBytes;
    std::string shown;
  };
  // The bound is in bytes. At 6, abcdefgh keeps abc plus the ellipsis. With a bound of 2, too
  // small for the ellipsis, the text is cut bare to ab. An 8-byte first character with a bound of
  // 5 leaves only the ellipsis.
  const Case cases[] = {
      {"text stays", "Caf\u00E9 \u65E5\u672C \U0001F44D\U0001F3FD", kit::kNoTextBound,
       "Caf\u00E9 \u65E5\u672C \U0001F44D\U0001F3FD"},
      {"a stray byte",
       "a\xFF"
       "b",
       kit::kNoTextBound, "a" + r + "b"},
      {"a cut-off character is one", "a\xE2\x82x", kit::kNoTextBound, "a" + r + "x"},
      {"an overlong form is one for each byte", "\xC0\xAF", kit::kNoTextBound, r + r},
      {"a surrogate's bytes", "\xED\xA0\x80", kit::kNoTextBound, r + r + r},
      {"C0 controls, line breaks and DEL", "a\tb\nc\rd\x1B[2J\x7F", kit::kNoTextBound,
       "a" + r + "b" + r + "c" + r + "d" + r + "[2J" + r},
      {"a C1 control", "a\u009Bb", kit::kNoTextBound, "a" + r + "b"},
      {"line and paragraph separators", "a\u2028b\u2029", kit::kNoTextBound, "a" + r + "b" + r},
      {"bidirectional controls", "\u202Eevil\u202C \u2066x\u2069\u200F", kit::kNoTextBound,
       r + "evil" + r + " " + r + "x" + r + r},
      {"joiners of an emoji stay", "\U0001F468\u200D\U0001F469", kit::kNoTextBound, "\U0001F468\u200D\U0001F469"},
      {"exactly the bound", "abcdef", 6, "abcdef"},
      {"cut with the ellipsis inside the bound", "abcdefgh", 6, "abc" + e},
      {"never inside a two-byte character", "\u00E9\u00E9\u00E9\u00E9", 6, "\u00E9" + e},
      {"never inside a three-byte character", "\u65E5\u65E5\u65E5", 8, "\u65E5" + e},
      {"never inside an accented letter", "e\u0301e\u0301e\u0301", 8, "e\u0301" + e},
      {"never inside an emoji with its tone", "\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD", 12,
       "\U0001F44D\U0001F3FD" + e},
      {"the first character too long", "\U0001F44D\U0001F3FDabc", 5, e},
      {"replacements count in the bound", "\xFF\xFF\xFF", 8, r + e},
      {"a bound under the ellipsis", "abcdef", 2, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = kit::shownText(c.text, c.maxBytes);
    EXPECT_EQ(shown, c.shown);
    // Every case must fit its bound, and showing the result again must change nothing.
    EXPECT_LE(shown.size(), c.maxBytes);
    EXPECT_EQ(kit::shownText(shown), shown) << "shown text is shown as it is";
  }
  // A long text is judged only as far as its cut.
  EXPECT_EQ(kit::shownText(std::string(10'000'000, 'x') + "\xFF", 4), "x" + e);
}

TEST(TextRange, Utf16RangesMapToBytesAndRefuseWhatCannotApply) {
  const std::string text = "a\u00E9\U0001F600z";  // 1 + 2 + 4 + 1 bytes; 1 + 1 + 2 + 1 units
  EXPECT_EQ(kit::utf16Length(text), 5u);
  EXPECT_EQ(kit::utf8Offset(text, 0), 0u);
  EXPECT_EQ(kit::utf8Offset(text, 2), 3u);
  EXPECT_EQ(kit::utf8Offset(text, 3), std::nullopt);  // inside the emoji's surrogate pair
  EXPECT_EQ(kit::utf8Offset(text, 4), 7u);
  EXPECT_EQ(kit::utf8Offset(text, 5), 8u);
  // Unit 6 is past the end of the 5 units.
  EXPECT_EQ(kit::utf8Offset(text, 6), std::nullopt);
  EXPECT_EQ(kit::utf16Offset(text, 5), 2u);  // inside the emoji's bytes: its start
  // A byte offset past the end clamps to the total, 5 units.
  EXPECT_EQ(kit::utf16Offset(text, 99), 5u);

  // Units 2 and 3 are the emoji's pair, bytes 3 up to 7, so only the emoji is replaced.
  EXPECT_EQ(kit::replacingRange(text, {2, 2}, "!"), "a\u00E9!z");
  // A zero-length range at the end is a pure insertion.
  EXPECT_EQ(kit::replacingRange(text, {5, 0}, "\n"), text + "\n");
  EXPECT_EQ(kit::replacingRange(text, {0, 5}, ""), "");
  // A range starting at unit 3 begins inside the surrogate pair, so nothing is replaced.
  EXPECT_EQ(kit::replacingRange(text, {3, 1}, "x"), std::nullopt);
  // Units 4 plus 2 end at 6, past the end.
  EXPECT_EQ(kit::replacingRange(text, {4, 2}, "x"), std::nullopt);
  // A length of SIZE_MAX, whose end would overflow, is refused.
  EXPECT_EQ(kit::replacingRange(text, {1, SIZE_MAX}, "x"), std::nullopt);
  EXPECT_EQ(kit::replacingRange("", {0, 0}, "typed"), "typed");
}

struct SearchCase {
  const char* haystack;
  const char* needle;
  bool found;
};

TEST(TextSearch, ContainsIgnoresCaseAndAccents) {
  // Matching folds case, with ß matching SS, dotted İ and final sigma, and ignores accents,
  // whether precomposed or combining. Ø stays distinct from O. An empty needle, or one that is
  // only an accent, never matches.
  const SearchCase cases[] = {
      {"José Núñez", "jose", true},
      {"José Núñez", "NUNEZ", true},
      {"jose nunez", "JOSÉ", true},
      {"Müller-Lüdenscheid", "muller-lud", true},
      {"Jose\u0301 (combining)", "josé", true},
      {"Straße 5", "STRASSE", true},
      {"İstanbul", "istanbul", true},
      {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
      {"Øster", "oster", false},
      {"Room 12", "room 13", false},
      {"anything", "", false},
      {"", "a", false},
      {"accent only", "\u0301", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::containsIgnoringCaseAndDiacritics(c.haystack, c.needle), c.found) << c.haystack << " / " << c.needle;
  }
}

TEST(Trimming, TrimsUnicodeWhitespaceAndNewlinesOnlyAtTheEnds) {
  // Tab, no-break space and ideographic space are trimmed at both ends; the inner space stays.
  EXPECT_EQ(kit::trimmingWhitespace(" \t\u00A0a b\u3000 "), "a b");
  // trimmingWhitespace leaves newlines alone, so text framed by them is unchanged.
  EXPECT_EQ(kit::trimmingWhitespace("\na b\n"), "\na b\n");
  // The newline variant also trims CR, LF, the line separator and NEL at the ends, and keeps the
  // inner newline.
  EXPECT_EQ(kit::trimmingWhitespaceAndNewlines("\r\n \u2028a\nb\u0085 \n"), "a\nb");
  EXPECT_EQ(kit::trimmingWhitespaceAndNewlines("   "), "");
  EXPECT_EQ(kit::trimmingWhitespaceAndNewlines("\xff "), "\xff");  // ill-formed bytes are kept
  EXPECT_TRUE(kit::isBlank(" \n\t"));
  // A dot makes the text not blank.
  EXPECT_FALSE(kit::isBlank(" . "));
  // This key comes back unchanged from localizedString.
  EXPECT_EQ(kit::localizedString("Please enable location service"), "Please enable location service");
}

}  // namespace
