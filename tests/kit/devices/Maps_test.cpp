#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "kit/foundation/Console.h"
#include "kit/maps/MapServices.h"
#include "kit/maps/MapView.h"
#include "kit/maps/Path.h"
#include "support/fakes/FakeLocationProvider.h"

namespace kit::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

nlohmann::json readReply(const std::string& name) {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tests/kit/devices/data/" + name);
  return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

void expectNear(Coordinate actual, Coordinate expected) {
  EXPECT_NEAR(actual.latitude, expected.latitude, 1e-9) << actual;
  EXPECT_NEAR(actual.longitude, expected.longitude, 1e-9) << actual;
}

// Polyline encoding.

TEST(Path, GoogleDocumentedExampleDecodesAndEncodesBack) {
  const std::string encoded = "_p~iF~ps|U_ulLnnqC_mqNvxq`@";
  auto path = Path::fromEncodedPath(encoded);
  ASSERT_TRUE(path.has_value());
  ASSERT_EQ(path->count(), 3u);
  expectNear(path->coordinateAt(0), {38.5, -120.2});
  expectNear(path->coordinateAt(1), {40.7, -120.95});
  expectNear(path->coordinateAt(2), {43.252, -126.453});
  EXPECT_EQ(Path({{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}).encodedPath(), encoded);
}

TEST(Path, DirectionsOverviewPolylineEndsAtTheLegsEndAndRoundTrips) {
  auto reply = readReply("directions-sydney-parramatta.json");
  ASSERT_FALSE(reply.is_discarded());
  const std::string points = reply["routes"][0]["overview_polyline"]["points"];
  auto path = Path::fromEncodedPath(points);
  ASSERT_TRUE(path.has_value());
  ASSERT_GT(path->count(), 100u);
  expectNear(path->coordinates().back(), {-33.81575, 151.00319});
  EXPECT_EQ(path->encodedPath(), points);
}

TEST(Path, StepPolylineStartsAtTheLegsStartLocation) {
  auto reply = readReply("directions-sydney-parramatta-steps.json");
  ASSERT_FALSE(reply.is_discarded());
  const auto& leg = reply["routes"][0]["legs"][0];
  auto path = Path::fromEncodedPath(leg["steps"][0]["polyline"]["points"].get<std::string>());
  ASSERT_TRUE(path.has_value());
  const Coordinate start{leg["start_location"]["lat"], leg["start_location"]["lng"]};
  EXPECT_NEAR(path->coordinateAt(0).latitude, start.latitude, 0.5e-5);
  EXPECT_NEAR(path->coordinateAt(0).longitude, start.longitude, 0.5e-5);
}

TEST(Path, EdgeCasesOfEncoding) {
  struct Case {
    const char* name;
    std::string encoded;
    std::optional<std::vector<Coordinate>> decoded;  // nullopt: not an encoded path
  };
  const Case cases[] = {
      {"empty text is the empty path", "", std::vector<Coordinate>{}},
      {"origin", "??", std::vector<Coordinate>{{0, 0}}},
      {"smallest negative", "@@", std::vector<Coordinate>{{-0.00001, -0.00001}}},
      {"both poles of the range", "~bidP_gsia@_gsia@~ngtcA", std::vector<Coordinate>{{-90, 180}, {90, -180}}},
      {"latitude without longitude", "_p~iF", std::nullopt},
      {"number cut short", "_p~iF~ps|U_", std::nullopt},
      {"character below '?'", "_p~iF ps|U", std::nullopt},
      {"character above '~'", "_p~iF\x7fps|U", std::nullopt},
      {"32-bit numbers off the globe", "}~~~~~B~~~~~~B", std::nullopt},
      {"two 13-character numbers past 64 bits", std::string(12, '~') + "^?" + std::string(12, '~') + "^?",
       std::nullopt},
      {"a number of eight groups", "~~~~~~~??", std::nullopt},
      {"a number past 32 bits", "~~~~~~C?", std::nullopt},
      {"north of the pole", "~bidP_gsia@agsia@?", std::nullopt},
      {"east of the date line", "?agsia@", std::nullopt},
  };
  for (const auto& c : cases) {
    auto path = Path::fromEncodedPath(c.encoded);
    ASSERT_EQ(path.has_value(), c.decoded.has_value()) << c.name;
    if (!path) continue;
    ASSERT_EQ(path->count(), c.decoded->size()) << c.name;
    for (size_t i = 0; i < path->count(); ++i) expectNear(path->coordinateAt(i), (*c.decoded)[i]);
    EXPECT_EQ(Path(*c.decoded).encodedPath(), c.encoded) << c.name;
  }
}

TEST(Path, CoordinatesTheFormatCannotCarryAreNotEncoded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (Coordinate c : {Coordinate{nan, 0}, Coordinate{0, nan}, Coordinate{inf, 0}, Coordinate{0, -inf},
                       Coordinate{90.00001, 0}, Coordinate{0, -180.5}, Coordinate{1e300, 1e300}}) {
    EXPECT_EQ(Path({{38.5, -120.2}, c}).encodedPath(), std::nullopt) << c;
  }
}

TEST(Path, EncodingRoundsEachPointNotEachDifference) {
  // Steps of 0.000004 degrees round to 0 one by one; the encoder must not lose their sum.
  Path path;
  for (int i = 0; i <= 10; ++i) path.add({i * 0.000004, 0});
  auto back = Path::fromEncodedPath(path.encodedPath().value());
  ASSERT_TRUE(back.has_value());
  EXPECT_NEAR(back->coordinates().back().latitude, 0.00004, 1e-12);
}

// Camera and bounds.

double mercatorX(double lng) { return (lng + 180) / 360; }
double mercatorY(double lat) {
  const double s = std::sin(lat * std::numbers::pi / 180);
  return 0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi);
}
// Where a coordinate lands on a view of `size` under `camera`, in points.
Point project(const CameraPosition& camera, Coordinate c, Size size) {
  const double scale = 256 * std::exp2(camera.zoom);
  return {(mercatorX(c.longitude) - mercatorX(camera.target.longitude)) * scale + size.width / 2,
          (mercatorY(c.latitude) - mercatorY(camera.target.latitude)) * scale + size.height / 2};
}

class MapViewTest : public DeviceTest {
 protected:
  std::shared_ptr<MapView> map = std::make_shared<MapView>(Rect(0, 0, 400, 600));
};

TEST_F(MapViewTest, FitShowsEveryCoordinateTightlyInsideThePadding) {
  const std::vector<Coordinate> stops = {{45.07, 7.68}, {45.11, 7.62}, {45.03, 7.70}};
  CoordinateBounds bounds;
  for (const auto& s : stops) bounds = bounds.includingCoordinate(s);
  map->setMinZoom(1, 25);
  map->moveCamera(CameraUpdate::fit(bounds, 50));
  const auto camera = map->camera();
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const auto& s : stops) {
    const Point p = project(camera, s, {400, 600});
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_GE(minX, 50 - 1e-6);
  EXPECT_LE(maxX, 350 + 1e-6);
  EXPECT_GE(minY, 50 - 1e-6);
  EXPECT_LE(maxY, 550 + 1e-6);
  // Tight: the stops fill the free width or the free height.
  EXPECT_TRUE(std::abs((maxX - minX) - 300) < 1e-6 || std::abs((maxY - minY) - 500) < 1e-6);
  EXPECT_EQ(camera.bearing, 0);
  EXPECT_EQ(camera.viewingAngle, 0);
}

TEST_F(MapViewTest, FitIsClampedByTheZoomRangeInForceWhenApplied) {
  // The route map's order: range 1..15, animated fit, range 1..20.
  CoordinateBounds close =
      CoordinateBounds().includingCoordinate({45.0700, 7.6800}).includingCoordinate({45.0701, 7.6801});
  map->setMinZoom(1, 15);
  map->animateWithCameraUpdate(CameraUpdate::fit(close, 50));
  map->setMinZoom(1, 20);
  EXPECT_EQ(map->camera().zoom, 15);

  map->moveCamera(CameraUpdate::fit(CoordinateBounds().includingCoordinate({45, 7}), 50));
  EXPECT_EQ(map->camera().zoom, 20) << "a single point zooms in as far as allowed";
  expectNear(map->camera().target, {45, 7});

  const auto before = map->camera();
  map->moveCamera(CameraUpdate::fit(CoordinateBounds(), 50));
  EXPECT_EQ(map->camera(), before) << "empty bounds leave the camera";
}

TEST(CoordinateBounds, GrowsOnTheShorterSideAcrossTheAntimeridian) {
  auto b = CoordinateBounds().includingCoordinate({10, 179}).includingCoordinate({-10, -179});
  EXPECT_NEAR(b.longitudeSpan(), 2, 1e-9);
  EXPECT_TRUE(b.contains({0, 180}));
  EXPECT_FALSE(b.contains({0, 0}));
  EXPECT_EQ(b.southWest(), (Coordinate{-10, 179}));
  EXPECT_EQ(b.northEast(), (Coordinate{10, -179}));
  EXPECT_FALSE(CoordinateBounds().isValid());
  EXPECT_FALSE(CoordinateBounds().contains({0, 0}));
}

// Delegate traffic of the camera, markers and the info window.

struct RecordingMapDelegate : MapViewDelegate {
  void mapViewWillMove(MapView&, bool gesture) override { events.push_back(gesture ? "willMove gesture" : "willMove"); }
  void mapViewIdleAtCameraPosition(MapView&, const CameraPosition& c) override {
    events.push_back("idle zoom " + std::to_string(static_cast<int>(c.zoom)));
  }
  bool mapViewDidTapMarker(MapView&, const std::shared_ptr<Marker>& m) override {
    events.push_back("tap " + m->snippet().value_or("-"));
    return handleMarkerTaps;
  }
  bool mapViewDidTapMyLocationButton(MapView&) override {
    events.push_back("tap my location");
    return false;
  }
  std::shared_ptr<View> mapViewMarkerInfoWindow(MapView&, const std::shared_ptr<Marker>& m) override {
    events.push_back("info " + m->snippet().value_or("-"));
    return infoView;
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
  bool handleMarkerTaps = false;
  std::shared_ptr<View> infoView = std::make_shared<View>();
};

TEST_F(MapViewTest, CameraMovesAnnounceThemselvesAndRestOnce) {
  auto d = std::make_shared<RecordingMapDelegate>();
  map->setDelegate(d);
  map->setCamera(CameraPosition::make({45, 7}, 15));
  map->animateToCameraPosition(CameraPosition::make({45, 7}, 12));
  EXPECT_THAT(d->take(), ElementsAre("willMove", "willMove"));
  EXPECT_EQ(map->camera().zoom, 12) << "the end state applies at once";
  EXPECT_TRUE(map->isCameraAnimating());
  runUntilIdle();
  EXPECT_THAT(d->take(), IsEmpty()) << "still animating";
  clock->advance(MapView::kCameraAnimationDuration);
  EXPECT_THAT(d->take(), ElementsAre("idle zoom 12"));
  EXPECT_FALSE(map->isCameraAnimating());

  map->userMovedCamera(CameraPosition::make({46, 7}, 30));
  runUntilIdle();
  EXPECT_THAT(d->take(), ElementsAre("willMove gesture", "idle zoom 21")) << "zoom kept within the range";
}

TEST_F(MapViewTest, MarkersJoinAndLeaveThroughTheirMap) {
  auto other = std::make_shared<MapView>();
  auto a = Marker::make({45, 7});
  auto b = Marker::make({46, 7});
  a->setMap(map);
  b->setMap(map);
  a->setMap(map);  // again: no duplicate
  EXPECT_THAT(map->markers(), ElementsAre(a, b));
  EXPECT_EQ(a->map(), map);

  map->setSelectedMarker(b);
  b->setMap(other);
  EXPECT_THAT(map->markers(), ElementsAre(a));
  EXPECT_THAT(other->markers(), ElementsAre(b));
  EXPECT_EQ(map->selectedMarker(), nullptr) << "a marker that leaves is no longer selected";

  std::weak_ptr<Marker> weak = a;
  a.reset();
  EXPECT_FALSE(weak.expired()) << "the map holds its markers";
  weak.lock()->setMap(nullptr);
  EXPECT_TRUE(weak.expired());
  EXPECT_THAT(map->markers(), IsEmpty());

  auto line = Polyline::make(*Path::fromEncodedPath("_p~iF~ps|U_ulLnnqC_mqNvxq`@"));
  line->setStrokeWidth(6);
  line->setMap(map);
  EXPECT_THAT(map->polylines(), ElementsAre(line));
  map->clear();
  EXPECT_THAT(map->polylines(), IsEmpty());
  EXPECT_EQ(line->map(), nullptr);
}

TEST_F(MapViewTest, MarkerTapSelectsAndAsksForTheInfoWindowUnlessTheDelegateHandlesIt) {
  auto d = std::make_shared<RecordingMapDelegate>();
  map->setDelegate(d);
  auto stop = Marker::make({45, 7});
  stop->setSnippet("2");
  stop->setMap(map);

  d->handleMarkerTaps = true;
  map->tapMarker(stop);
  EXPECT_THAT(d->take(), ElementsAre("tap 2"));
  EXPECT_EQ(map->selectedMarker(), nullptr);

  d->handleMarkerTaps = false;
  map->tapMarker(stop);
  EXPECT_THAT(d->take(), ElementsAre("tap 2", "info 2", "willMove"));
  EXPECT_EQ(map->selectedMarker(), stop);
  EXPECT_EQ(map->infoWindowView(), d->infoView);
  EXPECT_EQ(map->camera().target, (Coordinate{45, 7}));

  map->userMovedCamera(CameraPosition::make({44, 7}, 10));
  map->tapMap();
  EXPECT_EQ(map->selectedMarker(), nullptr);
  EXPECT_EQ(map->infoWindowView(), nullptr);
}

TEST_F(MapViewTest, MyLocationButtonCentresOnTheOwnPosition) {
  auto provider = std::make_shared<FakeLocationProvider>();
  auto installed = LocationProvider::install(provider);
  provider->setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);
  provider->setLastKnownLocation(Location{{45.5, 7.5}});
  auto d = std::make_shared<RecordingMapDelegate>();
  map->setDelegate(d);

  map->tapMyLocationButton();
  EXPECT_THAT(d->take(), IsEmpty()) << "no button while the own position is off";
  map->setMyLocationEnabled(true);
  map->settings().myLocationButton = true;
  map->tapMyLocationButton();
  EXPECT_THAT(d->take(), ElementsAre("tap my location", "willMove"));
  EXPECT_EQ(map->camera().target, (Coordinate{45.5, 7.5}));
}

TEST(MapServices, KeepsTheKeyWithoutPrintingIt) {
  ConsoleCapture console;
  const std::string key = "AIzaTestKey-0123456789abcdefghijklmnopq";
  EXPECT_FALSE(MapServices::provideAPIKey(""));
  EXPECT_TRUE(PlacesClient::provideAPIKey(key));
  EXPECT_TRUE(MapServices::provideAPIKey(key));
  EXPECT_EQ(MapServices::apiKey(), key);
  EXPECT_TRUE(PlacesClient::hasAPIKey());
  EXPECT_FALSE(console.contains(key));
  MapServices::reset();
  PlacesClient::reset();
  EXPECT_FALSE(MapServices::hasAPIKey());
}

}  // namespace
}  // namespace kit::testing
