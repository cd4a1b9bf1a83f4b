// The route map's directions: one request per leg and one per tapped stop, the route's totals,
// and the tapped stop's labels, route line and info window.

#include <cstdlib>

#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/maps/MapServices.h"
#include "kit/maps/Path.h"
#include "kit/net/URLSession.h"
#include "map/MapViewController.h"
#include "map/MarkerInfoView.h"
#include "map/RouteLegs.h"
#include "net/Reachability.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "net/Utility.h"
#include "ui/NibLoading.h"
#include "ui/ToastAndOverlay.h"

namespace {

constexpr double kDirectionsTimeout = 60.0;
constexpr double kRouteLineWidth = 6;

// The index a stop marker carries in its snippet; nothing for any other marker.
std::optional<size_t> stopIndexOf(const kit::Marker& marker, size_t stopCount) {
  if (!marker.snippet() || marker.snippet()->empty()) return std::nullopt;
  const std::string& text = *marker.snippet();
  char* end = nullptr;
  errno = 0;
  unsigned long long index = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size() || text.front() == '-' || text.front() == '+' ||
      text.front() == ' ' || index >= stopCount) {
    return std::nullopt;
  }
  return static_cast<size_t>(index);
}

}  // namespace

void MapViewController::requestDirections(double originLatitude, double originLongitude, double destinationLatitude,
                                          double destinationLongitude, DirectionsHandler handler) {
  if (!isConnectedToNetwork()) {
    showNoInternetAlert(*this);
    return;
  }
  const std::string address = directionsURL();
  if (address.empty()) {
    kit::console("No directions service is set (directionsURL): no route is asked for");
    return;
  }
  progressOverlay::start();

  kit::URLRequest request(routelegs::directionsRequestURL(address, {originLatitude, originLongitude},
                                                          {destinationLatitude, destinationLongitude},
                                                          kit::MapServices::apiKey()));
  request.method = "POST";
  request.setValue("application/x-www-form-urlencoded", "Content-Type");
  request.timeoutInterval = kDirectionsTimeout;
  request.cachePolicy = kit::CachePolicy::useProtocolCachePolicy;

  // A pending request keeps the screen alive until its reply has been handled.
  kit::URLSession::shared()->dataTask(
      std::move(request),
      [self = sharedAs<MapViewController>(), handler](kit::Result<kit::DataResponse, kit::URLError> result) mutable {
        if (!result.ok()) {
          kit::MainQueue::main().async([] { progressOverlay::stop(); });
          return;
        }
        auto reply = ServerReply::parse(result->data);
        kit::MainQueue::main().async([self = std::move(self), handler, reply = std::move(reply)] {
          if (!reply.ok()) {
            kit::console("Directions reply error: " + reply.error());
            progressOverlay::stop();
            return;
          }
          ((*self).*handler)(*reply);
        });
      });
}

void MapViewController::applyLegTotals(const ServerReply& reply) {
  printServerReply(reply);
  progressOverlay::stop();
  switch (routelegs::routesShape(reply)) {
    case routelegs::RoutesShape::missing: return;
    case routelegs::RoutesShape::empty: kit::console("Route Not Found"); return;
    case routelegs::RoutesShape::present: break;
  }
  const auto leg = routelegs::readLeg(reply);
  totalDistance += leg->kilometres.value_or(0);
  totalTime += leg->minutes.value_or(0);
  lblTotalKm->setText(routelegs::distanceLabel(totalDistance));
  lblTotalHrs->setText(routelegs::durationLabel(totalTime));
}

void MapViewController::drawMarkerRoute(const ServerReply& reply) {
  printServerReply(reply);
  progressOverlay::stop();
  const auto leg = routelegs::readLeg(reply);
  if (!leg) return;
  lblMarkerKM->setText(leg->kilometres ? routelegs::distanceLabel(*leg->kilometres) : std::string(" KM"));
  lblMarkerTime->setText(routelegs::durationLabel(leg->minutes.value_or(0)));

  oldPolyline->setMap(nullptr);
  for (const auto& points : routelegs::overviewPolylines(reply)) {
    if (!points) continue;
    auto path = kit::Path::fromEncodedPath(*points);
    if (!path) {
      kit::console("Route line not drawn: its encoded path cannot be read");
      continue;
    }
    if (path->empty()) continue;  // nothing to draw
    auto line = kit::Polyline::make(std::move(*path));
    line->setStrokeWidth(kRouteLineWidth);
    line->setStrokeColor(kit::Color::rgb(0, 0, 255));
    line->setMap(mapView);
    oldPolyline = line;
  }
}

std::shared_ptr<kit::View> MapViewController::makeMarkerInfoView(const std::shared_ptr<kit::Marker>& marker) {
  auto infoView = std::dynamic_pointer_cast<MarkerInfoView>(loadViewFromNib("MarkerInfoView"));
  if (!infoView || !marker) return nullptr;
  const auto index = stopIndexOf(*marker, arrClientDetails.size());
  if (!index) return nullptr;
  const ClientDetail& stop = arrClientDetails[*index];
  if (infoView->nameLabel) infoView->nameLabel->setText(stop.clientName.value_or(""));
  lblAddress->setText(stop.address.value_or(""));
  lblHashTag->setText("Stops " + std::to_string(*index + 1));
  if (hasOwnPosition_ && stop.clientLatitude && stop.clientLongitude) {
    requestDirections(currentLocation.latitude, currentLocation.longitude, *stop.clientLatitude, *stop.clientLongitude,
                      &MapViewController::drawMarkerRoute);
  }
  return infoView;
}
