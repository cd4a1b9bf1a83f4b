/*
 * Answers directions and geocoding queries from a request's form fields and an in-memory list of
 * places, building JSON in the layout of the map service's replies. A directions request is
 * checked field by field (origin, destination, then mode). The great-circle distance between the
 * two points then gives the distance, a duration at a fixed speed per mode, and a straight
 * polyline, and the nearest place within 150 m names each end. Geocoding either picks the single
 * place nearest a coordinate, within 50 km, or matches text against place names and addresses
 * ignoring case, keeping up to ten results. No state is kept between calls.
 */
#include "Maps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Args.h"

namespace labserver {
namespace {

// Mean Earth radius, used by the haversine formula in distanceMetres.
constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kPi = 3.14159265358979323846;
// Places this close to a coordinate lend it their address.
constexpr double kAddressRadiusMetres = 150;

// Returns the first field with exactly this name (case-sensitive), so only the first of a repeated
// parameter counts; null when it is absent. The pointer points into `query` and is valid only
// while `query` lives.
const std::string* queryValue(const std::vector<FormField>& query, std::string_view name) {
  for (const FormField& field : query) {
    if (field.name == name) return &field.value;
  }
  return nullptr;
}

// Accepts only a whole number after trimming. `end` must reach the end of the text, so "39.9x" is
// refused. An empty text, a leading '+' (which from_chars does not take), and inf or nan are
// refused as well.
std::optional<double> parseNumber(std::string_view text) {
  std::string clean = trimmed(text);
  double value = 0;
  auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (clean.empty() || error != std::errc() || end != clean.data() + clean.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

Json latLngJson(LatLng point) { return Json{{"lat", point.lat}, {"lng", point.lng}}; }

LatLng placePoint(const Place& place) { return {place.lat, place.lng}; }

// Lowers ASCII letters byte by byte. The unsigned char parameter keeps bytes above 127 (UTF-8) out
// of tolower's undefined negative range.
std::string lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Names a coordinate by the closest place at most kAddressRadiusMetres away; with `<=`, a later
// place at an equal distance wins the tie. When no place is that close, the coordinate itself is
// the text, six decimals each, e.g. "39.961176,-82.998794".
std::string addressNear(LatLng point, const std::vector<Place>& book) {
  const Place* nearest = nullptr;
  double best = kAddressRadiusMetres;
  for (const Place& place : book) {
    double d = distanceMetres(point, placePoint(place));
    if (d <= best) {
      best = d;
      nearest = &place;
    }
  }
  if (nearest != nullptr) return nearest->formattedAddress();
  char text[64];
  std::snprintf(text, sizeof text, "%.6f,%.6f", point.lat, point.lng);
  return text;
}

// Metres per second by travel mode; nothing for a mode the service does not know.
std::optional<double> speedFor(const std::string& mode) {
  // Speeds are km/h divided by 3.6, and an empty mode means driving. For example, 40 km/h is about
  // 11.1 m/s, so a 10 km trip lasts 900 s ("15 mins"). The mode is compared lower-cased, so
  // "Walking" is known.
  std::string m = lowercase(mode);
  if (m.empty() || m == "driving") return 40.0 / 3.6;
  if (m == "bicycling") return 15.0 / 3.6;
  if (m == "transit") return 25.0 / 3.6;
  if (m == "walking") return 5.0 / 3.6;
  return std::nullopt;
}

// How far from a demo address a point may lie and still be geocoded to it: the whole demo area
// and its suburbs, not another city.
constexpr double kReverseGeocodeReachMetres = 50'000;

// Used only for directions: every error reply keeps an empty `routes` array next to the
// INVALID_REQUEST status.
Json invalidRequest(const std::string& message) {
  return Json{{"error_message", message}, {"routes", Json::array()}, {"status", "INVALID_REQUEST"}};
}

// Builds one geocoding result. `index` is the place's position in the address book, so place_id
// stays the same between calls while the book's order does. Components whose long name is empty
// are left out.
Json geocodeResult(const Place& place, size_t index) {
  Json components = Json::array();
  auto add = [&](const std::string& longName, const std::string& shortName, Json types) {
    if (!longName.empty()) components.push_back({{"long_name", longName}, {"short_name", shortName}, {"types", types}});
  };
  add(place.name, place.name, {"point_of_interest", "establishment"});
  // A street that starts with a digit and contains a blank is split at its first blank: "1450
  // Maple Grove Rd" gives street_number "1450" and route "Maple Grove Rd". Any other street is the
  // route as a whole.
  size_t blank = place.street.find(' ');
  bool numbered = blank != std::string::npos && blank > 0 && std::isdigit(static_cast<unsigned char>(place.street[0]));
  if (numbered) {
    add(place.street.substr(0, blank), place.street.substr(0, blank), {"street_number"});
    add(place.street.substr(blank + 1), place.street.substr(blank + 1), {"route"});
  } else {
    add(place.street, place.street, {"route"});
  }
  add(place.street, place.street, {"street_address"});
  add(place.city, place.city, {"locality", "political"});
  add(place.state, place.stateCode, {"administrative_area_level_1", "political"});
  add(place.country, place.countryCode, {"country", "political"});
  add(place.zip, place.zip, {"postal_code"});
  // The viewport is a fixed box reaching 0.0015 degrees to each side of the point.
  constexpr double kViewport = 0.0015;
  return Json{{"address_components", std::move(components)},
              {"formatted_address", place.formattedAddress()},
              {"name", place.name},
              {"geometry",
               {{"location", latLngJson(placePoint(place))},
                {"location_type", "ROOFTOP"},
                {"viewport",
                 {{"northeast", latLngJson({place.lat + kViewport, place.lng + kViewport})},
                  {"southwest", latLngJson({place.lat - kViewport, place.lng - kViewport})}}}}},
              {"place_id", "corvane-place-" + std::to_string(index)},
              {"types", {"establishment", "point_of_interest"}}};
}

}  // namespace

// Exactly one comma is allowed, so "1,2,3" and "1" fail. Each side goes through parseNumber, which
// trims blanks. Bounds are inclusive: 90,180 passes and 90.1,0 does not.
std::optional<LatLng> parseLatLng(std::string_view text) {
  size_t comma = text.find(',');
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
  std::optional<double> lat = parseNumber(text.substr(0, comma));
  std::optional<double> lng = parseNumber(text.substr(comma + 1));
  if (!lat || !lng || *lat < -90 || *lat > 90 || *lng < -180 || *lng > 180) return std::nullopt;
  return LatLng{*lat, *lng};
}

// Haversine formula: `a` is the squared half-chord between the points, and min(1.0, …) keeps
// rounding from pushing sqrt(a) out of asin's domain for nearly antipodal points. One degree of
// latitude comes to about 111,195 m.
double distanceMetres(LatLng from, LatLng to) {
  auto radians = [](double degrees) { return degrees * kPi / 180.0; };
  double dLat = radians(to.lat - from.lat);
  double dLng = radians(to.lng - from.lng);
  double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
             std::cos(radians(from.lat)) * std::cos(radians(to.lat)) * std::sin(dLng / 2) * std::sin(dLng / 2);
  return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(a)));
}

std::string distanceText(double metres) {
  char text[32];
  if (metres < 1000) {
    std::snprintf(text, sizeof text, "%d m", static_cast<int>(std::lround(metres)));
  } else if (metres < 100000) {
    std::snprintf(text, sizeof text, "%.1f km", metres / 1000);
  } else {
    std::snprintf(text, sizeof text, "%ld km", std::lround(metres / 1000));
  }
  return text;
}

// Rounds to whole minutes, never below 1, so 20 s reads "1 min". From 60 minutes on, the text is
// hours plus any leftover minutes: 3900 s is 65 min and gives "1 hour 5 mins", while 7200 s gives
// just "2 hours".
std::string durationText(double seconds) {
  long minutes = std::max(1L, std::lround(seconds / 60));
  auto plural = [](long n, const char* one, const char* many) {
    std::string text = std::to_string(n);
    text += n == 1 ? one : many;
    return text;
  };
  if (minutes < 60) return plural(minutes, " min", " mins");
  long hours = minutes / 60;
  long rest = minutes % 60;
  std::string text = plural(hours, " hour", " hours");
  if (rest > 0) {
    text += ' ';
    text += plural(rest, " min", " mins");
  }
  return text;
}

// Checks run in this order: origin present, destination present, origin a coordinate, destination
// a coordinate, mode known. The first failure becomes the reply, and a parameter of blanks only
// counts as missing.
Json directionsReply(const std::vector<FormField>& query, const std::vector<Place>& addressBook) {
  const std::string* originText = queryValue(query, "origin");
  const std::string* destinationText = queryValue(query, "destination");
  if (originText == nullptr || trimmed(*originText).empty()) return invalidRequest("Missing the 'origin' parameter.");
  if (destinationText == nullptr || trimmed(*destinationText).empty()) {
    return invalidRequest("Missing the 'destination' parameter.");
  }
  std::optional<LatLng> origin = parseLatLng(*originText);
  if (!origin) return invalidRequest("Invalid 'origin' parameter: expected latitude,longitude.");
  std::optional<LatLng> destination = parseLatLng(*destinationText);
  if (!destination) return invalidRequest("Invalid 'destination' parameter: expected latitude,longitude.");
  const std::string* modeText = queryValue(query, "mode");
  // The mode is trimmed but keeps its case: "Walking" passes speedFor and becomes travel_mode
  // "WALKING".
  std::string mode = modeText == nullptr ? std::string() : trimmed(*modeText);
  std::optional<double> speed = speedFor(mode);
  if (!speed) return invalidRequest("Invalid 'mode' parameter.");
  std::string travelMode = mode.empty() ? "DRIVING" : mode;
  std::transform(travelMode.begin(), travelMode.end(), travelMode.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });

