#pragma once

// Stand-ins for the map service's web APIs that the application and the desktop shell use:
// driving directions between two coordinates (a straight-line estimate), and geocoding over
// the demo address book.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ApiTypes.h"
#include "Model.h"
#include "Polyline.h"

namespace labserver {

// "39.96,-82.99" (blanks around either number allowed); nothing for anything else or a
// coordinate out of range.
std::optional<LatLng> parseLatLng(std::string_view text);

// Great-circle distance in metres.
double distanceMetres(LatLng from, LatLng to);

// The map service's wording: "850 m", "7.5 km", "124 km"; "1 min", "14 mins", "1 hour 5 mins".
std::string distanceText(double metres);
std::string durationText(double seconds);

// The reply of /maps/api/directions/json for the query origin, destination, mode, key: one
// route of one leg along the straight line, or status "INVALID_REQUEST" when the origin or the
// destination is missing or not a coordinate.
Json directionsReply(const std::vector<FormField>& query, const std::vector<Place>& addressBook);

// The reply of /geocode/json: latlng=LAT,LNG gives the nearest place within 50 km (none farther
// away), address=TEXT every place
// whose name or address contains the text (ignoring case); "ZERO_RESULTS" when nothing fits,
// "INVALID_REQUEST" when neither is given or latlng is not a coordinate.
Json geocodeReply(const std::vector<FormField>& query, const std::vector<Place>& addressBook);

}  // namespace labserver
