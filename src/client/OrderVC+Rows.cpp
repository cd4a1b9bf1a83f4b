#include "client/OrderVC+Rows.h"

#include "app/PlaceholderScreens.h"
#include "kit/foundation/PercentEncoding.h"
#include "kit/foundation/TextSearch.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/ViewController.h"
#include "model/SharedState.h"

#if __has_include("messaging/MessageVC.h")
#include "messaging/MessageVC.h"
#define CORVANE_HAS_MESSAGE_SCREEN 1
#endif

namespace {

// The hand-over of an order conversation to whichever message screen the storyboard makes
// (the stand-in until messaging registers its own).
template <typename Screen>
bool setOrderConversation(const std::shared_ptr<kit::ViewController>& controller, const std::string& orderId,
                          const std::string& orderRef) {
  auto screen = std::dynamic_pointer_cast<Screen>(controller);
  if (!screen) return false;
  screen->screenType = "order";
  screen->orderID = orderId;
  screen->orderRef = orderRef;
  return true;
}

// The rows of `all` whose text under `key` contains `text`, ignoring case and accents.
OrderRows rowsContaining(const OrderRows& all, std::string_view key, const std::string& text) {
  OrderRows matches;
  for (const auto& row : all) {
    auto value = JsonValue(&row)[key].text();
    if (value && kit::containsIgnoringCaseAndDiacritics(*value, text)) matches.push_back(row);
  }
  return matches;
}

}  // namespace

std::string orderText(const OrderRow& row, std::string_view key) { return JsonValue(&row)[key].text().value_or(""); }

std::optional<int64_t> orderIdOf(const OrderRow& row) { return JsonValue(&row)["order_id"].integer(); }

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
  if (text.empty()) return all;
  for (const char* key : {"patient_name", "order_code"}) {
    auto matches = rowsContaining(all, key, text);
    if (!matches.empty()) return matches;
  }
  return rowsContaining(all, "room", text);
}

std::string patientPhoneLink(std::string_view phone) {
  return "tel://" + kit::percentEncode(phone, kit::UrlCharacters::unreserved);
}

void pushOrderMessages(kit::ViewController& opener, const std::string& orderId, const std::string& orderRef) {
  auto message = kit::Storyboard::named("Main").instantiate("MessageVC");
  if (!message) return;
  bool handedOver = false;
#ifdef CORVANE_HAS_MESSAGE_SCREEN
  handedOver = setOrderConversation<::MessageVC>(message, orderId, orderRef);
#endif
  if (!handedOver) setOrderConversation<placeholder::MessageVC>(message, orderId, orderRef);
  messageOpenedFrom = valueOf(MessageOrigin::orderOnly);
  if (auto navigation = opener.navigationController()) navigation->pushViewController(message, true);
}