  double metres = distanceMetres(*origin, *destination);
  double seconds = metres / *speed;
  // The straight line, with a point every kilometre or so, so a drawn route has some body.
  int segments = std::clamp(static_cast<int>(std::ceil(metres / 1000)), 1, 50);
  std::vector<LatLng> path;
  for (int i = 0; i <= segments; ++i) {
    double t = static_cast<double>(i) / segments;
    path.push_back(
        {origin->lat + (destination->lat - origin->lat) * t, origin->lng + (destination->lng - origin->lng) * t});
  }
  // The same encoded points serve both the single step and the route's overview polyline.
  std::string points = encodePolyline(path);
  // The value fields hold whole metres and seconds, while the text fields hold distanceText's and
  // durationText's rounded wording.
  Json distance{{"text", distanceText(metres)}, {"value", std::lround(metres)}};
  Json duration{{"text", durationText(seconds)}, {"value", std::lround(seconds)}};
  std::string startAddress = addressNear(*origin, addressBook);
  std::string endAddress = addressNear(*destination, addressBook);
  Json step{{"distance", distance},
            {"duration", duration},
            {"start_location", latLngJson(*origin)},
            {"end_location", latLngJson(*destination)},
            {"html_instructions", "Head toward <b>" + endAddress + "</b>"},
            {"polyline", {{"points", points}}},
            {"travel_mode", travelMode}};
  Json leg{{"distance", distance},
           {"duration", duration},
           {"start_address", startAddress},
           {"start_location", latLngJson(*origin)},
           {"end_address", endAddress},
           {"end_location", latLngJson(*destination)},
           {"steps", Json::array({std::move(step)})},
           {"traffic_speed_entry", Json::array()},
           {"via_waypoint", Json::array()}};
  // The bounds are the component-wise maximum and minimum of the two end points.
  Json bounds{
      {"northeast", latLngJson({std::max(origin->lat, destination->lat), std::max(origin->lng, destination->lng)})},
      {"southwest", latLngJson({std::min(origin->lat, destination->lat), std::min(origin->lng, destination->lng)})}};
  Json route{{"bounds", std::move(bounds)},
             {"copyrights", "Corvane demo map data"},
             {"legs", Json::array({std::move(leg)})},
             {"overview_polyline", {{"points", points}}},
             {"summary", "Straight line"},
             {"warnings", Json::array()},
             {"waypoint_order", Json::array()}};
  // Both waypoints get the same fixed geocoder entry; no lookup is made for them.
  Json waypoint{{"geocoder_status", "OK"}, {"types", {"street_address"}}};
  return Json{{"geocoded_waypoints", Json::array({waypoint, waypoint})},
              {"routes", Json::array({std::move(route)})},
              {"status", "OK"}};
}

