#include "client/ChangeOrderPopUpVC+Values.h"

#include "kit/foundation/DateFormatter.h"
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
    if (i > 0) joined += ",";
    joined += ids[i];
  }
  return joined;
}

bool removeFirstOrder(nlohmann::json& list, const std::string& orderId) {
  if (!list.is_array()) return false;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (orderIdText(*it) == orderId) {
      list.erase(it);
      return true;
    }
  }
  return false;
}

double othersRowHeight(const std::string& code) { return code == kOtherDrawLocality ? kOthersRowHeight : 0; }

std::string drawDateToSend(kit::Date chosenDate, kit::Date chosenTime) {
  kit::DateFormatter day;
  day.setLocale("en_US_POSIX");
  day.setDateFormat("yyyy-MM-dd");
  kit::DateFormatter time;
  time.setLocale("en_US_POSIX");
  time.setDateFormat("HH:mm:ss");
  return day.stringFromDate(chosenDate) + " " + time.stringFromDate(chosenTime);
}

std::optional<kit::Date> sameTimeOnDay(kit::Date day, kit::Date time) {
  kit::DateFormatter moment;
  moment.setLocale("en_US_POSIX");
  moment.setDateFormat("yyyy-MM-dd HH:mm:ss");
  auto composed = moment.dateFromString(drawDateToSend(day, time));
  // A skipped hour reads back as another time of day: no such moment on that day.
  if (!composed || moment.stringFromDate(*composed) != drawDateToSend(day, time)) return std::nullopt;
  return composed;
}
