/*
 * Tests DateFormatter formatting and parsing with patterns and locale styles, and Date::now under
 * a manual clock. Locale and time-zone defaults are process-wide; the fixture sets them before
 * each test and sets them back after. A formatter's own locale or zone wins over the defaults.
 * Setting a style clears any pattern, and a default changed after a formatter was made still
 * applies to its next use.
 */
#include "kit/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <string>

#include "ManualTime.h"

namespace {

using kit::Date;
using kit::DateFormatter;
using Style = DateFormatter::Style;

// 2026-03-05T14:07:09Z, a Thursday.
const Date kThursday(1'772'719'629.0);
// ICU writes a narrow no-break space before the day-period mark, as the platform does.
const std::string kNarrowSpace = "\u202F";

class DateFormatterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The POSIX locale keeps pattern output fixed whatever the machine's locale.
    DateFormatter::setDefaultLocale("en_US_POSIX");
    DateFormatter::setDefaultTimeZone("UTC");
  }
  void TearDown() override {
    DateFormatter::setDefaultLocale("");
    DateFormatter::setDefaultTimeZone("");
  }
};

struct PatternCase {
  const char* pattern;
  const char* utc;
  const char* berlin;
};

TEST_F(DateFormatterTest, PatternsFormatInTheZoneAndReadBack) {
  const PatternCase cases[] = {
      {"yyyy-MM-dd", "2026-03-05", "2026-03-05"},
      {"HH:mm:ss", "14:07:09", "15:07:09"},
      {"yyyy-MM-dd HH:mm:ss", "2026-03-05 14:07:09", "2026-03-05 15:07:09"},
      {"MM/dd/yyyy", "03/05/2026", "03/05/2026"},
      {"dd-MM-yyyy", "05-03-2026", "05-03-2026"},
  };
  for (const auto& c : cases) {
    DateFormatter utc;
    utc.setDateFormat(c.pattern);
    EXPECT_EQ(utc.stringFromDate(kThursday), c.utc) << c.pattern;
    DateFormatter berlin;
    berlin.setDateFormat(c.pattern);
    // Berlin is one hour ahead of UTC here, so 14:07:09 becomes 15:07:09 while the day stays the
    // same.
    berlin.setTimeZone("Europe/Berlin");
    EXPECT_EQ(berlin.stringFromDate(kThursday), c.berlin) << c.pattern;
  }
  DateFormatter full;
  full.setDateFormat("yyyy-MM-dd HH:mm:ss");
  EXPECT_EQ(full.dateFromString("2026-03-05 14:07:09"), kThursday);
  full.setTimeZone("Europe/Berlin");
  // Parsing uses the formatter's zone, so 15:07:09 read in Berlin is the same instant as 14:07:09
  // UTC.
  EXPECT_EQ(full.dateFromString("2026-03-05 15:07:09"), kThursday);
  DateFormatter day;
  day.setDateFormat("yyyy-MM-dd");
  // A date-only pattern reads as midnight in the zone: 1'772'719'629 minus 50'829 seconds (14 h 7
  // min 9 s) gives 1'772'668'800.
  EXPECT_EQ(day.dateFromString("2026-03-05"), Date(1'772'668'800.0));
}

TEST_F(DateFormatterTest, TextThatDoesNotMatchWhollyReadsAsNothing) {
  DateFormatter day;
  day.setDateFormat("yyyy-MM-dd");
  // Rejected in turn: empty text, a day the month lacks, trailing time, the wrong field order, a
  // short field and words.
  for (const char* text : {"", "2026-02-30", "2026-03-05 10:00", "05-03-2026", "2026-3", "yesterday"}) {
    EXPECT_EQ(day.dateFromString(text), std::nullopt) << text;
  }
  DateFormatter nothing;  // neither a pattern nor a style
  EXPECT_EQ(nothing.stringFromDate(kThursday), "");
  EXPECT_EQ(nothing.dateFromString("2026-03-05"), std::nullopt);
}

struct StyleCase {
  Style date;
  Style time;
  std::string text;
};

TEST_F(DateFormatterTest, StylesFollowTheLocale) {
  const StyleCase cases[] = {
      {Style::none, Style::mediumStyle, "2:07:09" + kNarrowSpace + "PM"},
      {Style::none, Style::shortStyle, "2:07" + kNarrowSpace + "PM"},
      {Style::shortStyle, Style::none, "3/5/26"},
      {Style::mediumStyle, Style::none, "Mar 5, 2026"},
      {Style::longStyle, Style::none, "March 5, 2026"},
      {Style::fullStyle, Style::none, "Thursday, March 5, 2026"},
      {Style::mediumStyle, Style::shortStyle, "Mar 5, 2026, 2:07" + kNarrowSpace + "PM"},
  };
  for (const auto& c : cases) {
    DateFormatter formatter;
    // The formatter's en_US overrides the fixture's POSIX default.
    formatter.setLocale("en_US");
    formatter.setDateStyle(c.date);
    formatter.setTimeStyle(c.time);
    EXPECT_EQ(formatter.stringFromDate(kThursday), c.text);
  }
  DateFormatter german;
  german.setLocale("de_DE");
  german.setDateStyle(Style::longStyle);
  EXPECT_EQ(german.stringFromDate(kThursday), "5. März 2026");
  german.setTimeStyle(Style::mediumStyle);
  german.setDateStyle(Style::none);
  // The German medium time uses a 24-hour clock, with no day-period mark.
  EXPECT_EQ(german.stringFromDate(kThursday), "14:07:09");
}

TEST_F(DateFormatterTest, AStyleReplacesThePatternAndDefaultsApplyFromTheNextUse) {
  DateFormatter formatter;
  formatter.setDateFormat("yyyy-MM-dd");
  formatter.setTimeStyle(Style::mediumStyle);
  // The time style cleared the pattern, so only the time is printed.
  EXPECT_EQ(formatter.dateFormat(), "");
  EXPECT_EQ(formatter.stringFromDate(kThursday), "2:07:09" + kNarrowSpace + "PM");

  DateFormatter::setDefaultTimeZone("Asia/Tokyo");
  // Asia/Tokyo is 9 hours ahead, so 14:07 UTC is 23:07, printed as 11:07 PM. The formatter had no
  // zone of its own, so the new default took effect.
  EXPECT_EQ(formatter.stringFromDate(kThursday), "11:07:09" + kNarrowSpace + "PM");
  formatter.setTimeZone("UTC");
  EXPECT_EQ(formatter.stringFromDate(kThursday), "2:07:09" + kNarrowSpace + "PM");
}

class DateNow : public ManualTime {};

// kStart and clock come from ManualTime. Date::now reads that clock, so advancing it 90 seconds
// moves now by exactly 90.
TEST_F(DateNow, ReadsTheInstalledClock) {
  EXPECT_EQ(Date::now(), Date(kStart));
  clock->advance(90);
  EXPECT_EQ(Date::now().timeIntervalSince(Date(kStart)), 90);
  EXPECT_LT(Date(kStart), Date::now());
}

}  // namespace
