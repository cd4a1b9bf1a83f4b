/*
 * Reads order entries through JsonValue and derives from them the order ids, the row texts, the
 * joined id list that is sent, and the height of the Others row. An entry that is not an object,
 * or whose "orderid" is not a number, yields no id here.
 */
#include "client/ChangeOrderPopUpVC+Values.h"

#include "net/JsonValue.h"

std::optional<std::string> orderIdText(const nlohmann::json& entry) {
  return JsonValue(&entry)["orderid"].numberText();
}

std::string orderEntryText(const nlohmann::json& entry, const char* key) {
  return JsonValue(&entry)[key].text().value_or("");
}

std::string orderLineText(const nlohmann::json& entry) {
  return orderEntryText(entry, "ordercode") + " " + orderEntryText(entry, "labtestcode");
}

std::vector<std::string> orderIdsOf(const nlohmann::json& list) {
  std::vector<std::string> ids;
  if (!list.is_array()) return ids;
  for (const auto& entry : list) {
    if (auto id = orderIdText(entry)) ids.push_back(std::move(*id));
  }
  return ids;
}

std::string joinedOrderIds(const std::vector<std::string>& ids) {
  std::string joined;
  for (size_t i = 0; i < ids.size(); ++i) {
    // The comma goes only between ids, so {"501", "502"} gives "501,502", one id gives "501" and
    // none gives "".
    if (i > 0) joined += ",";
    joined += ids[i];
  }
  return joined;
}

bool removeFirstOrder(nlohmann::json& list, const std::string& orderId) {
  if (!list.is_array()) return false;
  for (auto it = list.begin(); it != list.end(); ++it) {
    // An entry with no numeric id gives an empty optional, which never equals a string, so such
    // entries are never removed. Only the first match is erased, so a duplicated id leaves its
    // later copies in the list.
    if (orderIdText(*it) == orderId) {
      list.erase(it);
      return true;
    }
  }
  return false;
}

double othersRowHeight(const std::string& code) { return code == kOtherDrawLocality ? kOthersRowHeight : 0; }
