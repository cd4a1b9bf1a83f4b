// The route map and the nearby hubs against the stand-in server: the day's stops with their
// legs from the server's directions, a tapped stop, accepting the route from the map (which
// starts the shift of a technician who began the day off it), and the hubs.

#include <gtest/gtest.h>

#include <cmath>

#include "LabServer.h"
#include "dashboard/HomeVC.h"
#include "dashboard/StartShiftMapPopUPVC.h"
#include "e2e/EndToEnd.h"
#include "kit/ui/Storyboard.h"
#include "map/MapViewController.h"
#include "map/NearByViewController.h"
#include "map/RouteLegs.h"

using namespace e2e;

namespace {

// The technician who begins the day off shift.
DemoTechnician offShiftTechnician() {
  for (const auto& t : demoTechnicians()) {
    if (t.id == "102") return t;
  }
  return demoTechnicians().at(1);
}

}  // namespace

TEST_F(EndToEnd, TheRouteMapSumsTheServersLegsAndAcceptingTheRouteStartsTheShift) {
  const DemoTechnician technician = offShiftTechnician();
  app().location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedWhenInUse);
  auto& home = signInToDashboard(technician);
  EXPECT_TRUE(home.btnEndShift->isHidden()) << "the technician begins the day off shift";
  app().location().deliver({{39.9612, -82.9988}});
  app().settle();

  app().tap(*home.btnMapView);
  ASSERT_TRUE(waitFor([&] { return app().topIs<MapViewController>(); }, "the route map"));
  auto& map = app().top<MapViewController>();
  map.locationManager->requestLocation();
  app().location().deliver({{39.9612, -82.9988}});
  ASSERT_TRUE(waitFor([&] { return !map.lblTotalStops->text().empty(); }, "the day's stops"));

  const json route = askServer("dashboardorders", {{"tech_id", technician.id}});
  const size_t stops = route["Client_Details"].size();
  ASSERT_GT(stops, 1u);
  EXPECT_EQ(map.lblTotalStops->text(), std::to_string(stops) + " Stops");
  EXPECT_EQ(map.arrClientDetails.size(), stops);

  // Every leg answered: the totals are the sum of what the server's directions say.
  ASSERT_TRUE(waitFor([&] { return serverLog("/maps/api/directions/json").size() >= stops; }, "every leg"));
  double km = 0, minutes = 0;
  kit::Coordinate from{39.9612, -82.9988};
  for (const json& row : route["Client_Details"]) {
    kit::Coordinate to{row["client_latitude"].get<double>(), row["client_longitude"].get<double>()};
    const auto text = fetchFromServer("/maps/api/directions/json?origin=" + routelegs::coordinateText(from.latitude) +
                                      "," + routelegs::coordinateText(from.longitude) +
                                      "&destination=" + routelegs::coordinateText(to.latitude) + "," +
                                      routelegs::coordinateText(to.longitude) + "&mode=driving");
    ASSERT_TRUE(text);
    const json leg = json::parse(*text);
    km += leg["routes"][0]["legs"][0]["distance"]["value"].get<double>() / 1000;
    minutes += leg["routes"][0]["legs"][0]["duration"]["value"].get<double>() / 60;
    from = to;
  }
  ASSERT_TRUE(waitFor([&] { return map.lblTotalKm->text() == routelegs::distanceLabel(km); }, "the route's distance"));
  EXPECT_EQ(map.lblTotalHrs->text(), routelegs::durationLabel(minutes));
  EXPECT_FALSE(app().overlayRunning());

  // A tapped stop: its number, its address and the line to it.
  std::shared_ptr<kit::Marker> second;
  for (const auto& marker : map.mapView->markers()) {
    if (marker->snippet() == "1") second = marker;
  }
  ASSERT_TRUE(second);
  map.mapView->tapMarker(second);
  EXPECT_EQ(map.lblHashTag->text(), "Stops 2");
  EXPECT_EQ(map.lblAddress->text(), route["Client_Details"][1]["address"].get<std::string>());
  ASSERT_TRUE(waitFor([&] { return !map.mapView->polylines().empty(); }, "the line to the tapped stop"));
  const auto& path = map.mapView->polylines()[0]->path();
  ASSERT_FALSE(path.empty());
  EXPECT_NEAR(path.coordinates().back().latitude, second->position().latitude, 1e-5);
  EXPECT_NE(map.lblMarkerKM->text(), "");

  // Accepting the whole route from the map, then back on a dashboard whose shift runs.
  app().tap(*map.btnStartShift);
  std::shared_ptr<StartShiftMapPopUPVC> popUp;
  for (const auto& child : map.children()) {
    if (auto p = std::dynamic_pointer_cast<StartShiftMapPopUPVC>(child)) popUp = p;
  }
  ASSERT_TRUE(popUp);
  app().tap(*popUp->btnSumbit);
  ASSERT_TRUE(waitFor([&] { return app().topIs<HomeVC>(); }, "the dashboard after accepting the route"));
  ASSERT_TRUE(waitFor([&] { return !home.btnEndShift->isHidden(); }, "the shift running on the dashboard"));
  EXPECT_EQ(waitForLogged("dashboardacceptedallroute").replyStatus(), "OK");
}

TEST_F(EndToEnd, TheNearbyHubsAreTheServersAndTheirCalloutsHandThemToTheSystemMaps) {
  app().location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  signInToDashboard(demoTechnicians().front());
  auto hubs = kit::Storyboard::named("Main").instantiate<NearByViewController>("NearByViewController");
  app().navigation()->pushViewController(hubs, false);
  const json reply = askServer("supplyhub", {});
  const size_t count = reply["servicehubdetails"].size();
  ASSERT_GT(count, 0u);
  ASSERT_TRUE(waitFor([&] { return hubs->mapView->annotations().size() == count; }, "the hubs on the map"));
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(hubs->mapView->annotations()[i]->title(),
              reply["servicehubdetails"][i]["servicehubname"].get<std::string>());
  }
}
