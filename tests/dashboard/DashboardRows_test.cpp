// The dashboard's decisions without views: row look by status, swipe actions, totals, the
// shift-tracking value, the address label and the phone link.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dashboard/DashboardRows.h"
#include "kit/foundation/URL.h"
#include "model/StatusPalette.h"

namespace {

// A status text paired with the row look expected for it.
struct LookCase {
  const char* status;
  DashboardRowLook look;
};

}  // namespace

TEST(DashboardRows, RowLookByExactStatusText) {
  // Statuses match as exact text. "1" and "2" share a look, only "5" sets the last field, and "7",
  // "", "05" and " 5" all fall to palette entry 4 with no image name.
  const LookCase cases[] = {
      {"0", {statusPalette[0], true, "", false}},           {"1", {statusPalette[1], true, "pin", false}},
      {"2", {statusPalette[1], true, "pin", false}},        {"3", {statusPalette[2], true, "interface", false}},
      {"4", {statusPalette[3], true, "ic_arrived", false}}, {"5", {statusPalette[3], false, "", true}},
      {"7", {statusPalette[4], false, "", false}},          {"", {statusPalette[4], false, "", false}},
      {"05", {statusPalette[4], false, "", false}},         {" 5", {statusPalette[4], false, "", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("status \"") + c.status + "\"");
    EXPECT_EQ(dashboardRowLook(c.status), c.look);
  }
  EXPECT_EQ(statusPalette[4], kit::Color::rgb(51, 33, 142));
}

TEST(DashboardRows, OnlyPendingAndCollectedStopsHaveALeadingAction) {
  // Only "0" gives accept and only "5" gives serviceHub; every other text, "6" and the empty one
  // included, gives none.
  const std::pair<const char*, LeadingSwipeAction> cases[] = {
      {"0", LeadingSwipeAction::accept}, {"1", LeadingSwipeAction::none}, {"2", LeadingSwipeAction::none},
      {"3", LeadingSwipeAction::none},   {"4", LeadingSwipeAction::none}, {"5", LeadingSwipeAction::serviceHub},
      {"", LeadingSwipeAction::none},    {"6", LeadingSwipeAction::none},
  };
  for (const auto& [status, action] : cases) EXPECT_EQ(leadingSwipeAction(status), action) << status;
  EXPECT_EQ(serviceHubActionColor(), kit::Color::rgb(85, 155, 225));
}

TEST(DashboardRows, CountsAndTotalsArePrintedAsTheirNumbers) {
  // Whole values print without a decimal point, fractions print as given, and 1e20 prints in
  // exponent form.
  EXPECT_EQ(countText(0), "0");
  EXPECT_EQ(countText(12), "12");
  EXPECT_EQ(countText(-3), "-3");
  EXPECT_EQ(countText(2.5), "2.5");
  EXPECT_EQ(countText(1e20), "1e+20");

  const nlohmann::json reply = {{"n", 12}, {"f", 2.5}, {"t", "12"}, {"b", true}, {"z", nullptr}};
  // totalText appends the suffix only to JSON numbers, with true read as 1. A numeric string, a
  // null or a missing key gives nullopt, so no total is printed.
  EXPECT_EQ(totalText(JsonValue(&reply)["n"], " Stops"), "12 Stops");
  EXPECT_EQ(totalText(JsonValue(&reply)["f"], " Orders"), "2.5 Orders");
  EXPECT_EQ(totalText(JsonValue(&reply)["t"], " Stops"), std::nullopt);
  EXPECT_EQ(totalText(JsonValue(&reply)["z"], " Stops"), std::nullopt);
  EXPECT_EQ(totalText(JsonValue(&reply)["missing"], " Stops"), std::nullopt);
  EXPECT_EQ(totalText(JsonValue(&reply)["b"], " Patients"), "1 Patients");  // the platform reads true as 1
}

TEST(DashboardRows, RowValuesOfAnotherKindReadAsMissing) {
  // Each accessor reads a key only as its own JSON type. Status 5 gives "" from text and nullopt
  // from optionalText, 7.5 gives integer 0, and "3" gives number 0; flag is true for numeric 1 but
  // false for "1" and for 2.
  const nlohmann::json row = {{"status", 5},         {"client_id", "42"},   {"visit_client_id", 7.5},
                              {"Total_Orders", "3"}, {"clienttransfer", 1}, {"warningstatus", "1"},
                              {"drawtimepicture", 2}};
  DashboardRow values{JsonValue(&row)};
  EXPECT_EQ(values.text("status"), "");
  EXPECT_EQ(values.optionalText("client_id"), "42");
  EXPECT_EQ(values.optionalText("status"), std::nullopt);
  EXPECT_EQ(values.integer("visit_client_id"), 0);
  EXPECT_EQ(values.number("Total_Orders"), 0);
  EXPECT_TRUE(values.flag("clienttransfer"));
  EXPECT_FALSE(values.flag("warningstatus"));
  EXPECT_FALSE(values.flag("drawtimepicture"));

  const nlohmann::json notADictionary = "text";
  // A row that is no JSON object is not a dictionary and reads every key as empty.
  DashboardRow odd{JsonValue(&notADictionary)};
  EXPECT_FALSE(odd.isDictionary());
  EXPECT_EQ(odd.text("status"), "");
}

TEST(DashboardRows, ShiftTrackingValues) {
  EXPECT_EQ(backgroundLocationStatus("0"), BackgroundLocationStatus::shiftOff);
  EXPECT_EQ(backgroundLocationStatus("1"), BackgroundLocationStatus::shiftOn);
  EXPECT_EQ(backgroundLocationStatus("2"), BackgroundLocationStatus::locationPrivate);
  // Only the exact strings "0", "1" and "2" map; "01", "on", "3" and the empty string give
  // nullopt.
  for (const char* other : {"3", "", "01", "on"}) EXPECT_EQ(backgroundLocationStatus(other), std::nullopt) << other;
}

TEST(DashboardRows, AddressLabelStopsAtTheFirstMissingPart) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> dictionary;
    const char* text;
  };
  // The label starts from Country and prepends City, State and Street in turn, stopping at the
  // first one missing; without Country it is just "Address". ZIP is appended only when Name is
  // present too, and Name itself never shows.
  const Case cases[] = {
      {"nothing", {}, "Address"},
      {"no country", {{"City", "Turin"}, {"State", "TO"}, {"Street", "Via Roma 1"}}, "Address"},
      {"country only", {{"Country", "Italy"}}, "Italy"},
      {"no city skips the rest", {{"Country", "Italy"}, {"State", "TO"}, {"Street", "Via Roma 1"}}, "Italy"},
      {"city", {{"Country", "Italy"}, {"City", "Turin"}}, "Turin, Italy"},
      {"state", {{"Country", "Italy"}, {"City", "Turin"}, {"State", "TO"}}, "Turin, TO, Italy"},
      {"street",
       {{"Country", "Italy"}, {"City", "Turin"}, {"State", "TO"}, {"Street", "Via Roma 1"}},
       "Via Roma 1, Turin, TO, Italy"},
      {"zip without name",
       {{"Country", "Italy"}, {"City", "Turin"}, {"State", "TO"}, {"Street", "Via Roma 1"}, {"ZIP", "10121"}},
       "Via Roma 1, Turin, TO, Italy"},
      {"name without zip",
       {{"Country", "Italy"}, {"City", "Turin"}, {"State", "TO"}, {"Street", "Via Roma 1"}, {"Name", "Lab"}},
       "Via Roma 1, Turin, TO, Italy"},
      {"all six",
       {{"Country", "Italy"},
        {"City", "Turin"},
        {"State", "TO"},
        {"Street", "Via Roma 1"},
        {"ZIP", "10121"},
        {"Name", "Lab"}},
       "Via Roma 1, Turin, TO, Italy, 10121"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(addressLabel(c.dictionary).text, c.text);
  }
}

