#pragma once

// The draw moment of the collection pop-ups: a day wheel and a time wheel, neither later than
// the moment the pop-up opened, sent together as one "yyyy-MM-dd HH:mm:ss".
//
// The time wheel turns on a whole date, so its stop at the opening moment only means "not
// later than now" on the opening day. Once a day is chosen, the pop-up moves its time wheel onto
// that day: a draw made yesterday at 15:00 can be entered at 14:30 today.
//
//   void dateDonePicker() {
//     chosenDay_ = dayWheel->date();
//     if (auto capped = followChosenDay(*timeWheel, chosenDay_, chosenTime_, openedAt_)) {
//       chosenTime_ = *capped;  // and show it in the time field
//     }
//   }

#include <optional>
#include <string>

#include "kit/foundation/Date.h"
#include "kit/ui/DatePicker.h"
#include "net/FormField.h"

// The draw moment sent to the server: the day of `chosenDate` and the time of day of
// `chosenTime`, "yyyy-MM-dd HH:mm:ss" in the device's time zone, Gregorian digits whatever the
// device's language, so the server always reads one format.
std::string drawDateToSend(kit::Date chosenDate, kit::Date chosenTime);

// The moment on the day of `day` at the time of day of `time` (to the second), in the device's
// time zone; nothing when that day has no such time (a clock change skipped it).
std::optional<kit::Date> sameTimeOnDay(kit::Date day, kit::Date time);

// A draw time as the time field shows it once its wheel was used: the device locale's medium
// time style, without a date ("3:00:00 PM").
std::string mediumTimeText(kit::Date time);

// After a day was chosen: moves `timeWheel` onto `day`, keeping the time of day it shows (its
// maximum, the opening moment, then stops it only on the opening day). A time chosen earlier
// that would lie after `openedAt` on the new day becomes `openedAt`, as the wheel would have
// stopped there: returns that time, or nothing when `chosenTime` stands.
std::optional<kit::Date> followChosenDay(kit::DatePicker& timeWheel, kit::Date day, kit::Date chosenTime,
                                         kit::Date openedAt);

// A moment a form takes for itself as it opens and the person may set on its wheels, as a field:
// filled in by the form while it still is the opening moment, the person's once they set
// another (a corrected time is a request of its own).
inline FormField momentField(std::string key, std::string sent, const std::string& opening) {
  const bool untouched = sent == opening;
  return {std::move(key), std::move(sent), untouched};
}
