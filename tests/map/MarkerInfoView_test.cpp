// A tapped stop: its info window, its labels, the route line to it from the own position.

#include <gtest/gtest.h>

#include "kit/maps/Path.h"
#include "kit/ui/TextMeasurer.h"
#include "map/MapFixture.h"
#include "map/MarkerInfoView.h"
#include "support/LongTexts.h"

using namespace maptest;

namespace {

// Adds a ready-placed route to the map fixture and a way to find a stop's marker.
class TappedStop : public MapFixture {
 protected:
  // The route of three stops placed, its legs answered, the own position known.
  MapViewController& placed() {
    auto& screen = openMap();
    givePosition(45.5, -73.6);
    app.nextRequest("maproute").reply(routeReply(kThreeStops, 3));
    // Each leg is answered with 1 km, so the totals come to 3.0 KM. Later checks can then tell the
    // totals apart from the tapped stop's own distance.
    for (auto& leg : pendingLegs()) leg.reply(legReply("1 km", 1000, "1 min", 60));
    return screen;
  }
  // Stops are found by their snippet, which is the zero-based row index. It returns nullptr when
  // no marker has that snippet.
  std::shared_ptr<kit::Marker> stopMarker(MapViewController& screen, const std::string& snippet) {
    for (const auto& m : screen.mapView->markers()) {
      if (m->snippet() == snippet) return m;
    }
    return nullptr;
  }
};

}  // namespace

TEST_F(TappedStop, ShowsTheStopAndDrawsTheRouteToIt) {
  auto& screen = placed();
  // Snippet "2" is the third row, Pine Care, so the hashtag label shows "Stops 3", counting from
  // one.
  screen.mapView->tapMarker(stopMarker(screen, "2"));
  app.settle();
  auto info = std::dynamic_pointer_cast<MarkerInfoView>(screen.mapView->infoWindowView());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->nameLabel->text(), "Pine Care");
  EXPECT_EQ(screen.lblHashTag->text(), "Stops 3");
  EXPECT_EQ(screen.lblAddress->text(), "3 Pine St");

  // The route asked for runs from the own position to the tapped stop's coordinates.
  auto request = app.nextRequest(AppHarness::kDirectionsURL);
  EXPECT_EQ(query(request),
            "origin=45.5,-73.6&destination=45.53,-73.59&sensor=false&mode=DRIVING&key=test-map-service-key");
  request.reply(legReply("7.5 km", 7500, "14 mins", 840));
  // 7500 m shows as "7.5 KM" and 840 s as "14.0 minutes".
  EXPECT_EQ(screen.lblMarkerKM->text(), "7.5 KM");
  EXPECT_EQ(screen.lblMarkerTime->text(), "14.0 minutes");
  ASSERT_EQ(screen.mapView->polylines().size(), 1u);
  const auto& line = *screen.mapView->polylines()[0];
  // The line drawn is the reply's overview points decoded as a path, 6 wide and pure blue.
  EXPECT_EQ(line.path(), *kit::Path::fromEncodedPath("_p~iF~ps|U_ulLnnqC"));
  EXPECT_EQ(line.strokeWidth(), 6);
  EXPECT_EQ(line.strokeColor(), kit::Color::rgb(0, 0, 255));
  // The totals are the legs', not the tapped stop's.
  EXPECT_EQ(screen.lblTotalKm->text(), "3.0 KM");
  EXPECT_FALSE(app.overlayRunning());
}

TEST_F(TappedStop, ASecondStopReplacesTheFirstStopsLine) {
  auto& screen = placed();
  screen.mapView->tapMarker(stopMarker(screen, "0"));
  // The second reply's line replaces the first, so there is still just one polyline. Its 4500 s
  // makes 75 minutes, shown as "1.25 hrs".
  app.nextRequest(AppHarness::kDirectionsURL).reply(legReply("1 km", 1000, "2 mins", 120, "_p~iF~ps|U"));
  screen.mapView->tapMarker(stopMarker(screen, "1"));
  app.nextRequest(AppHarness::kDirectionsURL).reply(legReply("2 km", 2000, "75 mins", 4500, "_ulLnnqC_mqNvxq`@"));
  ASSERT_EQ(screen.mapView->polylines().size(), 1u);
  EXPECT_EQ(screen.mapView->polylines()[0]->path(), *kit::Path::fromEncodedPath("_ulLnnqC_mqNvxq`@"));
  EXPECT_EQ(screen.lblMarkerTime->text(), "1.25 hrs");
  // Snippet "1" shows as "Stops 2".
  EXPECT_EQ(screen.lblHashTag->text(), "Stops 2");
}

