/*
 * Turns reply data into the order detail's plain choices: a fixed set of buttons for each status,
 * the progress notes picked from a fixed key table, and a comma-joined list of lab test names. The
 * functions keep no state, so the view code can call them after every reply.
 */
#include "client/OrderDetailVC+Content.h"

#include <utility>

#include "model/StatusPalette.h"

namespace {

// Each button's title, image name and background colour. Only Reject and Message have a colour of
// their own; the others use the grouped background.
OrderDetailAction reject() { return {"Reject", "close", kit::Color::red()}; }
OrderDetailAction message() { return {"Message", "messenger", kit::Color::cyan()}; }
OrderDetailAction collect() { return {"Collect", "gestures", kit::Color::systemGroupedBackground()}; }
OrderDetailAction dropOff() { return {"Drop Off", "ic_arrived", kit::Color::systemGroupedBackground()}; }
OrderDetailAction print() { return {"Print", "printer", kit::Color::systemGroupedBackground()}; }

// Key in the reply and the title shown. The table's order is the order the notes are listed in.
constexpr std::pair<const char*, const char*> kProgressNotes[] = {
    {"Accepted_Notes", "Accepted"},
    {"Assigned_Notes", "Assigned"},
    {"Confirmed_Notes", "Confirmed"},
    {"OrderCollected_Notes", "Order Collected"},
    {"OrderEnroute_Notes", "Order Enroute"},
    {"Orderarrived_Notes", "Order Arrived"},
    {"Ordercomplete_Notes", "Order Complete"},
    {"Orderdelivered_Notes", "Order Delivered"},
};

}  // namespace

std::optional<std::vector<OrderDetailAction>> orderDetailActions(std::string_view status) {
  const auto code = orderStatusFromText(status);
  // Pending, rejected, accepted and en-route orders all get the same two buttons, Reject and
  // Message.
  if (code == OrderStatus::pending || code == OrderStatus::rejected || code == OrderStatus::accepted ||
      code == OrderStatus::enRoute) {
    return std::vector<OrderDetailAction>{reject(), message()};
  }
  if (code == OrderStatus::arrived) return std::vector<OrderDetailAction>{reject(), message(), collect(), print()};
  if (code == OrderStatus::collected) return std::vector<OrderDetailAction>{message(), dropOff(), print()};
  // Any other status gives nothing, so chooseActionButtons keeps the buttons from the previous
  // reply.
  return std::nullopt;
}

kit::Color orderDetailActionTitleColor(std::string_view title) {
  return title == "Reject" ? kit::Color::white() : kit::Color::black();
}

bool isShowableNoteText(const JsonValue& value) {
  auto text = value.text();
  // The texts "<null>" and "null" count as empty, as does a value that gives no text.
  return text && !text->empty() && *text != "<null>" && *text != "null";
}

bool isValidProgressNote(const JsonValue& note) {
  return isShowableNoteText(note["date"]) && isShowableNoteText(note["message"]);
}

std::vector<nlohmann::json> progressNotesOf(const nlohmann::json& progressNotes) {
  std::vector<nlohmann::json> notes;
  JsonValue section(&progressNotes);
  for (const auto& [key, title] : kProgressNotes) {
    JsonValue note = section[key];
    // A key that is absent or not an object, or a note missing a showable date or message, is
    // skipped.
    if (!note.isObject() || !isValidProgressNote(note)) continue;
    // For example, Accepted_Notes holding a date and a message becomes a copy of that object with
    // "title" set to "Accepted".
    nlohmann::json entry = *note.raw();
    entry["title"] = title;
    notes.push_back(std::move(entry));
  }
  return notes;
}

std::string labTestCodes(const nlohmann::json& labTests) {
  std::string codes;
  bool first = true;
  for (const auto& test : JsonValue(&labTests).elements()) {
    // A comma goes before every name but the first, so one test gives its name alone and no tests
    // give an empty string.
    if (!first) codes += ",";
    first = false;
    codes += test["labtest_name"].text().value_or("");
  }
  return codes;
}
