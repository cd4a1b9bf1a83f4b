/*
 * Formats and parses dates with ICU, keeping one ICU formatter per DateFormatter that is built
 * lazily and reused. Setters only record a setting under mutex_ and mark the cache stale.
 * stringFromDate and dateFromString take the same mutex and call formatterLocked. It rebuilds when
 * nothing is cached, when the cache is stale, or when the process defaults' generation has moved
 * since the last build. The process defaults live in one heap object that is never freed, with
 * their own mutex and an atomic counter that each default setter bumps.
 */
#include "kit/foundation/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>

#include "kit/foundation/Clock.h"

namespace kit {

Date Date::now() { return Date(Clock::current().now()); }

namespace {

struct Defaults {
  std::mutex mutex;
  std::string locale;
  std::string zone;
  std::atomic<uint64_t> generation{1};
};

Defaults& defaults() {
  static Defaults* d = new Defaults();
  return *d;
}

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
  switch (style) {
    case DateFormatter::Style::none: return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle: return icu::DateFormat::kShort;
    case DateFormatter::Style::mediumStyle: return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle: return icu::DateFormat::kLong;
    case DateFormatter::Style::fullStyle: return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kNone;
}

}  // namespace

struct DateFormatter::Icu {
  std::unique_ptr<icu::DateFormat> format;  // null when there is nothing to format with
};

DateFormatter::DateFormatter() = default;
DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(std::string pattern) {
  std::lock_guard lock(mutex_);
  pattern_ = std::move(pattern);
  stale_ = true;
}

void DateFormatter::setDateStyle(Style style) {
  std::lock_guard lock(mutex_);
  dateStyle_ = style;
  // Choosing a style discards any pattern, while setDateFormat leaves the styles in place; the
  // build prefers a non-empty pattern.
  pattern_.clear();
  stale_ = true;
}

void DateFormatter::setTimeStyle(Style style) {
  std::lock_guard lock(mutex_);
  timeStyle_ = style;
  pattern_.clear();
  stale_ = true;
}

void DateFormatter::setLocale(std::string localeId) {
  std::lock_guard lock(mutex_);
  locale_ = std::move(localeId);
  stale_ = true;
}

void DateFormatter::setTimeZone(std::string zoneId) {
  std::lock_guard lock(mutex_);
  zone_ = std::move(zoneId);
  stale_ = true;
}

void DateFormatter::setDefaultLocale(std::string localeId) {
  auto& d = defaults();
  std::lock_guard lock(d.mutex);
  d.locale = std::move(localeId);
  ++d.generation;
}

void DateFormatter::setDefaultTimeZone(std::string zoneId) {
  auto& d = defaults();
  std::lock_guard lock(d.mutex);
  d.zone = std::move(zoneId);
  ++d.generation;
}

DateFormatter::Icu* DateFormatter::formatterLocked() const {
  auto& d = defaults();
  // Read before taking d.mutex. If a default changes in between, the newer value is used but the
  // older generation is recorded, which only costs one extra rebuild.
  const uint64_t generation = d.generation.load();
  if (icu_ && !stale_ && builtForDefaults_ == generation) return icu_.get();

  std::string localeId = locale_;
  std::string zoneId = zone_;
  {
    std::lock_guard lock(d.mutex);
    // Precedence: the formatter's own id, then the process default, then ICU's default locale or
    // zone when both are empty.
    if (localeId.empty()) localeId = d.locale;
    if (zoneId.empty()) zoneId = d.zone;
  }
  const icu::Locale locale = localeId.empty() ? icu::Locale::getDefault() : icu::Locale(localeId.c_str());

  auto built = std::make_unique<Icu>();
  UErrorCode status = U_ZERO_ERROR;
  if (!pattern_.empty()) {
    built->format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_), locale, status);
  } else if (dateStyle_ != Style::none || timeStyle_ != Style::none) {
    built->format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_), locale));
  }
  // Any build failure leaves format null. The null result is cached too, so formatting yields
  // empty text and parsing yields nothing until a setting changes.
  if (U_FAILURE(status)) built->format.reset();
  if (built->format) {
    // Strict parsing rejects out-of-range fields instead of rolling them over into the next unit.
    built->format->setLenient(false);
    // An unknown zone id gives ICU's "unknown" zone, which behaves as GMT.
    built->format->adoptTimeZone(zoneId.empty() ? icu::TimeZone::createDefault()
                                                : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
  }
  icu_ = std::move(built);
  stale_ = false;
  builtForDefaults_ = generation;
  return icu_.get();
}

std::string DateFormatter::stringFromDate(Date date) const {
  std::lock_guard lock(mutex_);
  auto* icu = formatterLocked();
  if (!icu->format) return {};
  icu::UnicodeString text;
  // ICU counts milliseconds, so Date(1.5) is passed as 1500.
  icu->format->format(static_cast<UDate>(date.timeIntervalSince1970() * 1000.0), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
  if (text.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto* icu = formatterLocked();
  if (!icu->format) return std::nullopt;
  const icu::UnicodeString input =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::ParsePosition position(0);
  const UDate parsed = icu->format->parse(input, position);
  // The parse must use up the whole input: with pattern HH:mm, "12:30x" stops at index 5 of 6 and
  // is rejected.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  return Date(parsed / 1000.0);
}

}  // namespace kit
