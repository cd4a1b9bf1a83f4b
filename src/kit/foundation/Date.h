#pragma once

// A moment in time: seconds since 1970-01-01T00:00:00Z, as a double. "Now" is the installed
// clock's now, so dates shown and sent follow the test clock.

#include <compare>

namespace kit {

class Date {
 public:
  Date() = default;
  explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}

  static Date now();

  double timeIntervalSince1970() const { return seconds_; }
  double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
  Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

  friend auto operator<=>(const Date&, const Date&) = default;

 private:
  double seconds_ = 0;
};

}  // namespace kit
