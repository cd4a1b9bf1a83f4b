/*
 * Table-driven tests of three codecs: form encoding of text and of whole bodies, percent encoding
 * for each URL component, and decimal text for doubles. Form cases are checked in both directions.
 * Ill-formed UTF-8 must become replacement characters before it is encoded, so those cases are
 * checked one way only. Decimal text is compared with exact strings, then checked by reading
 * random double bit patterns back through strtod.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "kit/foundation/DecimalText.h"
#include "kit/foundation/FormEncoding.h"
#include "kit/foundation/PercentEncoding.h"

namespace {

// One form case. name labels a failure, text is the raw input, and encoded is the expected output.
struct EncodeCase {
  const char* name;
  std::string text;
  std::string encoded;
};

TEST(FormEncoding, EncodesByTheWhatwgRules) {
  const EncodeCase cases[] = {
      {"ampersand", "a&b", "a%26b"},
      {"equals", "p=w", "p%3Dw"},
      {"plus", "1+1", "1%2B1"},
      {"space", "a b", "a+b"},
      {"unchanged set", "AZaz09*-._", "AZaz09*-._"},
      {"tilde is escaped", "~", "%7E"},
      {"reserved", "/?#[]@!$'(),;:", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2C%3B%3A"},
      {"percent", "100%", "100%25"},
      {"line breaks", "a\r\nb", "a%0D%0Ab"},
      {"zero byte", std::string("a\0b", 3), "a%00b"},
      {"two-byte UTF-8", "é", "%C3%A9"},
      {"emoji", "😀", "%F0%9F%98%80"},
      {"empty", "", ""},
      {"login e-mail", "a b&c@lab.example", "a+b%26c%40lab.example"},
  };
  // Each case runs both ways, so every listed encoding must decode back to its exact input,
  // including the zero byte and empty text.
  for (const auto& c : cases) {
    EXPECT_EQ(kit::formEncode(c.text), c.encoded) << c.name;
    EXPECT_EQ(kit::formDecode(c.encoded), c.text) << c.name;
  }
}

TEST(FormEncoding, IllFormedUtf8BecomesOneReplacementCharacterPerMaximalSubpart) {
  // The escaped bytes of the replacement character, which each ill-formed stretch becomes.
  const std::string r = "%EF%BF%BD";
  const EncodeCase cases[] = {
      {"byte that never starts a character", "\xff", r},
      {"continuation byte alone", "a\x80", "a" + r},
      {"overlong slash", "\xC0\xAF", r + r},
      {"overlong three-byte form", "\xE0\x80\x80", r + r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"character cut short at the end", "\xF0\x9F\x98", r},
      {"character cut short by ASCII", "\xE2\x82x", r + "x"},
      {"character cut short by another", "\xE2\x82\xC3\xA9", r + "%C3%A9"},
      {"Unicode's own example",
       "a\xF1\x80\x80\xE1\x80\xC2"
       "b\x80"
       "c\x80\xBF"
       "d",
       "a" + r + r + r + "b" + r + "c" + r + r + "d"},
      {"largest character", "\xF4\x8F\xBF\xBF", "%F4%8F%BF%BF"},
  };
  // Only encoding is checked, since decoding a replacement cannot give back the original bytes.
  for (const auto& c : cases) EXPECT_EQ(kit::formEncode(c.text), c.encoded) << c.name;
  // formBody applies the same replacement to keys and to values.
  EXPECT_EQ(kit::formBody({{"n\xff", "\xE2\x82"}}), "n" + r + "=" + r);
}

struct BodyCase {
  const char* name;
  kit::FormFields fields;
  std::string body;
};

TEST(FormEncoding, BodyJoinsEncodedFieldsInOrder) {
  const BodyCase cases[] = {
      {"no fields", {}, ""},
      {"empty value", {{"player_id", ""}}, "player_id="},
      {"empty key", {{"", "x"}}, "=x"},
      {"order kept, values encoded",
       {{"email", "a b&c@lab.example"}, {"password", "p=w"}, {"player_id", ""}},
       "email=a+b%26c%40lab.example&password=p%3Dw&player_id="},
      {"keys encoded too", {{"a b", "1"}, {"c&d", "2"}}, "a+b=1&c%26d=2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::formBody(c.fields), c.body) << c.name;
    // Reading the body back gives the same fields, except that a body with no fields has none.
    EXPECT_EQ(kit::parseFormBody(c.body), c.fields) << c.name;
  }
}

TEST(FormEncoding, ParsingFollowsTheStandardForOddBodies) {
  // Empty pairs are skipped, a key without = gets an empty value, and only the first = splits, so
  // c==2 gives key c with value =2.
  EXPECT_EQ(kit::parseFormBody("&a=1&&b&c==2&"), (kit::FormFields{{"a", "1"}, {"b", ""}, {"c", "=2"}}));
  EXPECT_EQ(kit::formDecode("%zz%4"), "%zz%4");  // broken escapes are kept as they are
}

TEST(PercentEncoding, EachComponentKeepsOnlyItsAllowedCharacters) {
  const std::string phone = "+1 (555) 123-4567#9";
  // The unreserved set escapes +, spaces, parentheses and #, and keeps digits and -.
  EXPECT_EQ(kit::percentEncode(phone, kit::UrlCharacters::unreserved), "%2B1%20%28555%29%20123-4567%239");
  // path keeps / but escapes ?; pathSegment below escapes both.
  EXPECT_EQ(kit::percentEncode("a b/c?d", kit::UrlCharacters::path), "a%20b/c%3Fd");
  EXPECT_EQ(kit::percentEncode("a b/c?d", kit::UrlCharacters::pathSegment), "a%20b%2Fc%3Fd");
  // query keeps = and &, escaping only the non-ASCII letter.
  EXPECT_EQ(kit::percentEncode("q=1&r=é", kit::UrlCharacters::query), "q=1&r=%C3%A9");
  // Decoding accepts lowercase hex digits as well.
  EXPECT_EQ(kit::percentDecode("a%20b%2fc%C3%A9"), "a b/cé");
  // Unlike formDecode, percentDecode refuses a cut-off or non-hex escape with nullopt.
  EXPECT_EQ(kit::percentDecode("100%"), std::nullopt);
  EXPECT_EQ(kit::percentDecode("%G0"), std::nullopt);
}

struct DecimalCase {
  double value;
  const char* text;
};

TEST(DecimalText, ShortestRoundTripWithADigitAfterThePoint) {
  // Whole values still get .0. Every value gets the fewest digits that read back to the same
  // double, which is why 0.1 + 0.2 shows all seventeen.
  const DecimalCase cases[] = {
      {45, "45.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {-33.81575, "-33.81575"},
      {151.2093, "151.2093"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {-180, "-180.0"},
      {123456789, "123456789.0"},
      {0.0001, "0.0001"},
      {0x1p54, "18014398509481984.0"},
      // Outside 0.0001 ... 2^54 the exponent form takes over.
      {0.00001, "1e-05"},
      {1.5e-7, "1.5e-07"},
      {1e17, "1e+17"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  // The expected text labels each failure, so a mismatch shows which case it was.
  for (const auto& c : cases) EXPECT_EQ(kit::decimalText(c.value), c.text) << c.text;
}

TEST(DecimalText, ReadsBackToTheSameDoubleAcrossTheRange) {
  // A fixed seed, so every run tries the same 20000 bit patterns.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = random();
    double value;
    // memcpy turns the 64 random bits into a double, which reaches subnormals and extreme
    // exponents that arithmetic would rarely produce.
    std::memcpy(&value, &bits, sizeof value);
    // Non-finite patterns are skipped, since a NaN never compares equal to itself.
    if (!std::isfinite(value)) continue;
    const std::string text = kit::decimalText(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

}  // namespace
