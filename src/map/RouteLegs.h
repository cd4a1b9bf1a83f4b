#pragma once

// What the route map reads from a directions reply and how it shows it, without views: the
// request's address, one leg's distance and time, and the two-decimal texts of the labels.
//
//   auto url = directionsRequestURL(base, {45.5, -73.25}, {45.51, -73.2}, key);
//   if (auto leg = readLeg(reply)) { totalKm += leg->kilometres; totalMinutes += leg->minutes; }
//   lblTotalKm->setText(distanceLabel(totalKm));   // "18.02 KM"
//
// A leg is measured by the numbers the service gives beside its texts (distance in metres,
// duration in seconds). When a number is missing the text is read with its units ("800 m" is
// 0.8 km, "1 hour 5 mins" is 65 minutes), so a leg never counts metres as kilometres.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Result.h"
#include "kit/location/Coordinate.h"
#include "kit/maps/Path.h"
#include "net/ServerReply.h"

namespace routelegs {

// The text of a coordinate in the request: the shortest decimal text that reads back as the
// same double, never in exponent form, whole numbers with one decimal place ("0.0", "-33.8").
std::string coordinateText(double degrees);

// `directionsURL` (the service's address up to ".../directions/json") with the query origin,
// destination, sensor, mode and key, in that order. The key is written as one query value.
std::string directionsRequestURL(const std::string& directionsURL, kit::Coordinate origin, kit::Coordinate destination,
                                 const std::string& key);

// The number a text starts with: its first blank-separated word read whole as a plain decimal
// number ("12.34 km" -> 12.34); nothing when that word is not one.
std::optional<double> leadingNumber(std::string_view text);

// A distance text in kilometres, by its unit ("7.5 km", "800 m", "3.1 mi", "500 ft"; a number
// with no unit is kilometres). Thousands separators are allowed ("1,234 km").
std::optional<double> kilometresOfText(std::string_view text);
// A duration text in minutes ("14 mins", "1 hour 5 mins", "2 days 3 hours", "45 secs").
std::optional<double> minutesOfText(std::string_view text);

// One leg of a reply: the first leg of its first route.
struct Leg {
  std::string distanceText;          // "" when missing
  std::string durationText;          // "" when missing
  std::optional<double> kilometres;  // nothing when neither the number nor the text tells
  std::optional<double> minutes;
};

// What the routes of a reply hold.
enum class RoutesShape { missing, empty, present };
RoutesShape routesShape(const ServerReply& reply);

// The first leg of the first route (empty texts and no numbers along a missing step); nothing
// unless "routes" is a non-empty list of objects.
std::optional<Leg> readLeg(const ServerReply& reply);

// Every route's encoded overview line, in order; nothing for a route without one as text.
std::vector<std::optional<std::string>> overviewPolylines(const ServerReply& reply);

// The most a directions reply may hold. One leg's reply, steps and all, is tens of kilobytes and
// a continent-long one about a megabyte; anything larger is refused: by the session as it
// streams (the request's maximumBodyLength), and by readDirections from any other source.
inline constexpr size_t kMaxDirectionsReplyBytes = 4 * 1024 * 1024;

// One route's overview line as read: its points, or why it cannot be drawn.
struct OverviewLine {
  std::optional<kit::Path> path;  // nothing: the route has no line as text, or it cannot be read
  bool unreadable = false;        // the encoded text is not a path
};

// All the route map takes from one directions reply, read from its bytes off the main thread
// (the session's queue), so that the main thread only shows it: the reply (for the console),
// what its routes hold, the first leg and every route's line decoded.
struct Directions {
  ServerReply reply;
  RoutesShape shape = RoutesShape::missing;
  std::optional<Leg> leg;
  std::vector<OverviewLine> lines;
};

// The directions in `bytes`; why not when they are larger than kMaxDirectionsReplyBytes or not
// a JSON object.
kit::Result<Directions> readDirections(std::string_view bytes);

// x to two decimals, halves away from zero.
double twoDecimals(double x);
// The text of a shown number: the shortest decimal text, whole numbers with ".0".
std::string numberText(double x);
// "18.02 KM".
std::string distanceLabel(double kilometres);
// Over 60 minutes: hours with " hrs" ("1.25 hrs"); otherwise minutes ("45.0 minutes").
std::string durationLabel(double minutes);

}  // namespace routelegs
