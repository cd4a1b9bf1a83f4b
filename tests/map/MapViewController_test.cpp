// The route map: the route request, the numbered markers, the legs and their totals, the own
// position, the map's gestures and the way to the whole-route acceptance.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "dashboard/StartShiftMapPopUPVC.h"
#include "kit/ui/ImageView.h"
#include "map/MapFixture.h"
#include "model/SharedState.h"

using namespace maptest;
using testsupport::AlertSeen;
using testsupport::ToastSeen;

namespace {

// Gives the text of the Label that is the first subview of the marker's icon view. It gives ""
// when there is no icon view, no subview, or the first subview is not a Label.
std::string iconNumber(const kit::Marker& marker) {
  if (!marker.iconView() || marker.iconView()->subviews().empty()) return "";
  auto label = std::dynamic_pointer_cast<kit::Label>(marker.iconView()->subviews().front());
  return label ? label->text() : "";
}

}  // namespace

TEST_F(MapFixture, LoadsTheRouteWithTheIdInTheQueryAndNoBody) {
  // The id contains '&' and '=', so the URL must carry it escaped as "7%26x%3D1". The request is
  // still a POST with an empty body.
  app.defaults().setString("Tech_USER_ID", "7&x=1");
  openMap();
  auto request = app.nextRequest("maproute");
  EXPECT_EQ(request.url(), std::string(AppHarness::kBaseURL) + "maproute?tech_id=7%26x%3D1");
  EXPECT_EQ(request.method(), "POST");
  EXPECT_EQ(request.body(), "");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.timeout(), 60);
  // The overlay runs while the route request waits and stops when its reply comes.
  EXPECT_TRUE(app.overlayRunning());
  request.reply(routeReply({}, 0));
  EXPECT_FALSE(app.overlayRunning());
}

