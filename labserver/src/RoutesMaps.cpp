// The map service's directions and geocoding, answered from the demo data's places.

#include <httplib.h>
#include "Maps.h"

#include "Routes.h"

namespace labserver {
namespace {

std::string statusOf(const Json& body) {
  auto found = body.find("status");
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

Reply directions(Exchange& exchange) {
  Json body = directionsReply(exchange.query, exchange.state.addressBook());
  int status = statusOf(body) == "OK" ? 200 : 400;
  return jsonReply(status, std::move(body));
}

Reply geocode(Exchange& exchange) {
  Json body = geocodeReply(exchange.query, exchange.state.addressBook());
  int status = statusOf(body) == "INVALID_REQUEST" ? 400 : 200;
  return jsonReply(status, std::move(body));
}

}  // namespace labserver
