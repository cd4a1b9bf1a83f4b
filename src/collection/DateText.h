#pragma once

// Dates and times that go to the server as the fields show them: written in Gregorian ASCII
// digits whatever the device's language.

#include <string>

#include "kit/foundation/Date.h"
#include "kit/foundation/DateFormatter.h"

inline std::string dateText(kit::Date date, const char* pattern) {
  kit::DateFormatter formatter;
  formatter.setLocale("en_US_POSIX");
  formatter.setDateFormat(pattern);
  return formatter.stringFromDate(date);
}
