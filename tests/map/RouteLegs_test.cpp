// Reading a leg and showing the totals, and the directions replies that Google's own client
// libraries publish, as the route map handles them.

#include "map/RouteLegs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/maps/Path.h"
#include "map/MapFixture.h"

using namespace maptest;

// Distances and durations show at most two decimals and at least one, for example 18.018 gives
// "18.02" and 45 gives "45.0". Durations up to 60 stay in minutes; above 60 they are divided by
// 60, so 61 gives 61/60 = 1.0166…, shown as "1.02 hrs". 0.125 is exact in binary and rounds up to
// "0.13".
TEST(RouteLegs, TextsOfTheLabels) {
  struct Case {
    double value;
    const char* distance;
    const char* duration;
  } const cases[] = {
      {18.018, "18.02 KM", "18.02 minutes"}, {45, "45.0 KM", "45.0 minutes"},  {60, "60.0 KM", "60.0 minutes"},
      {61, "61.0 KM", "1.02 hrs"},           {75, "75.0 KM", "1.25 hrs"},      {0, "0.0 KM", "0.0 minutes"},
      {0.125, "0.13 KM", "0.13 minutes"},    {1.005, "1.0 KM", "1.0 minutes"},  // 1.005 is 1.00499… as a double
  };
  for (const auto& c : cases) {
    // Streaming the input value names the failing case in the message.
    EXPECT_EQ(routelegs::distanceLabel(c.value), c.distance) << c.value;
    EXPECT_EQ(routelegs::durationLabel(c.value), c.duration) << c.value;
  }
}

TEST(RouteLegs, NumbersOfTexts) {
  EXPECT_EQ(routelegs::leadingNumber("12.34 km"), 12.34);
  EXPECT_EQ(routelegs::leadingNumber("14"), 14);
  // The shown cases accept only digits with at most one decimal point at the very start, ending at
  // a space or the end of the text. A leading space, a sign, commas, an exponent, hex, "inf" or a
  // second point all give nullopt.
  for (const char* notANumber : {" 12 km", "1,234 km", "1e3 km", "inf", "0x10", "km", "", "12.3.4 km", "+5 km"}) {
    EXPECT_EQ(routelegs::leadingNumber(notANumber), std::nullopt) << notANumber;
  }
  const struct {
    const char* text;
    std::optional<double> km;
  } distances[] = {{"7.5 km", 7.5},    {"800 m", 0.8}, {"1,234 km", 1234},
                   {"2 mi", 3.218688}, {"12", 12},     {"5 parsecs", std::nullopt},
                   {"", std::nullopt}};
  // kilometresOfText takes km as is, divides metres by 1000, and multiplies miles by 1.609344 (2
  // mi is 3.218688). It drops commas (1,234 km is 1234), takes a bare number as km, and gives
  // nullopt for an unknown unit or empty text.
  for (const auto& d : distances) EXPECT_EQ(routelegs::kilometresOfText(d.text), d.km) << d.text;
  const struct {
    const char* text;
    std::optional<double> minutes;
  } durations[] = {
      {"14 mins", 14},  {"1 min", 1}, {"1 hour 5 mins", 65},  {"2 hours", 120},          {"1 day 2 hours", 1560},
      {"30 secs", 0.5}, {"9", 9},     {"soon", std::nullopt}, {"1 hour 5", std::nullopt}};
  // Units are summed into minutes: an hour is 60, a day 1440 (1 day 2 hours is 1440 + 120 = 1560),
  // and seconds are divided by 60. A bare number is minutes, but a number without a unit after
  // other units, as in "1 hour 5", gives nullopt.
  for (const auto& d : durations) EXPECT_EQ(routelegs::minutesOfText(d.text), d.minutes) << d.text;
}

// Coordinates keep at least one decimal and never use an exponent, so 0.00001 stays positional.
// The request URL puts origin and destination as lat,lng, adds sensor=false and mode=DRIVING, and
// percent-encodes the key, so "a&b" becomes "a%26b".
TEST(RouteLegs, CoordinatesAreWrittenPositionally) {
  EXPECT_EQ(routelegs::coordinateText(0), "0.0");
  EXPECT_EQ(routelegs::coordinateText(45), "45.0");
  EXPECT_EQ(routelegs::coordinateText(-33.81575), "-33.81575");
  EXPECT_EQ(routelegs::coordinateText(0.00001), "0.00001");
  EXPECT_EQ(routelegs::coordinateText(151.00319), "151.00319");
  EXPECT_EQ(routelegs::directionsRequestURL("https://m.test/maps/api/directions/json", {1, 2}, {-3.5, 4}, "a&b"),
            "https://m.test/maps/api/directions/"
            "json?origin=1.0,2.0&destination=-3.5,4.0&sensor=false&mode=DRIVING&key=a%26b");
}

