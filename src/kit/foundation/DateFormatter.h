#pragma once

// Dates as text and back, on ICU with the Unicode date patterns the platform uses. A formatter
// either has a pattern ("yyyy-MM-dd", "HH:mm:ss", "yyyy-MM-dd HH:mm:ss", "MM/dd/yyyy",
// "dd-MM-yyyy", ...) or a date style and a time style; setting a pattern sets the styles
// aside, setting a style drops the pattern.
//
// Locale and time zone are the device's unless set on the formatter. Tests fix them for the
// whole process with setDefaultLocale/setDefaultTimeZone, which formatters that have none of
// their own follow from their next use on. Calendar: the locale's own, as on the device.
// Once configured, a formatter may be shared between threads.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Date.h"

namespace kit {

class DateFormatter {
 public:
  enum class Style { none, shortStyle, mediumStyle, longStyle, fullStyle };

  DateFormatter();
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  void setDateFormat(std::string pattern);
  const std::string& dateFormat() const { return pattern_; }
  void setDateStyle(Style style);
  void setTimeStyle(Style style);
  Style dateStyle() const { return dateStyle_; }
  Style timeStyle() const { return timeStyle_; }
  // An ICU / CLDR locale id ("en_US", "en_US_POSIX", "de_DE"); empty for the default.
  void setLocale(std::string localeId);
  const std::string& locale() const { return locale_; }
  // An Olson time zone id ("UTC", "Europe/Berlin"); empty for the default.
  void setTimeZone(std::string zoneId);
  const std::string& timeZone() const { return zone_; }

  // Empty text when there is neither a pattern nor a style.
  std::string stringFromDate(Date date) const;
  // The date that the whole text denotes under this formatter's pattern or styles; nothing
  // when the text does not match (trailing characters, 30 February, an empty text).
  std::optional<Date> dateFromString(std::string_view text) const;

  // Process-wide locale and time zone for formatters that have none of their own; empty for
  // the device's.
  static void setDefaultLocale(std::string localeId);
  static void setDefaultTimeZone(std::string zoneId);

 private:
  struct Icu;
  Icu* formatterLocked() const;  // built on demand, under mutex_

  std::string pattern_;
  Style dateStyle_ = Style::none;
  Style timeStyle_ = Style::none;
  std::string locale_;
  std::string zone_;

  mutable std::mutex mutex_;
  mutable std::unique_ptr<Icu> icu_;
  mutable bool stale_ = true;
  mutable uint64_t builtForDefaults_ = 0;
};

}  // namespace kit
