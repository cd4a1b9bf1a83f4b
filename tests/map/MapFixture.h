/*
 * Builds the route-map test setup. Small helpers turn a Stop into the server's route row, wrap
 * rows into a route reply, and build a one-route, one-leg directions reply. MapFixture launches
 * the app signed in as technician "7". openMap then makes a MapViewController from the Main
 * storyboard, pushes it, settles and checks its layout. givePosition grants when-in-use
 * authorization before it delivers a position. pendingLegs picks out the directions requests still
 * waiting, so a test can answer them in any order. A test must call openMap before it uses map.
 */
#pragma once

// The route map on the signed-in technician's stack (the dashboard stands in), with the
// server's and the directions service's replies made from a few values.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/ui/Storyboard.h"
#include "map/MapViewController.h"
#include "support/AppHarness.h"

namespace maptest {

using testsupport::AppHarness;
using testsupport::RequestSeen;

// One route stop. Its lat and lng become the row's client_latitude and client_longitude, and from
// there the origin and destination of the leg queries.
struct Stop {
  std::string name;
  std::string address;
  double lat;
  double lng;
};

// client_id is built from the name, for example "C-Oak Clinic". Total_Orders 2 and status "2" are
// the same for every row.
inline nlohmann::json stopRow(const Stop& s) {
  return {{"client_name", s.name},
          {"address", s.address},
          {"client_latitude", s.lat},
          {"client_longitude", s.lng},
          {"client_id", "C-" + s.name},
          {"Total_Orders", 2},
          {"status", "2"}};
}

// totalStops is a json value so tests can send a count that is not an integer, such as "5", 2.5 or
// null.
inline nlohmann::json routeReply(const std::vector<Stop>& stops, nlohmann::json totalStops) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& s : stops) rows.push_back(stopRow(s));
  return {{"status", "OK"}, {"message", "Route"}, {"Client_Details", rows}, {"total_stops", totalStops}};
}

// A directions reply of one route with one leg; a negative number leaves out the leg's "value".
inline nlohmann::json legReply(const std::string& distanceText, double metres, const std::string& durationText,
                               double seconds, const std::string& points = "_p~iF~ps|U_ulLnnqC") {
  nlohmann::json distance = {{"text", distanceText}};
  nlohmann::json duration = {{"text", durationText}};
  // With both numbers given, a leg reads for example {"text":"1 km","value":1000}. With -1, only
  // the text is left.
  if (metres >= 0) distance["value"] = metres;
  if (seconds >= 0) duration["value"] = seconds;
  // The default points are the first two points of the encoded example in the polyline tests.
  return {
      {"status", "OK"},
      {"routes",
       {{{"legs", {{{"distance", distance}, {"duration", duration}}}}, {"overview_polyline", {{"points", points}}}}}}};
}

// Each stop is 0.01 further in latitude and longitude than the one before. So the middle latitude,
// 45.52, is the centre the camera check expects.
inline const std::vector<Stop> kThreeStops = {{"Oak Clinic", "1 Oak St", 45.51, -73.57},
                                              {"Elm Lab", "2 Elm St", 45.52, -73.58},
                                              {"Pine Care", "3 Pine St", 45.53, -73.59}};

class MapFixture : public ::testing::Test {
 protected:
  // HomeVC is a placeholder and is the root of the stack. Tests that pop the map expect the stack
  // to read {"HomeVC"} again.
  void SetUp() override { app.usePlaceholderFor("HomeVC").launchSignedIn("7"); }

  MapViewController& openMap() {
    // The controller is stored in the fixture, so tests can reach its outlets after the push.
    map = kit::Storyboard::named("Main").instantiate<MapViewController>("MapViewController");
    app.navigation()->pushViewController(map, false);
    app.settle();
    // Layout is checked only after settle, when the pushed view has appeared.
    app.checkLayout();
    return *map;
  }

  // Allows positions and delivers one.
  void givePosition(double lat, double lng) {
    // Authorization is set and settled first, so the controller has reacted to it before the
    // position arrives.
    app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedWhenInUse);
    app.settle();
    app.location().deliver({{lat, lng}});
    app.settle();
  }

  std::vector<RequestSeen> pendingLegs() {
    std::vector<RequestSeen> pending;
    // Legs that were already answered stay in the request record, so only requests still pending
    // are returned.
    for (auto& r : app.requests(AppHarness::kDirectionsURL)) {
      if (app.session().request(r.id())->state == kit::RecordingSession::State::pending) pending.push_back(r);
    }
    return pending;
  }

  // The query of a directions request, after the "?".
  static std::string query(const RequestSeen& r) { return r.url().substr(r.url().find('?') + 1); }

  std::vector<std::string> stopNumbers() const;

  AppHarness app;
  // Null until openMap runs. Each call to openMap replaces it.
  std::shared_ptr<MapViewController> map;
};

}  // namespace maptest
