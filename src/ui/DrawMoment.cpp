/*
 * Builds the draw moment as text and as a date. A day and a time of day are formatted separately
 * in the POSIX locale and then joined. sameTimeOnDay parses that joined text back to put one
 * date's time of day on another date's day. followChosenDay uses it to move the time wheel onto a
 * chosen day and to cap an earlier chosen time at the opening moment.
 */
#include "ui/DrawMoment.h"

#include "kit/foundation/DateFormatter.h"

std::string drawDateToSend(kit::Date chosenDate, kit::Date chosenTime) {
  kit::DateFormatter day;
  // The fixed POSIX locale keeps Gregorian digits and a 24-hour clock whatever the device's
  // language, so sameTimeOnDay can parse the text back in one format.
  day.setLocale("en_US_POSIX");
  day.setDateFormat("yyyy-MM-dd");
  kit::DateFormatter time;
  time.setLocale("en_US_POSIX");
  time.setDateFormat("HH:mm:ss");
  return day.stringFromDate(chosenDate) + " " + time.stringFromDate(chosenTime);
}

std::optional<kit::Date> sameTimeOnDay(kit::Date day, kit::Date time) {
  kit::DateFormatter moment;
  moment.setLocale("en_US_POSIX");
  moment.setDateFormat("yyyy-MM-dd HH:mm:ss");
  // Joins the day of `day` with the clock of `time` and reads the joined text back. For example, a
  // time of 14:30:00 gives "<day of day> 14:30:00", parsed in the device's time zone.
  auto composed = moment.dateFromString(drawDateToSend(day, time));
  // A skipped hour reads back as another time of day: no such moment on that day.
  if (!composed || moment.stringFromDate(*composed) != drawDateToSend(day, time)) return std::nullopt;
  return composed;
}

std::string mediumTimeText(kit::Date time) {
  kit::DateFormatter formatter;
  formatter.setDateStyle(kit::DateFormatter::Style::none);
  formatter.setTimeStyle(kit::DateFormatter::Style::mediumStyle);
  return formatter.stringFromDate(time);
}

std::optional<kit::Date> followChosenDay(kit::DatePicker& timeWheel, kit::Date day, kit::Date chosenTime,
                                         kit::Date openedAt) {
  // The wheel keeps the time of day it shows. When the new day has no such time, the wheel stays
  // where it was.
  if (auto moved = sameTimeOnDay(day, timeWheel.date())) timeWheel.setDate(*moved);
  auto sent = sameTimeOnDay(day, chosenTime);
  // Compared on the new day. With a chosen 15:00 and the pop-up opened at 14:30 on that day, the
  // moment lies after openedAt, so openedAt is returned. On an earlier day, 15:00 lies before
  // openedAt and nothing is returned.
  if (sent && *sent > openedAt) return openedAt;
  return std::nullopt;
}