TEST_F(MapFixture, PlacesNumberedStopsAndAsksForEachLegInRouteOrder) {
  auto& screen = openMap();
  givePosition(45.5, -73.6);
  // The reply holds three rows but says 7 stops. The label must show the server's count, not the
  // number of rows.
  app.nextRequest("maproute").reply(routeReply(kThreeStops, 7));

  EXPECT_EQ(screen.lblTotalStops->text(), "7 Stops");
  ASSERT_EQ(screen.arrClientDetails.size(), 3u);
  std::vector<std::string> numbers, snippets;
  for (const auto& marker : screen.mapView->markers()) {
    if (!marker->iconView()) continue;  // the own position
    numbers.push_back(iconNumber(*marker));
    snippets.push_back(marker->snippet().value_or("-"));
    EXPECT_EQ(marker->title(), std::nullopt);
    auto icon = std::dynamic_pointer_cast<kit::ImageView>(marker->iconView());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->frame(), (kit::Rect{0, 0, 35, 30}));
    EXPECT_EQ(icon->image()->name, "chat");
    EXPECT_TRUE(icon->image()->templateRendering);
    EXPECT_EQ(icon->tintColor(), kit::Color::rgb(187, 55, 36));
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
  // Snippets are zero-based row indexes, while the numbers drawn on the icons start at one.
  EXPECT_EQ(snippets, (std::vector<std::string>{"0", "1", "2"}));

  auto legs = pendingLegs();
  // Three legs: from the own position to the first stop, then from each stop to the next.
  // Coordinates appear in the query as they were given.
  ASSERT_EQ(legs.size(), 3u);
  EXPECT_EQ(query(legs[0]),
            "origin=45.5,-73.6&destination=45.51,-73.57&sensor=false&mode=DRIVING&key=test-map-service-key");
  EXPECT_EQ(query(legs[1]),
            "origin=45.51,-73.57&destination=45.52,-73.58&sensor=false&mode=DRIVING&key=test-map-service-key");
  EXPECT_EQ(query(legs[2]),
            "origin=45.52,-73.58&destination=45.53,-73.59&sensor=false&mode=DRIVING&key=test-map-service-key");
  EXPECT_EQ(legs[0].method(), "POST");
  EXPECT_EQ(legs[0].body(), "");
  EXPECT_EQ(legs[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(legs[0].timeout(), 60);

  // The camera ends fitted to the stops, with the zoom range opened up again.
  app.advance(1);
  EXPECT_EQ(screen.mapView->maxZoom(), 20);
  for (const auto& s : kThreeStops) {
    auto projection = screen.mapView->camera();
    // The camera's target latitude must lie within 0.011 of 45.52, the middle stop's latitude.
    EXPECT_LE(std::abs(projection.target.latitude - 45.52), 0.011) << s.name;
  }
  // The legs are answered so that no request is left waiting when the test ends.
  for (auto& leg : legs) leg.reply(legReply("1 km", 1000, "1 min", 60));
}

// Replies come in any order; each adds its leg and rewrites both totals.
TEST_F(MapFixture, TotalsAddEveryLegWhateverTheOrderOfTheReplies) {
  auto& screen = openMap();
  givePosition(45.5, -73.6);
  app.nextRequest("maproute").reply(routeReply(kThreeStops, 3));
  auto legs = pendingLegs();
  ASSERT_EQ(legs.size(), 3u);
  // 12340 m shows as "12.34 KM" and 2700 s as "45.0 minutes". Adding 5678 m and 1800 s gives 18018
  // m, shown as "18.02 KM", and 75 minutes. Once the total passes an hour it shows as "1.25 hrs".
  legs[2].reply(legReply("45 mins away", 12340, "45 mins", 2700));
  EXPECT_EQ(screen.lblTotalKm->text(), "12.34 KM");
  EXPECT_EQ(screen.lblTotalHrs->text(), "45.0 minutes");
  legs[0].reply(legReply("5.678 km", 5678, "30 mins", 1800));
  EXPECT_EQ(screen.lblTotalKm->text(), "18.02 KM");
  EXPECT_EQ(screen.lblTotalHrs->text(), "1.25 hrs");
  // A leg the service measures only in words still counts in its units.
  legs[1].reply(legReply("800 m", -1, "1 hour 5 mins", -1));
  EXPECT_EQ(screen.lblTotalKm->text(), "18.82 KM");
  EXPECT_EQ(screen.lblTotalHrs->text(), "2.33 hrs");
  EXPECT_FALSE(app.overlayRunning());
}

TEST_F(MapFixture, AFailedLegLeavesTheTotalsAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void(const RequestSeen&)> answer;
    // An empty string skips the console check.
    const char* console;  // a line that must be printed, or ""
    const char* km;       // lblTotalKm afterwards
  };
  const Case cases[] = {
      {"no route",
       [](const RequestSeen& r) {
         r.reply({{"status", "ZERO_RESULTS"}, {"routes", nlohmann::json::array()}});
       },
       "Route Not Found", "1.0 KM"},
      {"key refused",
       [](const RequestSeen& r) {
         r.reply({{"status", "REQUEST_DENIED"},
                  {"error_message", "The provided API key is invalid."},
                  {"routes", nlohmann::json::array()}});
       },
       "Route Not Found", "1.0 KM"},
      {"no routes key",
       [](const RequestSeen& r) {
         r.reply({{"status", "INVALID_REQUEST"}});
       },
       "", "1.0 KM"},
      {"transport failure", [](const RequestSeen& r) { r.failTransport(); }, "", "1.0 KM"},
      {"unreadable reply", [](const RequestSeen& r) { r.replyRaw("<html>502 Bad Gateway</html>", 502); },
       "Directions reply error", "1.0 KM"},
      {"a reply larger than a route's directions may be",
       [](const RequestSeen& r) {
         nlohmann::json leg = legReply("1 km", 1000, "10 mins", 600);
         // The padding alone is as long as the size limit, so the dumped reply is longer than the
         // limit.
         leg["padding"] = std::string(routelegs::kMaxDirectionsReplyBytes, ' ');
         r.replyRaw(leg.dump());
       },
       "more than the 4 MB its request allows", "1.0 KM"},
      {"a route without legs",
       [](const RequestSeen& r) {
         r.reply({{"routes", {{{"legs", nlohmann::json::array()}}}}});
       },
       "", "1.0 KM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the root with a fresh map. The harness and its request record
    // are shared across cases.
    app.navigation()->popToRootViewController(false);
    auto& screen = openMap();
    givePosition(45.5, -73.6);
    // With a position and two stops there are two legs: position to Oak Clinic, then Oak Clinic to
    // Elm Lab.
    app.nextRequest("maproute").reply(routeReply({kThreeStops[0], kThreeStops[1]}, 2));
    auto legs = pendingLegs();
    ASSERT_EQ(legs.size(), 2u);
    // This first leg sets the totals to "1.0 KM" and "10.0 minutes". Whatever goes wrong with the
    // second leg must leave them that way.
    legs[0].reply(legReply("1 km", 1000, "10 mins", 600));
    c.answer(legs[1]);
    EXPECT_EQ(screen.lblTotalKm->text(), c.km);
    EXPECT_EQ(screen.lblTotalHrs->text(), "10.0 minutes");
    EXPECT_FALSE(app.overlayRunning());
    if (*c.console) {
      EXPECT_TRUE(app.consoleContains(c.console));
    }
  }
}

TEST_F(MapFixture, ServerRefusalShowsItsMessageAndPlacesNothing) {
  auto& screen = openMap();
  app.nextRequest("maproute").reply({{"status", "FAIL"}, {"message", "No route today"}});
  // The toast carries the server's message and is shown for 0.8 at the bottom.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"No route today", 0.8, kit::ToastPosition::bottom}));
  EXPECT_TRUE(screen.mapView->markers().empty());
  EXPECT_EQ(screen.lblTotalStops->text(), "");
  EXPECT_TRUE(pendingLegs().empty());
}

TEST_F(MapFixture, TheCountShownIsTheServersAndAnEmptyRouteStillFitsTheCamera) {
  const struct {
    nlohmann::json total;
    const char* shown;
  } cases[] = {{5, "5 Stops"}, {"5", "0 Stops"}, {2.5, "0 Stops"}, {nullptr, "0 Stops"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    app.navigation()->popToRootViewController(false);
    auto& screen = openMap();
    app.nextRequest("maproute").reply(routeReply({}, c.total));
    EXPECT_EQ(screen.lblTotalStops->text(), c.shown);
    EXPECT_TRUE(pendingLegs().empty());
    // Even with no stops, the camera still ends with a zoom range of 1 to 20.
    EXPECT_EQ(screen.mapView->minZoom(), 1);
    EXPECT_EQ(screen.mapView->maxZoom(), 20);
  }
}

// No leg starts at an unknown position: until the first position the route starts at the
// first stop, and the leg into it goes out when the position comes.
TEST_F(MapFixture, TheFirstLegWaitsForTheOwnPosition) {
  auto& screen = openMap();
  app.nextRequest("maproute").reply(routeReply(kThreeStops, 3));
  auto legs = pendingLegs();
  // Without a position only the two stop-to-stop legs go out: Oak to Elm and Elm to Pine.
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(query(legs[0]).substr(0, 42), "origin=45.51,-73.57&destination=45.52,-73.");
  for (auto& leg : legs) leg.reply(legReply("2 km", 2000, "5 mins", 300));

  givePosition(45.5, -73.6);
  legs = pendingLegs();
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(query(legs[0]).substr(0, 38), "origin=45.5,-73.6&destination=45.51,-7");
  legs[0].reply(legReply("1 km", 1000, "3 mins", 180));
  // The totals are 2 + 2 + 1 = 5 km and 300 + 300 + 180 = 780 s, which is 13 minutes.
  EXPECT_EQ(screen.lblTotalKm->text(), "5.0 KM");
  EXPECT_EQ(screen.lblTotalHrs->text(), "13.0 minutes");
  // A later position asks for nothing more.
  app.location().deliver({{45.6, -73.7}});
  app.settle();
  EXPECT_TRUE(pendingLegs().empty());
}

TEST_F(MapFixture, EveryPositionAddsAMarkerAndCentresTheCamera) {
  auto& screen = openMap();
  givePosition(45.5, -73.6);
  // Each position delivered adds its own marker, so two requests give two markers.
  screen.locationManager->requestLocation();  // another one-shot request
  app.location().deliver({{45.7, -73.8}});
  app.settle();
  std::vector<kit::Coordinate> own;
  for (const auto& m : screen.mapView->markers()) own.push_back(m->position());
  EXPECT_EQ(own, (std::vector<kit::Coordinate>{{45.5, -73.6}, {45.7, -73.8}}));
  // The camera centres on the latest position at zoom 15, with bearing and tilt 0.
  EXPECT_EQ(screen.mapView->camera(), kit::CameraPosition::make({45.7, -73.8}, 15, 0, 0));
  EXPECT_EQ(screen.currentLocation, (kit::Coordinate{45.7, -73.8}));
  EXPECT_TRUE(screen.mapView->isMyLocationEnabled());
  EXPECT_TRUE(screen.mapView->settings().myLocationButton);
  // Answering the route request leaves nothing waiting.
  app.nextRequest("maproute").reply(routeReply({}, 0));
}

TEST_F(MapFixture, OfflineShowsTheNoConnectionAlertAndSendsNothing) {
  // Offline, nothing is recorded as sent. The alert has an empty title and a single OK button.
  app.setOnline(false);
  auto& screen = openMap();
  EXPECT_TRUE(app.requests().empty());
  EXPECT_EQ(screen.lblTotalStops->text(), "");
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
}

TEST_F(MapFixture, BackAndDashboardBothPopTheScreen) {
  // Each pass pops back to HomeVC, so the next pass pushes a fresh map onto the same stack.
  for (bool back : {true, false}) {
    auto& screen = openMap();
    app.nextRequest("maproute").reply(routeReply({}, 0));
    app.tap(back ? *screen.btnBack : *screen.btnDashBoard);
    app.advance(1);
    EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC"}));
  }
}

TEST_F(MapFixture, DraggingTheMapClosesTheInfoWindowAndMovingItByCodeDoesNot) {
  auto& screen = openMap();
  givePosition(45.5, -73.6);
  app.nextRequest("maproute").reply(routeReply(kThreeStops, 3));
  for (auto& leg : pendingLegs()) leg.reply(legReply("1 km", 1000, "1 min", 60));
  auto stop = screen.mapView->markers()[1];
  screen.mapView->tapMarker(stop);
  // Tapping a stop sends a directions request for the route to it. It is answered here so nothing
  // is left waiting.
  app.nextRequest(AppHarness::kDirectionsURL).reply(legReply("1 km", 1000, "1 min", 60));
  ASSERT_EQ(screen.mapView->selectedMarker(), stop);
  // A camera move made by code keeps the selected marker. Only the user's move, userMovedCamera,
  // clears it.
  screen.mapView->setCamera(kit::CameraPosition::make({45.0, -73.0}, 12));
  app.settle();
  EXPECT_EQ(screen.mapView->selectedMarker(), stop);
  screen.mapView->userMovedCamera(kit::CameraPosition::make({45.1, -73.1}, 12));
  app.settle();
  EXPECT_EQ(screen.mapView->selectedMarker(), nullptr);
}

// A drag moves the camera at every step, but the map asks for the address at its target once,
// when the finger lifts and the camera rests.
TEST_F(MapFixture, ADragAsksTheGeocoderOnceWhenTheCameraSettles) {
  auto& screen = openMap();
  givePosition(45.5, -73.6);
  app.nextRequest("maproute").reply(routeReply(kThreeStops, 3));
  for (auto& leg : pendingLegs()) leg.reply(legReply("1 km", 1000, "1 min", 60));
  // Earlier geocoder calls are answered and their history cleared, so only the drag's requests are
  // counted.
  app.advance(1.0);
  app.geocoder().completeAll({});
  app.geocoder().forgetHistory();
  kit::CameraPosition camera = kit::CameraPosition::make({45.0, -73.0}, 12);
  // Twelve steps of 0.01 in latitude, so the camera ends at 45.12, -73.0.
  for (int step = 0; step < 12; ++step) {
    camera.target.latitude += 0.01;
    screen.mapView->userIsMovingCamera(camera);
    app.settle();
  }
  EXPECT_TRUE(app.geocoder().history().empty()) << "nothing asked while the finger is down";
  screen.mapView->userEndedCameraGesture();
  app.settle();
  auto asked = app.geocoder().history();
  ASSERT_EQ(asked.size(), 1u);
  // The address is asked for the camera's last target, not any target in between.
  EXPECT_EQ(asked[0].location.coordinate, camera.target);
  screen.mapView->userEndedCameraGesture();  // a lift with no move since asks nothing
  app.settle();
  EXPECT_EQ(app.geocoder().history().size(), 1u);
  app.geocoder().completeAll({});
}

// The pop-up gets the position texts the map copied at its last position update.
TEST(MapViewControllerStartShift, AcceptingTheRouteFromTheMapGoesBackToTheDashboard) {
  AppHarness app;
  app.launchSignedIn("7");
  // A background location status of "0" comes with the day's empty order list.
  const nlohmann::json emptyDay = {
      {"status", "OK"}, {"Client_Details", nlohmann::json::array()}, {"tech_background_location_status", "0"}};
  // This test launches without a placeholder, so the real dashboard asks for its orders at launch.
  app.nextRequest("dashboardorders").reply(emptyDay);
  auto map = kit::Storyboard::named("Main").instantiate<MapViewController>("MapViewController");
  app.navigation()->pushViewController(map, false);
  app.settle();
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedWhenInUse);
  app.settle();
  app.location().deliver({{45.5, -73.6}});
  app.settle();
  app.nextRequest("maproute").reply(routeReply({}, 0));
  // The delegate's position texts are set here. The map's own copy is read just after, before the
  // tap.
  app.delegate().Lat = "45.5";
  app.delegate().Long = "-73.6";
  const std::string copiedLat = map->lattitudess;

  app.tap(*map->btnStartShift);
  std::shared_ptr<StartShiftMapPopUPVC> popUp;
  for (const auto& child : map->children()) {
    // The pop-up is looked for among the map's child controllers. If more than one matches, the
    // last one is kept.
    if (auto p = std::dynamic_pointer_cast<StartShiftMapPopUPVC>(child)) popUp = p;
  }
  ASSERT_TRUE(popUp);
  EXPECT_EQ(popUp->lat_startShift_Value, copiedLat);
  // The pop-up's view takes the same frame as the map's view.
  EXPECT_EQ(popUp->view()->frame(), map->view()->frame());
  app.tap(*popUp->btnSumbit);
  auto accept = app.nextRequest("dashboardacceptedallroute");
  // The acceptance request sends the latitude as the text "45.5".
  EXPECT_EQ(accept.field("latitude"), "45.5");
  accept.reply({{"status", "OK"}, {"message", "Route accepted"}});
  // After the reply, 0.8 s passes before the stack is back at HomeVC alone.
  app.advance(0.8);
  app.settle();
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC"}));
  // The dashboard asks for its orders again when it returns, and that request is answered.
  app.nextRequest("dashboardorders").reply(emptyDay);
  app.allowPendingTasks();  // the dashboard's position upload, armed by the position
}
