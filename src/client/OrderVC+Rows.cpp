/*
 * Reads order rows by the kind each value is meant to have, narrows them for the search bar, and
 * builds the phone link and the conversation hand-over that the order screens call. Every reader
 * wraps the raw row in a JsonValue and asks it for text or an integer, so a value of the wrong
 * kind reads as absent instead of failing.
 */
#include "client/OrderVC+Rows.h"

#include "kit/foundation/PercentEncoding.h"
#include "kit/foundation/TextSearch.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/ViewController.h"
#include "messaging/MessageVC.h"
#include "model/SharedState.h"

namespace {

// The rows of `all` whose text under `key` contains `text`, ignoring case and accents.
OrderRows rowsContaining(const OrderRows& all, std::string_view key, const std::string& text) {
  OrderRows matches;
  for (const auto& row : all) {
    auto value = JsonValue(&row)[key].text();
    // A row with no text under the key is left out of the result, so a numeric room or name never
    // matches.
    if (value && kit::containsIgnoringCaseAndDiacritics(*value, text)) matches.push_back(row);
  }
  return matches;
}

}  // namespace

std::string orderText(const OrderRow& row, std::string_view key) { return JsonValue(&row)[key].text().value_or(""); }

std::optional<int64_t> orderIdOf(const OrderRow& row) { return JsonValue(&row)["order_id"].integer(); }

// An absent or non-integer value compares unequal to 1, so a flag stored as the text "1" reads as
// false.
bool orderFlag(const OrderRow& row, std::string_view key) { return JsonValue(&row)[key].integer() == int64_t{1}; }

OrderRows orderRowsOf(const JsonValue& list) {
  OrderRows rows;
  for (const auto& element : list.elements()) {
    if (element.isObject()) rows.push_back(*element.raw());
  }
  return rows;
}

std::string roomLabelText(const std::string& room) { return " Room: " + room; }

OrderRows searchOrders(const OrderRows& all, const std::string& text) {
  // The result is a copy of the full list, so the caller can assign it to the displayed rows
  // unchanged.
  if (text.empty()) return all;
  // The order decides the result: for "ann", rows whose patient name contains it are returned
  // alone, even when other rows have "ann" in their order code.
  for (const char* key : {"patient_name", "order_code"}) {
    auto matches = rowsContaining(all, key, text);
    if (!matches.empty()) return matches;
  }
  // Room is the last resort, and its result is returned even when empty.
  return rowsContaining(all, "room", text);
}

std::string patientPhoneLink(std::string_view phone) {
  return "tel://" + kit::percentEncode(phone, kit::UrlCharacters::unreserved);
}

void pushOrderMessages(kit::ViewController& opener, const std::string& orderId, const std::string& orderRef) {
  auto message = kit::Storyboard::named("Main").instantiate<MessageVC>("MessageVC");
  // With no instance, nothing is pushed and messageOpenedFrom keeps its old value.
  if (!message) return;
  message->screenType = "order";
  message->orderID = orderId;
  message->orderRef = orderRef;
  // This is set before the push, so it changes even when the opener has no navigation controller
  // and nothing is shown.
  messageOpenedFrom = valueOf(MessageOrigin::orderOnly);
  if (auto navigation = opener.navigationController()) navigation->pushViewController(message, true);
}
