/*
 * Turns directions-service replies into one leg's distance and time plus the routes' encoded
 * overview paths, and builds the request URL and the total labels. readDirections is the entry
 * point: it caps the reply size, parses the reply and records whether routes is missing, empty or
 * present. It then reads the first leg of the first route and decodes each route's overview line.
 * Numeric value fields are preferred, and the human-readable texts are parsed only when those are
 * missing or not finite.
 */
#include "map/RouteLegs.h"

#include <charconv>
#include <cmath>

#include "kit/foundation/DecimalText.h"
#include "kit/foundation/PercentEncoding.h"

namespace routelegs {
namespace {

// Splits on spaces only and drops runs of them, so "  12  km " gives "12" and "km".
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// A plain decimal number: an optional minus, digits with at most one point, nothing else.
std::optional<double> plainDecimal(std::string_view word) {
  size_t digits = 0;
  size_t points = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else if (!(c == '-' && i == 0)) {
      return std::nullopt;
    }
  }
  // A lone "-" has no digit and "1.2.3" has two points, so both fail. from_chars in fixed format
  // then rejects anything it cannot read to the end.
  if (digits == 0 || points > 1) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// A number as the service writes it in a text, thousands separated by commas.
std::optional<double> textNumber(std::string_view word) {
  // Commas are dropped wherever they stand, so "1,234.5" becomes 1234.5.
  std::string plain;
  for (char c : word) {
    if (c != ',') plain += c;
  }
  return plainDecimal(plain);
}

// Units match exactly and case-sensitively; an unknown unit gives no factor.
std::optional<double> unitFactor(std::string_view unit, std::initializer_list<std::pair<const char*, double>> units) {
  for (const auto& [name, factor] : units) {
    if (unit == name) return factor;
  }
  return std::nullopt;
}

// Gives null when reply.list finds no routes list, or when any entry is not an object, so one bad
// entry counts the whole list as missing.
const nlohmann::json* routesList(const ServerReply& reply) {
  const nlohmann::json* routes = reply.list("routes");
  if (!routes) return nullptr;
  for (const auto& route : *routes) {
    if (!route.is_object()) return nullptr;
  }
  return routes;
}

}  // namespace

// Uses fixed notation and adds ".0" to a whole finite value, so 77 becomes "77.0". A value whose
// fixed digits overflow the 64-character buffer, such as 1e300, falls back to decimalText.
std::string coordinateText(double degrees) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed);
  if (error != std::errc()) return kit::decimalText(degrees);
  std::string text(buffer, end);
  if (std::isfinite(degrees) && text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string directionsRequestURL(const std::string& directionsURL, kit::Coordinate origin, kit::Coordinate destination,
                                 const std::string& key) {
  // Only the key is percent-encoded, since coordinate texts hold just digits, a point and a minus.
  // For example, origin (12.5, 77) gives "origin=12.5,77.0".
  return directionsURL + "?origin=" + coordinateText(origin.latitude) + "," + coordinateText(origin.longitude) +
         "&destination=" + coordinateText(destination.latitude) + "," + coordinateText(destination.longitude) +
         "&sensor=false&mode=DRIVING&key=" + kit::percentEncode(key, kit::UrlCharacters::unreserved);
}

std::optional<double> leadingNumber(std::string_view text) {
  // Reads the text before the first space as a plain decimal: "12.5 km" gives 12.5, but "1,234 km"
  // gives nothing because commas are not accepted here.
  size_t blank = text.find(' ');
  return plainDecimal(text.substr(0, blank));
}

std::optional<double> kilometresOfText(std::string_view text) {
  auto parts = words(text);
  // One word is taken as kilometres. Two words are a number and a unit, so "1,234 m" gives 1.234.
  // More words give nothing.
  if (parts.empty() || parts.size() > 2) return std::nullopt;
  auto number = textNumber(parts[0]);
  if (!number) return std::nullopt;
  if (parts.size() == 1) return number;
  auto factor = unitFactor(parts[1], {{"km", 1.0}, {"m", 0.001}, {"mi", 1.609344}, {"ft", 0.0003048}});
  if (!factor) return std::nullopt;
  return *number * *factor;
}

std::optional<double> minutesOfText(std::string_view text) {
  auto parts = words(text);
  if (parts.empty()) return std::nullopt;
  // One word is taken as minutes. Otherwise words pair as number and unit and are summed: "1 hour
  // 5 mins" gives 65 and "2 days 3 hours" gives 3060. An odd word count or an unknown unit fails
  // the whole text.
  if (parts.size() == 1) return textNumber(parts[0]);
  if (parts.size() % 2 != 0) return std::nullopt;
  double minutes = 0;
  for (size_t i = 0; i < parts.size(); i += 2) {
    auto number = textNumber(parts[i]);
    auto factor = unitFactor(parts[i + 1], {{"day", 1440.0},
                                            {"days", 1440.0},
                                            {"hour", 60.0},
                                            {"hours", 60.0},
                                            {"hr", 60.0},
                                            {"hrs", 60.0},
                                            {"min", 1.0},
                                            {"mins", 1.0},
                                            {"sec", 1.0 / 60},
                                            {"secs", 1.0 / 60}});
    if (!number || !factor) return std::nullopt;
    minutes += *number * *factor;
  }
  return minutes;
}

RoutesShape routesShape(const ServerReply& reply) {
  const nlohmann::json* routes = routesList(reply);
  if (!routes) return RoutesShape::missing;
  return routes->empty() ? RoutesShape::empty : RoutesShape::present;
}

std::optional<Leg> readLeg(const ServerReply& reply) {
  if (routesShape(reply) != RoutesShape::present) return std::nullopt;
  // Only the first leg of the first route is read. If it is not an object, the empty value makes
  // every field below missing, so both texts are empty and both numbers end up absent.
  JsonValue leg = reply["routes"].at(0)["legs"].at(0);
  if (!leg.isObject()) leg = JsonValue();
  Leg out;
  out.distanceText = leg["distance"]["text"].text().value_or("");
  out.durationText = leg["duration"]["text"].text().value_or("");
  // For example, 12345 metres gives 12.345 km and 3900 seconds gives 65 minutes.
  if (auto metres = leg["distance"]["value"].number(); metres && std::isfinite(*metres)) {
    out.kilometres = *metres / 1000;
  } else {
    out.kilometres = kilometresOfText(out.distanceText);
  }
  if (auto seconds = leg["duration"]["value"].number(); seconds && std::isfinite(*seconds)) {
    out.minutes = *seconds / 60;
  } else {
    out.minutes = minutesOfText(out.durationText);
  }
  return out;
}

std::vector<std::optional<std::string>> overviewPolylines(const ServerReply& reply) {
  std::vector<std::optional<std::string>> lines;
  for (const JsonValue& route : reply["routes"].elements())
    lines.push_back(route["overview_polyline"]["points"].text());
  return lines;
}

kit::Result<Directions> readDirections(std::string_view bytes) {
  // The size is checked before parsing, and the message states the cap in whole MB.
  if (bytes.size() > kMaxDirectionsReplyBytes) {
    return kit::failure("the reply holds " + std::to_string(bytes.size()) + " bytes, more than the " +
                        std::to_string(kMaxDirectionsReplyBytes / (1024 * 1024)) + " MB a route's directions may have");
  }
  auto reply = ServerReply::parse(bytes);
  if (!reply.ok()) return kit::failure(reply.error());
  Directions directions{*reply, routesShape(*reply), readLeg(*reply), {}};
  for (auto& text : overviewPolylines(*reply)) {
    OverviewLine line;
    // A route without overview text keeps no path and is not marked unreadable, while a text that
    // does not decode is marked unreadable, so the two cases stay apart.
    if (text) {
      line.path = kit::Path::fromEncodedPath(*text);
      line.unreadable = !line.path;
    }
    directions.lines.push_back(std::move(line));
  }
  return directions;
}

// Rounds half away from zero at two places: 65 / 60 = 1.0833 gives 1.08.
double twoDecimals(double x) { return std::round(x * 100) / 100; }

std::string numberText(double x) { return kit::decimalText(x); }

std::string distanceLabel(double kilometres) { return numberText(twoDecimals(kilometres)) + " KM"; }

std::string durationLabel(double minutes) {
  // Above 60 minutes the label switches to hours, so 65 gives "1.08 hrs" while exactly 60 gives
  // "60 minutes".
  if (minutes > 60) return numberText(twoDecimals(minutes / 60)) + " hrs";
  return numberText(twoDecimals(minutes)) + " minutes";
}

}  // namespace routelegs