// When both parameters are given, latlng wins. An address that is empty after trimming counts as
// absent and gives INVALID_REQUEST.
Json geocodeReply(const std::vector<FormField>& query, const std::vector<Place>& addressBook) {
  const std::string* latlng = queryValue(query, "latlng");
  const std::string* address = queryValue(query, "address");
  Json results = Json::array();
  if (latlng != nullptr) {
    std::optional<LatLng> point = parseLatLng(*latlng);
    if (!point)
      return Json{
          {"error_message", "Invalid 'latlng' parameter."}, {"results", results}, {"status", "INVALID_REQUEST"}};
    // `nearest == size()` marks that no candidate has been seen yet, so the first place is always
    // taken and later ones only when strictly closer; on a tie the earlier place stays. An empty
    // book leaves nearest at size(), which gives ZERO_RESULTS.
    size_t nearest = addressBook.size();
    double best = 0;
    for (size_t i = 0; i < addressBook.size(); ++i) {
      double d = distanceMetres(*point, placePoint(addressBook[i]));
      if (nearest == addressBook.size() || d < best) {
        nearest = i;
        best = d;
      }
    }
    // Like the real service, a point far from every address (the sea off 0,0) names no place.
    if (nearest < addressBook.size() && best <= kReverseGeocodeReachMetres) {
      results.push_back(geocodeResult(addressBook[nearest], nearest));
    }
  } else if (address != nullptr && !trimmed(*address).empty()) {
    // Plain substring search on lower-cased text, so "maple" matches "1450 Maple Grove Rd".
    // Results keep address-book order and stop at ten.
    std::string needle = lowercase(trimmed(*address));
    for (size_t i = 0; i < addressBook.size() && results.size() < 10; ++i) {
      const Place& place = addressBook[i];
      if (lowercase(place.name).find(needle) != std::string::npos ||
          lowercase(place.formattedAddress()).find(needle) != std::string::npos) {
        results.push_back(geocodeResult(place, i));
      }
    }
  } else {
    return Json{{"error_message", "Missing the 'latlng' or 'address' parameter."},
                {"results", results},
                {"status", "INVALID_REQUEST"}};
  }
  std::string status = results.empty() ? "ZERO_RESULTS" : "OK";
  return Json{{"results", std::move(results)}, {"status", status}};
}

}  // namespace labserver
