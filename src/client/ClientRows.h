#pragma once

// The plain decisions of the client screen's patient list, apart from any view: the status
// badge colour, the actions a patient row offers by its status and order type, the header and
// footer buttons of its action strip, search and sort.
//
// A patient row is one element of the "patientslist" reply's `Order_Details`, kept exactly as
// received (a JSON value); its values are read by the kind they are meant to have, and a value
// of another kind counts as absent (absent text is "", an absent number 0).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/foundation/Color.h"
#include "model/OrderType.h"

using PatientRow = nlohmann::json;
using PatientRows = std::vector<PatientRow>;

// One action of a row's strip: the title is what a tap is told apart by.
struct ClientAction {
  std::string title;
  std::string imageName;
  kit::Color color;
  friend bool operator==(const ClientAction&, const ClientAction&) = default;
};

// The actions of a row, in strip order, by its `status` text and `order_type` number. Rows that
// have arrived ("4") or been collected ("5") also offer "Print", last, for the patient's labels,
// as the order detail does for the same statuses.
std::vector<ClientAction> clientActions(std::string_view status, int64_t orderType);
// The strip's header button (the missed-draw screen): status "4", or "5" with order type 2.
bool showsMissedDrawButton(std::string_view status, int64_t orderType);
// The strip's footer button (the collection screen): status "5" with order type 2 only.
bool showsCollectionButton(std::string_view status, int64_t orderType);

// The badge colour of a patient row's status: "0" to "3" take P0 to P3; "4", "5" and anything
// else P4.
kit::Color patientBadgeColor(std::string_view status);

// ---- Reading a row

std::string rowText(const PatientRow& row, std::string_view key);
int64_t rowInteger(const PatientRow& row, std::string_view key);
// The integer under `key`, or nothing when it is absent or not an integral number.
std::optional<int64_t> rowIntegerIfPresent(const PatientRow& row, std::string_view key);
// The decimal text of the number under `key` ("0" when absent).
std::string rowNumberText(const PatientRow& row, std::string_view key);
// The `labtestname` of every `labtest` entry, in order, joined with "," (an entry without a
// name gives an empty piece).
std::string labTestNames(const PatientRow& row);
// The row's `orderlist` as received (an empty list when it is absent or not a list).
nlohmann::json rowOrderList(const PatientRow& row);

// Whether `text` is a decimal integer as the platform reads one ("42", "-7", "+3"), and its value.
std::optional<int64_t> decimalInteger(std::string_view text);

// ---- Search and sort

// The term searched for when the search field is about to change: the field's text with the
// replacement appended when the replacement is not empty; empty for a deletion. Where in the
// field the change happens is not taken into account.
std::string patientSearchTerm(const std::string& fieldText, const std::string& replacement);
// The rows whose `patient_name` contains `term`, ignoring case and accents, in list order; all
// rows when none matches (an empty term matches none).
PatientRows filterPatients(const PatientRows& all, const std::string& term);

enum class PatientSortKey { patientName, room };
const char* keyOf(PatientSortKey key);  // "patient_name", "room"
// The rows ordered by the text under the key, by plain code-unit comparison (no locale, no
// numbers: "10" before "9", upper case before lower case); rows without that text come first
// when ascending. Rows with equal keys keep their order.
PatientRows sortPatients(PatientRows rows, PatientSortKey key, bool ascending);
