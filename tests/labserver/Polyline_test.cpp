#include "Polyline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace labserver {
namespace {

// The worked example that the format's own documentation gives.
TEST(Polyline, EncodesTheDocumentedExample) {
  std::vector<LatLng> points = {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}};
  EXPECT_EQ(encodePolyline(points), "_p~iF~ps|U_ulLnnqC_mqNvxq`@");
  auto decoded = decodePolyline("_p~iF~ps|U_ulLnnqC_mqNvxq`@");
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->size(), 3u);
  EXPECT_DOUBLE_EQ((*decoded)[2].lat, 43.252);
  EXPECT_DOUBLE_EQ((*decoded)[2].lng, -126.453);
}

TEST(Polyline, RoundTripsToFiveDecimalsAcrossSignsAndTheAntimeridian) {
  std::vector<LatLng> points = {{0, 0},
                                {-33.81575, 151.00319},
                                {89.99999, -179.99999},
                                {-0.00001, 0.00001},
                                {39.96118, -82.99879},
                                {39.96118, -82.99879}};
  auto decoded = decodePolyline(encodePolyline(points));
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR((*decoded)[i].lat, points[i].lat, 1e-9) << i;
    EXPECT_NEAR((*decoded)[i].lng, points[i].lng, 1e-9) << i;
  }
  EXPECT_EQ(encodePolyline({}), "");
}

TEST(Polyline, RefusesMalformedOrOverflowingText) {
  const std::string huge = "~~~~~~~~~~~~^";  // thirteen groups: a 65-bit value
  const std::string texts[] = {
      "_",
      "_p~iF",
      "_p~iF~ps|U_",
      "\x1F\x1F",
      "~~~~~~~~~~~~~~~~",
      "??" + huge + huge,               // 28 characters
      "??" + huge + "?" + huge + "?",   // deltas that add past the integer's range
      "~~~~~~~??",                      // eight groups
      encodePolyline({{90.00001, 0}}),  // off the globe
      encodePolyline({{0, -180.00001}}),
      encodePolyline({{60, 100}}) + encodePolyline({{60, 100}}),  // the second point at 120, 200
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(decodePolyline(text).has_value()) << text;
  }
  // The edges of the globe and a delta across all of it are still a path.
  auto edges = decodePolyline(encodePolyline({{90, 180}, {-90, -180}}));
  ASSERT_TRUE(edges.has_value());
  EXPECT_DOUBLE_EQ(edges->back().lng, -180);
}

// A route the map service really returned, Sydney to Parramatta: the decoded line must end
// where the leg ends.
TEST(Polyline, DecodesARealServiceReply) {
  std::filesystem::path file = std::filesystem::path(CORVANE_SOURCE_DIR) / ".." / "shared" / "reference-data" /
                               "directions" / "directions-java-ResponseTimes-inline-0ff4e05-DERIVED.json";
  std::ifstream in(file);
  if (!in) GTEST_SKIP() << "reference data not present: " << file;
  nlohmann::json reply = nlohmann::json::parse(in);
  std::string points = reply["routes"][0]["overview_polyline"]["points"];
  auto decoded = decodePolyline(points);
  ASSERT_TRUE(decoded.has_value());
  ASSERT_FALSE(decoded->empty());
  EXPECT_NEAR(decoded->back().lat, -33.81575, 1e-9);
  EXPECT_NEAR(decoded->back().lng, 151.00319, 1e-9);
  EXPECT_EQ(encodePolyline(*decoded), points);
}

}  // namespace
}  // namespace labserver
