/*
 * Checks the server's directions and geocoding endpoints and the helpers behind them: distance and
 * duration wording, coordinate parsing and polyline decoding. The helpers are tested directly, and
 * the endpoint tests then compare the replies against values these same helpers compute, so both
 * must agree. Endpoint tests go through the LabServerTest fixture's client_ and its parse.
 * Geocoding tests rely on the fixture's demo addresses and on a dashboard row, whose address text
 * must geocode back to the stop's own latitude.
 */
#include "Maps.h"

#include "LabServerFixture.h"
#include "Polyline.h"

namespace labserver::testing {
namespace {

using Directions = LabServerTest;
using Geocoding = LabServerTest;

TEST(MapTexts, DistancesAndDurationsAreWordedLikeTheMapService) {
  // Below 1000 m the text is whole metres, rounded (849.6 gives 850 m, 999.4 gives 999 m). From
  // 1000 m it is kilometres with one decimal (7523 gives 7.5 km), and 123456 comes out as whole
  // kilometres (123 km).
  const std::pair<double, const char*> distances[] = {{0, "0 m"},        {849.6, "850 m"}, {999.4, "999 m"},
                                                      {1000, "1.0 km"},  {7523, "7.5 km"}, {24785, "24.8 km"},
                                                      {123456, "123 km"}};
  // Streaming the input into the failure message names the row that failed.
  for (const auto& [metres, text] : distances) EXPECT_EQ(distanceText(metres), text) << metres;
  // Seconds round to the nearest minute with at least 1 min (89 gives 1 min, 91 gives 2 mins, 2003
  // is 33.4 min and gives 33 mins). From an hour up, the minutes follow the hours and are dropped
  // when zero (7200 gives 2 hours, 9000 gives 2 hours 30 mins).
  const std::pair<double, const char*> durations[] = {
      {0, "1 min"},           {89, "1 min"},           {91, "2 mins"},    {2003, "33 mins"},        {3600, "1 hour"},
      {3660, "1 hour 1 min"}, {3900, "1 hour 5 mins"}, {7200, "2 hours"}, {9000, "2 hours 30 mins"}};
  for (const auto& [seconds, text] : durations) EXPECT_EQ(durationText(seconds), text) << seconds;
}

TEST(MapTexts, OnlyCoordinatePairsInRangeAreCoordinates) {
  EXPECT_TRUE(parseLatLng("39.96,-82.99").has_value());
  // Blanks around either number are allowed.
  EXPECT_TRUE(parseLatLng(" -33.8 , 151.0 ").has_value());
  EXPECT_TRUE(parseLatLng("0.0,0.0").has_value());
  // Each input is refused for its own reason: nothing, one number, an empty half, words, latitude
  // past 90, longitude past 180, three parts, an overflow to infinity, NaN, or a separator other
  // than a comma.
  for (const char* bad : {"", "39.96", "39.96,", ",1", "a,b", "91,0", "0,181", "1,2,3", "1e400,0", "nan,0", "1;2"}) {
    EXPECT_FALSE(parseLatLng(bad).has_value()) << bad;
  }
}

TEST_F(Directions, OneLegWithTextsValuesAndAStraightPolylineBetweenTheEnds) {
  // As the route map asks: a POST with the query and no body, and the same as a GET.
  const std::string query = "?origin=39.9612,-82.9988&destination=40.0118,-83.0468&sensor=false&mode=DRIVING&key=k";
  // The whole check runs twice, so a POST with an empty body must give exactly what the GET gives.
  for (bool usePost : {true, false}) {
    std::string path = "/maps/api/directions/json" + query;
    auto result =
        usePost ? client_->Post(path.c_str(), "", "application/x-www-form-urlencoded") : client_->Get(path.c_str());
    json reply = parse(result);
    ASSERT_EQ(reply["status"], "OK") << reply.dump();
    ASSERT_EQ(reply["routes"].size(), 1u);
    const json& route = reply["routes"][0];
    ASSERT_EQ(route["legs"].size(), 1u);
    const json& leg = route["legs"][0];
    ASSERT_TRUE(leg["distance"]["text"].is_string());
    ASSERT_TRUE(leg["distance"]["value"].is_number_integer());
    ASSERT_TRUE(leg["duration"]["text"].is_string());
    ASSERT_TRUE(leg["duration"]["value"].is_number_integer());
    // The expected distance comes from the same helper, and the 1 m tolerance covers the reply's
    // value being an integer.
    double metres = distanceMetres({39.9612, -82.9988}, {40.0118, -83.0468});
    EXPECT_NEAR(leg["distance"]["value"].get<double>(), metres, 1.0);
    EXPECT_EQ(leg["distance"]["text"], distanceText(metres));
    // The first word of each text is its number, in kilometres and minutes.
    std::string km = leg["distance"]["text"];
    // The tolerance of 0.05 km matches the one decimal in the kilometre text.
    EXPECT_NEAR(std::stod(km.substr(0, km.find(' '))), metres / 1000, 0.05);
    std::string minutes = leg["duration"]["text"];
    // A tolerance of half a minute allows for the text rounding seconds to whole minutes.
    EXPECT_NEAR(std::stod(minutes.substr(0, minutes.find(' '))), leg["duration"]["value"].get<double>() / 60, 0.5);
    // The end address is the demo address nearest the destination, the same one reverse geocoding
    // gives for that point.
    EXPECT_EQ(leg["end_address"], "2210 Riverside Dr, Upper Arlington, OH 43221, United States");

    auto points = decodePolyline(route["overview_polyline"]["points"].get<std::string>());
    ASSERT_TRUE(points.has_value());
    ASSERT_GE(points->size(), 2u);
    // The ends have four decimals, so they must decode back to exactly the requested coordinates.
    EXPECT_NEAR(points->front().lat, 39.9612, 1e-9);
    EXPECT_NEAR(points->front().lng, -82.9988, 1e-9);
    EXPECT_NEAR(points->back().lat, 40.0118, 1e-9);
    EXPECT_NEAR(points->back().lng, -83.0468, 1e-9);
    // Every point lies on the straight segment between the ends.
    for (const LatLng& p : *points) {
      // t is how far along the latitude span a point lies. For example, latitude 39.9865 gives t =
      // 0.5, so its longitude must be close to -83.0228.
      double t = (p.lat - 39.9612) / (40.0118 - 39.9612);
      EXPECT_NEAR(p.lng, -82.9988 + t * (-83.0468 + 82.9988), 2e-5);
    }
  }
}

TEST_F(Directions, AMissingOrMalformedEndIsAnInvalidRequest) {
  // Each query fails on one fault: no origin, no destination, an empty origin, words in place of a
  // coordinate, latitude 95, three numbers, or an unknown mode.
  const char* queries[] = {
      "destination=40,-83&mode=DRIVING&key=k",
      "origin=40,-83&mode=DRIVING&key=k",
      "origin=&destination=40,-83",
      "origin=somewhere&destination=40,-83",
      "origin=40,-83&destination=95,-83",
      "origin=40,-83,1&destination=40,-83",
      "origin=40,-83&destination=40,-82&mode=teleport",
  };
  for (const char* query : queries) {
    json reply = parse(client_->Get(("/maps/api/directions/json?" + std::string(query)).c_str()));
    EXPECT_EQ(reply["status"], "INVALID_REQUEST") << query;
    EXPECT_TRUE(reply["routes"].is_array() && reply["routes"].empty()) << query;
    EXPECT_TRUE(reply["error_message"].is_string()) << query;
  }
  // Identical ends with no mode or key are still a valid route.
  EXPECT_EQ(parse(client_->Get("/maps/api/directions/json?origin=40,-83&destination=40,-83"))["status"], "OK");
}

TEST_F(Geocoding, ReverseGivesTheNearestDemoAddressWithItsComponents) {
  // The point lies a few ten-thousandths of a degree from the demo address, and it must snap to
  // that address's own coordinates.
  json reply = parse(client_->Get("/geocode/json?latlng=40.0119,-83.0470"));
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  ASSERT_EQ(reply["results"].size(), 1u);
  const json& result = reply["results"][0];
  EXPECT_EQ(result["name"], "Riverside Manor Nursing Center");
  EXPECT_EQ(result["formatted_address"], "2210 Riverside Dr, Upper Arlington, OH 43221, United States");
  EXPECT_DOUBLE_EQ(result["geometry"]["location"]["lat"].get<double>(), 40.0118);
  EXPECT_DOUBLE_EQ(result["geometry"]["location"]["lng"].get<double>(), -83.0468);
  // A component is filed under each of its types, and a later component overwrites an earlier one
  // that has the same type.
  std::map<std::string, std::string> byType;
  for (const json& component : result["address_components"]) {
    for (const json& type : component["types"]) byType[type] = component["long_name"];
  }
  EXPECT_EQ(byType["locality"], "Upper Arlington");
  EXPECT_EQ(byType["administrative_area_level_1"], "Ohio");
  EXPECT_EQ(byType["country"], "United States");
  EXPECT_EQ(byType["postal_code"], "43221");
  EXPECT_EQ(byType["street_number"], "2210");
  EXPECT_EQ(byType["route"], "Riverside Dr");
  EXPECT_EQ(byType["street_address"], "2210 Riverside Dr");
  EXPECT_EQ(byType["point_of_interest"], "Riverside Manor Nursing Center");
}

TEST_F(Geocoding, ReverseNamesNoPlaceForAPointFarFromEveryDemoAddress) {
  // 0,0 is what a phone without a fix reports; a neighbouring city is no demo address either.
  for (const char* point : {"0,0", "0.0,0.0", "41.4993,-81.6944"}) {
    json reply = parse(client_->Get(("/geocode/json?latlng=" + std::string(point)).c_str()));
    EXPECT_EQ(reply["status"], "ZERO_RESULTS") << point;
    EXPECT_TRUE(reply["results"].is_array() && reply["results"].empty()) << point;
  }
  // The edge of the demo area still has its nearest address.
  EXPECT_EQ(parse(client_->Get("/geocode/json?latlng=40.2,-83.2"))["status"], "OK");
}

TEST_F(Geocoding, ForwardFindsEveryDemoAddressContainingTheText) {
  // The match ignores case, and %20 arrives decoded as a blank.
  json reply = parse(client_->Get("/geocode/json?address=RIVERSIDE%20dr"));
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  ASSERT_EQ(reply["results"].size(), 1u);
  EXPECT_EQ(reply["results"][0]["name"], "Riverside Manor Nursing Center");
  EXPECT_DOUBLE_EQ(reply["results"][0]["geometry"]["location"]["lat"].get<double>(), 40.0118);

  json hubs = parse(client_->Get("/geocode/json?address=Service%20Hub"));
  // Three demo entries contain this text.
  EXPECT_EQ(hubs["results"].size(), 3u);
  // The dashboard geocodes a stop's address text to open directions; it must come back.
  json stop = dashboardRowOf("101", "2005");
  // The address is form-encoded so that its blanks and commas arrive intact, and the latitude must
  // equal the dashboard's exactly.
  json found = parse(client_->Get(("/geocode/json?address=" + formEncode(stop["address"])).c_str()));
  ASSERT_EQ(found["status"], "OK");
  EXPECT_DOUBLE_EQ(found["results"][0]["geometry"]["location"]["lat"].get<double>(),
                   stop["client_latitude"].get<double>());

  // A text that matches nothing is ZERO_RESULTS, while a missing or unparsable parameter is
  // INVALID_REQUEST.
  EXPECT_EQ(parse(client_->Get("/geocode/json?address=Atlantis"))["status"], "ZERO_RESULTS");
  EXPECT_EQ(parse(client_->Get("/geocode/json"))["status"], "INVALID_REQUEST");
  EXPECT_EQ(parse(client_->Get("/geocode/json?latlng=north,south"))["status"], "INVALID_REQUEST");
}

}  // namespace
}  // namespace labserver::testing
