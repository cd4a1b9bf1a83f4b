// The route map's directions: one request per leg and one per tapped stop, the route's totals,
// and the tapped stop's labels, route line and info window.

#include <cstdlib>

#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/maps/MapServices.h"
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
// Points the info window keeps clear of each side of the map; the map centres a tapped marker,
// so a window that wide stays inside it.
constexpr double kInfoWindowMargin = 10;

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
  // Refused while it streams, before a byte past the bound is held.
  request.maximumBodyLength = int64_t(routelegs::kMaxDirectionsReplyBytes);

  // A pending request keeps the screen alive until its reply has been handled. The reply is
  // read, decoded and printed here on the session's queue (a long route's reply runs to
  // megabytes); the main queue only shows what it holds.
  kit::URLSession::shared()->dataTask(
      std::move(request),
      [self = sharedAs<MapViewController>(), handler](kit::Result<kit::DataResponse, kit::URLError> result) mutable {
        if (!result.ok()) {
          // A reply past its bound has been named on the console by the session.
          kit::MainQueue::main().async([] { progressOverlay::stop(); });
          return;
        }
        auto directions = routelegs::readDirections(result->data);
        if (directions.ok()) printServerReply(directions->reply);
        kit::MainQueue::main().async([self = std::move(self), handler, directions = std::move(directions)] {
          if (!directions.ok()) {
            kit::console("Directions reply error: " + directions.error());
            progressOverlay::stop();
            return;
          }
          ((*self).*handler)(*directions);
        });
      });
}

void MapViewController::applyLegTotals(const routelegs::Directions& directions) {
  progressOverlay::stop();
  switch (directions.shape) {
    case routelegs::RoutesShape::missing: return;
    case routelegs::RoutesShape::empty: kit::console("Route Not Found"); return;
    case routelegs::RoutesShape::present: break;
  }
  const auto& leg = directions.leg;
  totalDistance += leg->kilometres.value_or(0);
  totalTime += leg->minutes.value_or(0);
  lblTotalKm->setText(routelegs::distanceLabel(totalDistance));
  lblTotalHrs->setText(routelegs::durationLabel(totalTime));
}

void MapViewController::drawMarkerRoute(const routelegs::Directions& directions) {
  progressOverlay::stop();
  const auto& leg = directions.leg;
  if (!leg) return;
  lblMarkerKM->setText(leg->kilometres ? routelegs::distanceLabel(*leg->kilometres) : std::string(" KM"));
  lblMarkerTime->setText(routelegs::durationLabel(leg->minutes.value_or(0)));

  oldPolyline->setMap(nullptr);
  for (const auto& overview : directions.lines) {
    if (overview.unreadable) {
      kit::console("Route line not drawn: its encoded path cannot be read");
      continue;
    }
    if (!overview.path || overview.path->empty()) continue;  // nothing to draw
    auto line = kit::Polyline::make(*overview.path);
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
  infoView->showName(stop.clientName.value_or(""), mapView->bounds().width() - 2 * kInfoWindowMargin);
  lblAddress->setText(stop.address.value_or(""));
  lblHashTag->setText("Stops " + std::to_string(*index + 1));
  if (hasOwnPosition_ && stop.clientLatitude && stop.clientLongitude) {
    requestDirections(currentLocation.latitude, currentLocation.longitude, *stop.clientLatitude, *stop.clientLongitude,
                      &MapViewController::drawMarkerRoute);
  }
  return infoView;
}