namespace {

// Published replies kept beside the source tree, when it was checked out with them.
const std::filesystem::path kReferenceReplies =
    std::filesystem::path(CORVANE_SOURCE_DIR) / ".." / "shared" / "reference-data" / "directions";

// The file is parsed with exceptions off, so a missing, empty or malformed file yields a
// non-object value, which the is_object check below rejects.
nlohmann::json referenceReply(const std::string& file) {
  std::ifstream in(kReferenceReplies / file);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

// Gives these tests MapFixture's harness and helpers under their own suite name.
class ReferenceReplies : public MapFixture {};

}  // namespace

// One leg into a single stop, answered by the published reply; then the same reply for a tap
// on the stop.
TEST_F(ReferenceReplies, AreSummedAndDrawn) {
  // lines of 99 means the polyline count is not checked. A set lineEnd requires the last polyline
  // to end at that coordinate, within 1e-9.
  struct Case {
    const char* file;
    const char* totalKm;
    const char* totalTime;
    const char* markerKm;
    size_t lines;
    std::optional<kit::Coordinate> lineEnd;
  };
  const Case cases[] = {
      {"directions-java-ResponseTimes-inline-0ff4e05-DERIVED.json", "24.79 KM", "33.38 minutes", "24.79 KM", 1,
       kit::Coordinate{-33.81575, 151.00319}},
      {"directions-go-SydneyToParramatta.json", "23.85 KM", "36.9 minutes", "23.85 KM", 0, std::nullopt},
      {"directions-go-Transit.json", "2.24 KM", "9.17 minutes", "2.24 KM", 0, std::nullopt},
      {"directions-java-GetDirectionsResponse.json", "0.0 KM", "0.0 minutes", " KM", 1, std::nullopt},
      // This published copy escapes its backslashes twice: the totals hold whatever its line does.
      {"directions-java-ResponseTimesArePopulatedCorrectly.json", "24.79 KM", "33.38 minutes", "24.79 KM", 99,
       std::nullopt},
  };
  // Skips the whole test, rather than failing it, when the reply folder is absent.
  if (!std::filesystem::is_directory(kReferenceReplies)) {
    GTEST_SKIP() << "reference replies not present: " << kReferenceReplies;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const nlohmann::json reply = referenceReply(c.file);
    ASSERT_TRUE(reply.is_object());
    // Each reply gets a freshly opened map, so the labels and polylines of earlier cases cannot
    // remain.
    app.navigation()->popToRootViewController(false);
    auto& screen = openMap();
    // The position is given before the route is answered, so the directions request has an origin.
    givePosition(-33.87, 151.21);
    app.nextRequest("maproute").reply(routeReply({{"Parramatta", "Church St", -33.81575, 151.00319}}, 1));
    // The first directions answer fills the totals; the marker tap below sends a second request,
    // answered with the same reply.
    app.nextRequest(AppHarness::kDirectionsURL).reply(reply);
    EXPECT_EQ(screen.lblTotalKm->text(), c.totalKm);
    EXPECT_EQ(screen.lblTotalHrs->text(), c.totalTime);

    // Taps the second marker; the second directions request it sends sets the marker's distance
    // label.
    screen.mapView->tapMarker(screen.mapView->markers()[1]);
    app.nextRequest(AppHarness::kDirectionsURL).reply(reply);
    EXPECT_EQ(screen.lblMarkerKM->text(), c.markerKm);
    if (c.lines != 99) {
      EXPECT_EQ(screen.mapView->polylines().size(), c.lines);
    }
    if (c.lineEnd) {
      ASSERT_FALSE(screen.mapView->polylines().empty());
      const auto& path = screen.mapView->polylines().back()->path();
      ASSERT_FALSE(path.empty());
      EXPECT_NEAR(path.coordinates().back().latitude, c.lineEnd->latitude, 1e-9);
      EXPECT_NEAR(path.coordinates().back().longitude, c.lineEnd->longitude, 1e-9);
    }
  }
}