TEST_F(TappedStop, RepliesWithoutAUsableRouteOrLine) {
  struct Case {
    const char* name;
    nlohmann::json reply;
    const char* km;
    const char* time;
    size_t lines;
  };
  // A leg with neither distance nor duration shows " KM" and "0.0 minutes" but still draws its
  // line. A line cut short or with a stray character draws nothing, though the labels are filled.
  // Two routes draw two lines, while the labels come from the first route's leg.
  const Case cases[] = {
      {"no routes", {{"status", "ZERO_RESULTS"}, {"routes", nlohmann::json::array()}}, "", "", 0},
      {"a leg with neither distance nor duration",
       {{"routes", {{{"legs", {nlohmann::json::object()}}, {"overview_polyline", {{"points", "_p~iF~ps|U"}}}}}}},
       " KM",
       "0.0 minutes",
       1},
      {"a line cut short", legReply("3 km", 3000, "6 mins", 360, "_p~iF~ps|"), "3.0 KM", "6.0 minutes", 0},
      {"a character outside the code", legReply("3 km", 3000, "6 mins", 360, "_p~iF ~ps|U"), "3.0 KM", "6.0 minutes",
       0},
      {"no overview line",
       {{"routes", {{{"legs", {{{"distance", {{"text", "3 km"}}}, {"duration", {{"text", "6 mins"}}}}}}}}}},
       "3.0 KM",
       "6.0 minutes",
       0},
      {"two routes, the second drawn too",
       {{"routes",
         {{{"legs", {{{"distance", {{"text", "3 km"}, {"value", 3000}}}, {"duration", {{"text", "6 mins"}}}}}},
           {"overview_polyline", {{"points", "_p~iF~ps|U"}}}},
          {{"overview_polyline", {{"points", "_ulLnnqC"}}}}}}},
       "3.0 KM",
       "6.0 minutes",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.navigation()->popToRootViewController(false);
    auto& screen = placed();
    // Each case taps the first stop and answers its one directions request.
    screen.mapView->tapMarker(stopMarker(screen, "0"));
    app.nextRequest(AppHarness::kDirectionsURL).reply(c.reply);
    EXPECT_EQ(screen.lblMarkerKM->text(), c.km);
    EXPECT_EQ(screen.lblMarkerTime->text(), c.time);
    EXPECT_EQ(screen.mapView->polylines().size(), c.lines);
  }
}

TEST_F(TappedStop, MarkersThatAreNoStopGetTheDefaultWindowAndNoRequest) {
  auto& screen = placed();
  // The first marker is the own position. It has no snippet.
  auto own = screen.mapView->markers().front();
  ASSERT_FALSE(own->snippet());
  screen.mapView->tapMarker(own);
  // "3" is past the last row, and "-1", "x", " 1" and "" are not plain row indexes. Each gets the
  // default window and no directions request.
  for (const char* snippet : {"3", "-1", "x", " 1", ""}) {
    auto odd = kit::Marker::make({45.0, -73.0});
    odd->setSnippet(snippet);
    odd->setMap(screen.mapView);
    screen.mapView->tapMarker(odd);
    EXPECT_EQ(screen.mapView->infoWindowView(), nullptr) << snippet;
  }
  app.settle();
  EXPECT_TRUE(pendingLegs().empty());
  // No stop was shown, so the hashtag label stays empty.
  EXPECT_EQ(screen.lblHashTag->text(), "");
}

TEST_F(TappedStop, WithoutAnOwnPositionTheStopShowsButNoRouteIsAskedFor) {
  // No position is given, so no own-position marker exists. markers()[0] is then the first stop,
  // shown as "Stops 1".
  auto& screen = openMap();
  app.nextRequest("maproute").reply(routeReply(kThreeStops, 3));
  for (auto& leg : pendingLegs()) leg.reply(legReply("1 km", 1000, "1 min", 60));
  screen.mapView->tapMarker(screen.mapView->markers()[0]);
  app.settle();
  EXPECT_EQ(screen.lblHashTag->text(), "Stops 1");
  EXPECT_TRUE(pendingLegs().empty());
}

// The window is as wide as its stop's name on one line, within the map: a short name keeps the
// nib's width, a longer one widens it, and one wider than the map wraps onto as many lines as
// it needs. Every name shows whole, in every script.
TEST_F(TappedStop, TheWindowTakesTheNamesWidthWithinTheMapAndShowsItWhole) {
  std::vector<Stop> stops = {{"Elm Lab", "2 Elm St", 45.51, -73.57},
                             {"Riverside Manor Nursing Center", "2150 Riverside Dr", 45.52, -73.58}};
  // Alongside a short name and a long Latin one, each script's long name is added, with the name
  // also used as its address.
  for (const auto& [script, name] : testsupport::longNames()) stops.push_back({name, name, 45.53, -73.59});
  auto& screen = openMap();
  givePosition(45.5, -73.6);
  app.nextRequest("maproute").reply(routeReply(stops, static_cast<int>(stops.size())));
  for (auto& leg : pendingLegs()) leg.reply(legReply("1 km", 1000, "1 min", 60));
  const auto& measurer = kit::TextMeasurer::current();
  for (size_t i = 0; i < stops.size(); ++i) {
    SCOPED_TRACE(stops[i].name);
    screen.mapView->tapMarker(stopMarker(screen, std::to_string(i)));
    app.nextRequest(AppHarness::kDirectionsURL).reply(legReply("1 km", 1000, "1 min", 60));
    auto info = std::dynamic_pointer_cast<MarkerInfoView>(screen.mapView->infoWindowView());
    ASSERT_TRUE(info);
    app.checkLayout();
    // The width the name needs on one line, in the label's own font.
    const double oneLine = measurer.lineSize(stops[i].name, info->nameLabel->font()).width;
    const double width = info->frame().width();
    // Row 0, "Elm Lab", is short enough to keep the width of 200. Every other name widens the
    // window.
    if (i == 0) {
      EXPECT_EQ(width, 200) << "a short name keeps the nib's width";
    } else {
      EXPECT_GT(width, 200);
    }
    // The window is at most the map's width less 20.
    EXPECT_LE(width, screen.mapView->bounds().width() - 20) << "within the map, a margin each side";
    const bool oneLineFits = oneLine <= info->nameLabel->frame().width();
    // The label is under two line heights tall exactly when the name fits its width on one line.
    EXPECT_EQ(info->nameLabel->frame().height() < 2 * info->nameLabel->font().lineHeight(), oneLineFits)
        << "one line when the map has room for it";
    // The window must reach the bottom of the name label, so no wrapped line is cut off.
    EXPECT_GE(info->frame().height(), info->nameLabel->frame().maxY());
  }
}
