/*
 * Holds the client screen's list decisions as free functions over patient rows kept as raw JSON. A
 * status text is turned into an OrderStatus, and that status, with the order type, picks the
 * strip's actions, header and footer visibility, and badge colour. The row readers go through
 * JsonValue and fall back to "", 0 or "0" for missing or wrongly typed values. Search keeps every
 * row when nothing matches, and sort is stable in both directions.
 */
#include "client/ClientRows.h"

#include <algorithm>
#include <charconv>

#include "kit/foundation/TextSearch.h"
#include "model/StatusPalette.h"
#include "net/JsonValue.h"

namespace {

// Each action's title is what ClientVC::chooseAction compares by string, so changing a title here
// changes which screen a tap opens.
ClientAction reject() { return {"Reject", "close", kit::Color::red()}; }
ClientAction message() { return {"Message", "messenger", kit::Color::cyan()}; }
ClientAction collect() { return {"Collect", "gestures", kit::Color::systemGroupedBackground()}; }
ClientAction batchCollect() { return {"Batch Collect", "gestures", kit::Color::orange()}; }
ClientAction dropOff() { return {"Drop Off", "ic_arrived", kit::Color::systemGroupedBackground()}; }
ClientAction print() { return {"Print", "printer", kit::Color::systemGroupedBackground()}; }

// Held as int64_t because rows' order_type is read with rowInteger.
constexpr int64_t kNewCollection = static_cast<int64_t>(OrderType::newCollection);

}  // namespace

// For example, an arrived row with order type newCollection gets Reject, Message, Collect, Batch
// Collect, Print; an arrived row of any other type gets the same list without Batch Collect. Any
// status not named here gives an empty list, and so an empty strip.
std::vector<ClientAction> clientActions(std::string_view status, int64_t orderType) {
  const auto code = orderStatusFromText(status);
  if (code == OrderStatus::pending || code == OrderStatus::rejected || code == OrderStatus::accepted ||
      code == OrderStatus::enRoute) {
    return {reject(), message()};
  }
  if (code == OrderStatus::arrived) {
    if (orderType == kNewCollection) return {reject(), message(), collect(), batchCollect(), print()};
    return {reject(), message(), collect(), print()};
  }
  if (code == OrderStatus::collected) return {message(), dropOff(), print()};
  return {};
}

bool showsMissedDrawButton(std::string_view status, int64_t orderType) {
  const auto code = orderStatusFromText(status);
  // The header shows for every arrived row, whatever its type, and for collected rows only of type
  // newCollection. A collected newCollection row therefore shows both header and footer.
  return code == OrderStatus::arrived || (code == OrderStatus::collected && orderType == kNewCollection);
}

bool showsCollectionButton(std::string_view status, int64_t orderType) {
  const auto code = orderStatusFromText(status);
  return code == OrderStatus::collected && orderType == kNewCollection;
}

kit::Color patientBadgeColor(std::string_view status) {
  const auto code = orderStatusFromText(status);
  // The statusPalette index follows status order; every unnamed status, including arrived and
  // collected, falls through to index 4.
  if (code == OrderStatus::pending) return statusPalette[0];
  if (code == OrderStatus::rejected) return statusPalette[1];
  if (code == OrderStatus::accepted) return statusPalette[2];
  if (code == OrderStatus::enRoute) return statusPalette[3];
  return statusPalette[4];
}

// The JsonValue wraps a pointer to row, and it only lives for this expression. A value that is not
// text yields "".
std::string rowText(const PatientRow& row, std::string_view key) { return JsonValue(&row)[key].text().value_or(""); }

int64_t rowInteger(const PatientRow& row, std::string_view key) { return rowIntegerIfPresent(row, key).value_or(0); }

std::optional<int64_t> rowIntegerIfPresent(const PatientRow& row, std::string_view key) {
  return JsonValue(&row)[key].integer();
}

std::string rowNumberText(const PatientRow& row, std::string_view key) {
  // An absent number gives "0", not an empty string, so it can still be sent as an id.
  return JsonValue(&row)[key].numberText().value_or("0");
}

std::string labTestNames(const PatientRow& row) {
  std::string names;
  bool first = true;
  // For example, entries named "A", unnamed, and "B" give "A,,B"; the comma is added before every
  // entry after the first.
  for (const auto& entry : JsonValue(&row)["labtest"].elements()) {
    if (!first) names += ",";
    first = false;
    names += entry["labtestname"].text().value_or("");
  }
  return names;
}

nlohmann::json rowOrderList(const PatientRow& row) {
  // The list is returned as a copy, so changes by the receiving screen do not touch the row.
  if (const auto* list = JsonValue(&row)["orderlist"].list()) return *list;
  return nlohmann::json::array();
}

std::optional<int64_t> decimalInteger(std::string_view text) {
  // from_chars does not take a leading '+', so one is stripped first. "+-5" is rejected here
  // because from_chars would accept the '-'; "++3" fails in from_chars itself.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters fail the end check ("3a" → nothing); values outside int64_t give
  // result_out_of_range → nothing. "+3" gives 3.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string patientSearchTerm(const std::string& fieldText, const std::string& replacement) {
  if (replacement.empty()) return "";
  // For example, field "Jo" with "h" typed gives "Joh"; a deletion gives "", which filterPatients
  // treats as matching nothing.
  return fieldText + replacement;
}

PatientRows filterPatients(const PatientRows& all, const std::string& term) {
  PatientRows matches;
  for (const auto& row : all) {
    auto name = JsonValue(&row)["patient_name"].text();
    if (name && kit::containsIgnoringCaseAndDiacritics(*name, term)) matches.push_back(row);
  }
  // No match returns the full list, not an empty one, so a fruitless search never blanks the
  // screen.
  return matches.empty() ? all : matches;
}

const char* keyOf(PatientSortKey key) { return key == PatientSortKey::patientName ? "patient_name" : "room"; }

PatientRows sortPatients(PatientRows rows, PatientSortKey key, bool ascending) {
  const std::string field = keyOf(key);
  // Missing keys sort first, as no value sorts before any value.
  auto less = [&field](const PatientRow& a, const PatientRow& b) {
    auto x = JsonValue(&a)[field].text();
    auto y = JsonValue(&b)[field].text();
    // Two missing keys compare equal (false both ways), so stable_sort keeps their order.
    if (!x || !y) return !x && y;
    return *x < *y;
  };
  if (ascending) {
    std::stable_sort(rows.begin(), rows.end(), less);
  } else {
    // Descending swaps the arguments, so rows without the key move to the end; equal keys still
    // keep list order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&less](const PatientRow& a, const PatientRow& b) { return less(b, a); });
  }
  return rows;
}