TEST(DashboardRows, AddressLookupLogsWhatItFoundInOrder) {
  AddressLabel label = addressLabel({{"Country", "Italy"},
                                     {"City", "Turin"},
                                     {"State", "TO"},
                                     {"Street", "Via Roma 12b"},
                                     {"ZIP", "10121"},
                                     {"Name", "Lab"}});
  // The log follows the same order, and a street of "Via Roma 12b" adds a streetNumber line of 12.
  EXPECT_EQ(label.consoleLines,
            (std::vector<std::string>{"Country :- Italy", "City :- Turin", "State :- TO", "Street :- Via Roma 12b",
                                      "streetNumber :- 12", "ZIP :- 10121", "Location Name :- Lab"}));
  // Logging stops at the first missing part as well: with no City, only Country is logged.
  EXPECT_EQ(addressLabel({{"Country", "Italy"}, {"State", "TO"}}).consoleLines,
            (std::vector<std::string>{"Country :- Italy"}));
}

TEST(DashboardRows, ThePhoneLinkCarriesTheWholePhoneTextAsOneEncodedValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"5550100", "tel://5550100"},
      {"555-0100", "tel://555-0100"},
      {"+1 (555) 010", "tel://%2B1%20%28555%29%20010"},
      {"555@evil.example/x?y#z", "tel://555%40evil.example%2Fx%3Fy%23z"},
      {"", "tel://"},
  };
  for (const auto& [phone, link] : cases) {
    SCOPED_TRACE(phone);
    EXPECT_EQ(contactLink(phone), link);
    auto url = kit::URL::fromString(contactLink(phone));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "tel");
    EXPECT_FALSE(url->query().has_value());
    EXPECT_FALSE(url->fragment().has_value());
  }
}
