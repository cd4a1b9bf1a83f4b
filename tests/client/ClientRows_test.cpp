// The client screen's decisions without views: actions and strip buttons by status and order
// type, badge colours, reading rows, search and sort.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/ClientRows.h"
#include "client/OrderDetailVC+Content.h"
#include "model/StatusPalette.h"

namespace {

// Each expected action is a title, an icon name and a colour; Collect, Drop Off and Print share
// rgb(242, 242, 247).
const ClientAction kReject{"Reject", "close", kit::Color::red()};
const ClientAction kMessage{"Message", "messenger", kit::Color::cyan()};
const ClientAction kCollect{"Collect", "gestures", kit::Color::rgb(242, 242, 247)};
const ClientAction kBatch{"Batch Collect", "gestures", kit::Color::rgb(255, 128, 0)};
const ClientAction kDropOff{"Drop Off", "ic_arrived", kit::Color::rgb(242, 242, 247)};
const ClientAction kPrint{"Print", "printer", kit::Color::rgb(242, 242, 247)};

// Turns the expected actions into titles for a readable failure message.
std::vector<std::string> titles(const std::vector<ClientAction>& actions) {
  std::vector<std::string> out;
  for (const auto& a : actions) out.push_back(a.title);
  return out;
}

// header stands for showsMissedDrawButton and footer for showsCollectionButton.
TEST(ClientRows, ActionsAndStripButtonsByStatusAndOrderType) {
  struct Case {
    const char* status;
    int64_t orderType;
    std::vector<ClientAction> actions;
    bool header;
    bool footer;
  };
  // Statuses "0" to "3" give Reject and Message whatever the type. "4" adds Collect and Print,
  // with Batch Collect only for type 2. "5" drops Reject. Every "4" shows the header, but only "5"
  // with type 2 shows both strips. Statuses are matched exactly, so "04", "4 ", "" and "6" give
  // nothing.
  const Case cases[] = {
      {"0", 1, {kReject, kMessage}, false, false},
      {"1", 2, {kReject, kMessage}, false, false},
      {"2", 0, {kReject, kMessage}, false, false},
      {"3", 2, {kReject, kMessage}, false, false},
      {"4", 2, {kReject, kMessage, kCollect, kBatch, kPrint}, true, false},
      {"4", 1, {kReject, kMessage, kCollect, kPrint}, true, false},
      {"4", 0, {kReject, kMessage, kCollect, kPrint}, true, false},
      {"4", 3, {kReject, kMessage, kCollect, kPrint}, true, false},
      {"5", 2, {kMessage, kDropOff, kPrint}, true, true},
      {"5", 1, {kMessage, kDropOff, kPrint}, false, false},
      {"5", 7, {kMessage, kDropOff, kPrint}, false, false},
      {"6", 2, {}, false, false},
      {"", 2, {}, false, false},
      {"04", 2, {}, false, false},
      {"4 ", 2, {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("status \"") + c.status + "\", order type " + std::to_string(c.orderType));
    EXPECT_EQ(clientActions(c.status, c.orderType), c.actions) << ::testing::PrintToString(titles(c.actions));
    EXPECT_EQ(showsMissedDrawButton(c.status, c.orderType), c.header);
    EXPECT_EQ(showsCollectionButton(c.status, c.orderType), c.footer);
  }
}

// The client strip and the order detail offer "Print" for the same statuses.
TEST(ClientRows, PrintIsOfferedWhereTheOrderDetailOffersIt) {
  // An action list offers Print when any title equals "Print". An empty optional from the order
  // detail counts as no actions.
  auto offers = [](const auto& actions) {
    return std::ranges::any_of(actions, [](const auto& action) { return action.title == "Print"; });
  };
  // "9" is included as a status neither table lists; only agreement between the two screens is
  // required.
  for (const char* status : {"0", "1", "2", "3", "4", "5", "9"}) {
    for (int64_t type : {0, 1, 2}) {
      EXPECT_EQ(offers(clientActions(status, type)),
                offers(orderDetailActions(status).value_or(std::vector<OrderDetailAction>{})))
          << status << " " << type;
    }
  }
}

// Unlike a dashboard row, status "4" takes the fallback colour, as "5" does.
TEST(ClientRows, BadgeColours) {
  // Statuses "0" to "3" have their own colours. Everything else, "4", "9" and "" among them, falls
  // back to rgb(51, 33, 142).
  const std::pair<const char*, kit::Color> cases[] = {
      {"0", kit::Color::rgb(249, 71, 85)},  {"1", kit::Color::rgb(20, 133, 201)}, {"2", kit::Color::rgb(253, 112, 13)},
      {"3", kit::Color::rgb(153, 31, 123)}, {"4", kit::Color::rgb(51, 33, 142)},  {"5", kit::Color::rgb(51, 33, 142)},
      {"9", kit::Color::rgb(51, 33, 142)},  {"", kit::Color::rgb(51, 33, 142)},
  };
  for (const auto& [status, colour] : cases) EXPECT_EQ(patientBadgeColor(status), colour) << status;
}

TEST(ClientRows, ReadingARowByKind) {
  // rowText returns "" for any value that is not a string. rowInteger reads 2.0 as 2, and
  // rowNumberText gives "0" for a missing key. labTestNames keeps one slot per entry, blank unless
  // the entry is an object with a text labtestname, so five entries give "CBC,,,,Lipid".
  const auto row = nlohmann::json::parse(R"({
    "patient_name": "Ana", "room": 12, "order_type": 2.0, "order_id": 1234, "client_id": 77,
    "labtest": [{"labtestname": "CBC"}, {"code": "x"}, {"labtestname": 5}, "odd", {"labtestname": "Lipid"}],
    "orderlist": {"orderid": 1}
  })");
  EXPECT_EQ(rowText(row, "patient_name"), "Ana");
  EXPECT_EQ(rowText(row, "room"), "") << "a number is not text";
  EXPECT_EQ(rowText(row, "client_id"), "");
  EXPECT_EQ(rowInteger(row, "order_type"), 2);
  EXPECT_EQ(rowNumberText(row, "order_id"), "1234");
  EXPECT_EQ(rowNumberText(row, "missing"), "0");
  EXPECT_EQ(rowIntegerIfPresent(row, "patient_name"), std::nullopt);
  EXPECT_EQ(labTestNames(row), "CBC,,,,Lipid");
  EXPECT_EQ(rowOrderList(row), nlohmann::json::array()) << "an object is not a list";
  // A labtest that is not an array, or a row that is not an object, gives an empty string.
  EXPECT_EQ(labTestNames(nlohmann::json::parse(R"({"labtest": "CBC"})")), "");
  EXPECT_EQ(labTestNames(nlohmann::json::parse("[]")), "");
}

TEST(ClientRows, DecimalIntegers) {
  // Only an optional single sign followed by digits is accepted. Spaces, a decimal point, a hex
  // prefix, a doubled or lone sign, or a value beyond int64 give nullopt.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"42", 42},
      {"0", 0},
      {"-7", -7},
      {"+3", 3},
      {"", std::nullopt},
      {" 42", std::nullopt},
      {"42 ", std::nullopt},
      {"4.0", std::nullopt},
      {"0x1A", std::nullopt},
      {"+-3", std::nullopt},
      {"++3", std::nullopt},
      {"-", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"C-12", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(decimalInteger(text), value) << '"' << text << '"';
}

TEST(ClientRows, SearchTermIsTheFieldTextWithTheTypedTextAppended) {
  EXPECT_EQ(patientSearchTerm("", "a"), "a");
  EXPECT_EQ(patientSearchTerm("mar", "i"), "mari");
  // An empty replacement, as a deletion sends, gives an empty term, not the field text with a
  // character removed.
  EXPECT_EQ(patientSearchTerm("maria", ""), "") << "a deletion searches for nothing";
  EXPECT_EQ(patientSearchTerm("mria", "a"), "mriaa") << "the place of the change is not looked at";
}

// A null name makes a row with no patient_name; any other JSON value, such as the number 42, is
// stored as it is.
PatientRows named(const std::vector<nlohmann::json>& names) {
  PatientRows rows;
  for (const auto& name : names)
    rows.push_back(name.is_null() ? nlohmann::json::object() : nlohmann::json{{"patient_name", name}});
  return rows;
}

// Matching ignores case and accents: "jose" finds both José and Joseph, and "MULLER" finds Müller.
// A term that matches nothing, including "4", which cannot match the numeric 42, returns every
// row. So does the empty term.
TEST(ClientRows, SearchIgnoresCaseAndAccentsAndFallsBackToEveryRow) {
  const auto all = named({"José Álvarez", "Joseph Müller", "Ana Lopez", nullptr, 42, "ANNA smith"});
  struct Case {
    const char* term;
    std::vector<size_t> rows;
  };
  const Case cases[] = {
      {"jose", {0, 1}},         {"MULLER", {1}},           {"álv", {0}}, {"an", {2, 5}}, {"zzz", {0, 1, 2, 3, 4, 5}},
      {"", {0, 1, 2, 3, 4, 5}}, {"4", {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    PatientRows expected;
    for (size_t i : c.rows) expected.push_back(all[i]);
    EXPECT_EQ(filterPatients(all, c.term), expected);
  }
}

// Writes each sort key as JSON, so strings keep their quotes, and "-" stands for a row without the
// key.
std::vector<std::string> sortedBy(PatientRows rows, PatientSortKey key, bool ascending) {
  std::vector<std::string> out;
  for (const auto& row : sortPatients(std::move(rows), key, ascending)) {
    out.push_back(row.contains(keyOf(key)) ? row[keyOf(key)].dump() : "-");
  }
  return out;
}

TEST(ClientRows, SortIsPlainTextComparison) {
  PatientRows rooms;
  for (const char* room : {"9", "10", "2"}) rooms.push_back({{"room", room}});
  // Rooms compare as text, so "10" < "2" < "9".
  EXPECT_EQ(sortedBy(rooms, PatientSortKey::room, true), (std::vector<std::string>{"\"10\"", "\"2\"", "\"9\""}));
  EXPECT_EQ(sortedBy(rooms, PatientSortKey::room, false), (std::vector<std::string>{"\"9\"", "\"2\"", "\"10\""}));

  const auto names = named({"adam", "Zoe", "Émile", "Bob", nullptr});
  // Names compare byte by byte: capitals come before lower case and É after all plain letters. A
  // row without a name sorts first ascending and last descending.
  EXPECT_EQ(sortedBy(names, PatientSortKey::patientName, true),
            (std::vector<std::string>{"-", "\"Bob\"", "\"Zoe\"", "\"adam\"", "\"Émile\""}));
  EXPECT_EQ(sortedBy(names, PatientSortKey::patientName, false),
            (std::vector<std::string>{"\"Émile\"", "\"adam\"", "\"Zoe\"", "\"Bob\"", "-"}));
}

TEST(ClientRows, SortKeepsTheOrderOfEqualKeys) {
  PatientRows rows = {{{"room", "1"}, {"patient_name", "first"}},
                      {{"room", "1"}, {"patient_name", "second"}},
                      {{"room", "0"}, {"patient_name", "third"}}};
  // The sort is stable in both directions. Rows with equal rooms keep their input order, so
  // descending is not simply ascending reversed.
  for (bool ascending : {true, false}) {
    auto sorted = sortPatients(rows, PatientSortKey::room, ascending);
    std::vector<std::string> order;
    for (const auto& row : sorted) order.push_back(row["patient_name"]);
    const std::vector<std::string> expected = ascending ? std::vector<std::string>{"third", "first", "second"}
                                                        : std::vector<std::string>{"first", "second", "third"};
    EXPECT_EQ(order, expected);
  }
}

}  // namespace
