/*
 * Turns a dashboard row's status text, its numbers, the shift-tracking value, a geocoded address
 * dictionary and a phone text into plain values that HomeVC applies to its views. Both status
 * decisions read the status through orderStatusFromText, so the row's look and its leading swipe
 * action always agree on the same code. totalText builds on countText.
 */
#include "dashboard/DashboardRows.h"

#include <cmath>
#include <cstdint>

#include "kit/foundation/DecimalText.h"
#include "kit/foundation/PercentEncoding.h"
#include "model/StatusPalette.h"

// The checks run in order and the first match wins. Rejected and accepted share one look. Arrived
// and collected share palette slot 3, but collected swaps the status button for the drop-off
// button. Any unrecognised text falls through to slot 4 with neither button shown.
DashboardRowLook dashboardRowLook(std::string_view status) {
  const auto code = orderStatusFromText(status);
  if (code == OrderStatus::pending) return {statusPalette[0], true, "", false};
  if (code == OrderStatus::rejected || code == OrderStatus::accepted) return {statusPalette[1], true, "pin", false};
  if (code == OrderStatus::enRoute) return {statusPalette[2], true, "interface", false};
  if (code == OrderStatus::arrived) return {statusPalette[3], true, "ic_arrived", false};
  if (code == OrderStatus::collected) return {statusPalette[3], false, "", true};
  return {statusPalette[4], false, "", false};
}

// Only pending and collected rows get a leading action, so the collected row that shows the
// drop-off button is also the only one offered "Service Hub".
LeadingSwipeAction leadingSwipeAction(std::string_view status) {
  const auto code = orderStatusFromText(status);
  if (code == OrderStatus::pending) return LeadingSwipeAction::accept;
  if (code == OrderStatus::collected) return LeadingSwipeAction::serviceHub;
  return LeadingSwipeAction::none;
}

kit::Color serviceHubActionColor() { return kit::Color{0.3319, 0.6080, 0.8807, 1, {}}; }

std::string countText(double value) {
  // An integral value within ±2^53 is cast to int64, so 12.0 becomes "12". NaN, infinities,
  // fractions and larger magnitudes go to decimalText instead. The range test also keeps the cast
  // defined, since casting NaN or an out-of-range double is undefined behaviour.
  constexpr double kLargestExact = 9007199254740992.0;  // 2^53
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= kLargestExact) {
    return std::to_string(static_cast<int64_t>(value));
  }
  return kit::decimalText(value);
}

// For example, the number 12 with the suffix " Stops" gives "12 Stops". A value that is not a
// number gives nothing, not "0 Stops".
std::optional<std::string> totalText(JsonValue total, std::string_view suffix) {
  auto number = total.number();
  if (!number) return std::nullopt;
  return countText(*number) + std::string(suffix);
}

// The match is exact, so " 1" or "01" gives nothing.
std::optional<BackgroundLocationStatus> backgroundLocationStatus(std::string_view value) {
  if (value == "0") return BackgroundLocationStatus::shiftOff;
  if (value == "1") return BackgroundLocationStatus::shiftOn;
  if (value == "2") return BackgroundLocationStatus::locationPrivate;
  return std::nullopt;
}

AddressLabel addressLabel(const std::map<std::string, std::string>& addressDictionary) {
  AddressLabel label;
  // A console line is written only for a key that is found, so consoleLines holds the found parts
  // in lookup order. For example, with Country and City present but State missing, the text is
  // "City, Country" with two console lines.
  auto find = [&](const char* key, const char* logLabel) -> std::optional<std::string> {
    auto found = addressDictionary.find(key);
    if (found == addressDictionary.end()) return std::nullopt;
    label.consoleLines.push_back(logLabel + found->second);
    return found->second;
  };

  auto country = find("Country", "Country :- ");
  if (!country) {
    label.text = "Address";
    return label;
  }
  auto city = find("City", "City :- ");
  if (!city) {
    label.text = *country;
    return label;
  }
  auto state = find("State", "State :- ");
  if (!state) {
    label.text = *city + ", " + *country;
    return label;
  }
  auto street = find("Street", "Street :- ");
  if (!street) {
    label.text = *city + ", " + *state + ", " + *country;
    return label;
  }
  // The street's digits only feed the console line; for example, "12B Main St" logs "12".
  std::string digits;
  for (char c : *street) {
    if (c >= '0' && c <= '9') digits += c;
  }
  label.consoleLines.push_back("streetNumber :- " + digits);
  // Both ZIP and Name are looked up, and logged when present, before the text is built.
  auto zip = find("ZIP", "ZIP :- ");
  auto name = find("Name", "Location Name :- ");
  label.text = *street + ", " + *city + ", " + *state + ", " + *country;
  // The place's name is never shown; it only decides whether the ZIP is.
  if (zip && name) label.text += ", " + *zip;
  return label;
}

std::string contactLink(std::string_view phone) {
  // With the unreserved set, '+' and spaces are escaped too; for example, "+1 555" becomes
  // "%2B1%20555".
  return "tel://" + kit::percentEncode(phone, kit::UrlCharacters::unreserved);
}
