/*
 * Turns reverse and forward geocoding requests into HTTP GETs, and their JSON replies into
 * placemarks. Both public methods build one query parameter and pass it to get. get appends the
 * parameter and the optional key to the configured URL, bounds time and reply size, and sends the
 * request through the given or shared URL session. placemarksFromReply maps the reply status and
 * each result's address components to kit placemarks, reporting failure through its error
 * out-parameter.
 */
#include "services/HttpGeocodingService.h"

#include <nlohmann/json.hpp>

#include "kit/foundation/DecimalText.h"
#include "kit/foundation/PercentEncoding.h"

namespace shell {
namespace {

// Returns the first component listing type among its types, in short or long form. A match lacking
// that form does not end the search, so a later component may answer.
std::optional<std::string> component(const nlohmann::json& components, const char* type, bool shortName) {
  for (const auto& c : components) {
    if (!c.is_object() || !c.contains("types") || !c["types"].is_array()) continue;
    for (const auto& t : c["types"]) {
      if (t.is_string() && t.get<std::string>() == type) {
        const char* key = shortName ? "short_name" : "long_name";
        if (c.contains(key) && c[key].is_string()) return c[key].get<std::string>();
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<kit::Placemark> placemarksFromReply(const std::string& body, std::optional<kit::GeocodeError>& error) {
  std::vector<kit::Placemark> placemarks;
  nlohmann::json reply;
  // A body that is not JSON counts as a network error, as does any status other than OK or
  // ZERO_RESULTS, including none.
  try {
    reply = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception&) {
    error = kit::GeocodeError{kit::GeocodeError::Code::network, "The geocoding reply is not JSON"};
    return placemarks;
  }
  std::string status = reply.is_object() && reply.contains("status") && reply["status"].is_string()
                           ? reply["status"].get<std::string>()
                           : "";
  if (status == "ZERO_RESULTS") {
    error = kit::GeocodeError{kit::GeocodeError::Code::noResult, "No result"};
    return placemarks;
  }
  if (status != "OK" || !reply.contains("results") || !reply["results"].is_array()) {
    error = kit::GeocodeError{kit::GeocodeError::Code::network,
                              "Geocoding failed: " + (status.empty() ? "no status" : status)};
    return placemarks;
  }
  for (const auto& r : reply["results"]) {
    if (!r.is_object()) continue;
    kit::Placemark p;
    nlohmann::json components = r.value("address_components", nlohmann::json::array());
    if (!components.is_array()) components = nlohmann::json::array();
    p.subThoroughfare = component(components, "street_number", false);
    p.thoroughfare = component(components, "route", false);
    p.locality = component(components, "locality", false);
    // The state-level area takes its short form; the other parts take long forms.
    p.administrativeArea = component(components, "administrative_area_level_1", true);
    p.postalCode = component(components, "postal_code", false);
    p.country = component(components, "country", false);
    if (r.contains("name") && r["name"].is_string()) {
      p.name = r["name"].get<std::string>();
    } else if (p.thoroughfare) {
      p.name = (p.subThoroughfare ? *p.subThoroughfare + " " : std::string()) + *p.thoroughfare;
    }
    // A result lacking a numeric position throws and is skipped. Accepted ones get time 0 and
    // accuracy 5.
    try {
      const auto& loc = r.at("geometry").at("location");
      p.location = kit::Location{{loc.at("lat").get<double>(), loc.at("lng").get<double>()}, 0, 5};
    } catch (const nlohmann::json::exception&) {
      continue;  // a result without a position names no place
    }
    p.fillAddressDictionary();
    placemarks.push_back(std::move(p));
  }
  // An OK reply with no usable result also ends as no result.
  if (placemarks.empty()) error = kit::GeocodeError{kit::GeocodeError::Code::noResult, "No result"};
  return placemarks;
}

HttpGeocodingService::HttpGeocodingService(std::string url, std::string key, std::shared_ptr<kit::URLSession> session)
    : url_(std::move(url)), key_(std::move(key)), session_(std::move(session)) {}

void HttpGeocodingService::reverseGeocode(const kit::Location& location, kit::GeocodeCompletion completion) {
  get("latlng=" + kit::decimalText(location.coordinate.latitude) + "," +
          kit::decimalText(location.coordinate.longitude),
      std::move(completion));
}

void HttpGeocodingService::geocodeAddress(const std::string& address, kit::GeocodeCompletion completion) {
  get("address=" + kit::percentEncode(address, kit::UrlCharacters::unreserved), std::move(completion));
}

void HttpGeocodingService::get(const std::string& query, kit::GeocodeCompletion completion) {
  // Example: a base .../geocode/json gets "?latlng=...", and a base already holding "?region=x"
  // gets "&latlng=...". The key follows, percent-encoded.
  std::string url = url_ + (url_.find('?') == std::string::npos ? "?" : "&") + query;
  if (!key_.empty()) url += "&key=" + kit::percentEncode(key_, kit::UrlCharacters::unreserved);
  kit::URLRequest request(url);
  request.timeoutInterval = 30;
  request.maximumBodyLength = kMaxReplyBytes;
  // The explicit session, when given, takes precedence over the shared one.
  auto session = session_ ? session_ : kit::URLSession::shared();
  session->dataTask(std::move(request), [completion = std::move(completion),
                                         key = key_](kit::Result<kit::DataResponse, kit::URLError> result) {
    if (!result.ok()) {
      std::string why = result.error().description;
      // The key is a secret: a transport message that quotes the address must not carry it on.
      for (size_t at; !key.empty() && (at = why.find(key)) != std::string::npos;) why.replace(at, key.size(), "...");
      completion({}, kit::GeocodeError{kit::GeocodeError::Code::network, why});
      return;
    }
    std::optional<kit::GeocodeError> problem;
    auto placemarks = placemarksFromReply(result->data, problem);
    // Both results are passed on, so a caller can get an empty list together with a noResult
    // error.
    completion(placemarks, problem);
  });
}

}  // namespace shell
