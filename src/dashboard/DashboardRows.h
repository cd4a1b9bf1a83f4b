#pragma once

// The dashboard's decisions that need no views: what a client-stop row shows for its status,
// which swipe action a row offers, how a total and a count are written, what the shift-tracking
// value of the dashboard reply asks for, what the address label says for a geocoded address,
// and the phone link of the contact button. HomeVC applies them to its views.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Color.h"
#include "net/JsonValue.h"

// ---- One row of `Client_Details`
//
// A row is a JSON object; any value of another kind reads as missing, and an element that is
// not an object at all reads as a row with no keys.
struct DashboardRow {
  explicit DashboardRow(JsonValue row) : row_(row) {}

  bool isDictionary() const { return row_.isObject(); }
  // The text under `key`; "" when absent or not text.
  std::string text(std::string_view key) const { return row_[key].text().value_or(""); }
  // The text under `key` only when it is text (a missing client id removes a stored key).
  std::optional<std::string> optionalText(std::string_view key) const { return row_[key].text(); }
  // The integral number under `key`; 0 when absent, not a number or not integral.
  int64_t integer(std::string_view key) const { return row_[key].integer().value_or(0); }
  // The number under `key`; 0 when absent or not a number.
  double number(std::string_view key) const { return row_[key].number().value_or(0); }
  // True exactly when the value is the number 1 (a flag such as "clienttransfer").
  bool flag(std::string_view key) const { return row_[key].number() == 1.0; }

  JsonValue json() const { return row_; }

 private:
  JsonValue row_;
};

// ---- What a row shows for its status

// The status button's image for the normal state; "" for the empty image name.
struct DashboardRowLook {
  kit::Color badge;  // `viewStatuss`
  bool statusButtonShown = false;
  std::string statusButtonImage;
  bool dropOffShown = false;  // `btnDropOFF`
  friend bool operator==(const DashboardRowLook&, const DashboardRowLook&) = default;
};

// By exact text: "0" P0 with a shown button and no image; "1" and "2" P1 with "pin"; "3" P2
// with "interface"; "4" P3 with "ic_arrived"; "5" P3 with the drop-off button instead of the
// status button; anything else P4 with neither button (a button that can do nothing for such
// a row is not offered).
DashboardRowLook dashboardRowLook(std::string_view status);

// ---- Swipe actions

enum class LeadingSwipeAction { none, accept, serviceHub };

// "Accept" for a pending stop ("0"), "Service Hub" for a collected one ("5"), none otherwise.
// Every row offers "Reject" on the trailing side.
LeadingSwipeAction leadingSwipeAction(std::string_view status);

// The "Service Hub" action's background: sRGB 0.3319/0.6080/0.8807.
kit::Color serviceHubActionColor();

// ---- Texts

// A number as the platform prints an NSNumber: integral values without a point ("12"),
// others as the shortest text that reads back ("2.5").
std::string countText(double value);

// "12 Stops", "1 Orders": the total's text and the suffix, for a total that is a number.
std::optional<std::string> totalText(JsonValue total, std::string_view suffix);

// ---- The shift-tracking value of the dashboard reply

enum class BackgroundLocationStatus { shiftOff, shiftOn, locationPrivate };

// "0", "1" or "2"; nothing for any other value.
std::optional<BackgroundLocationStatus> backgroundLocationStatus(std::string_view value);

// ---- The address label

// What the address label shows for a geocoded address dictionary, with the console lines the
// lookup writes on the way. Country, City, State and Street are looked up in that order and the
// lookup stops at the first one missing; ZIP and Name only after all four. The label shows the
// parts found, joined with ", ": "Address" without Country; Country; City, Country; City,
// State, Country; Street, City, State, Country; and, with both ZIP and Name, the ZIP at the end.
struct AddressLabel {
  std::string text;
  std::vector<std::string> consoleLines;
};
AddressLabel addressLabel(const std::map<std::string, std::string>& addressDictionary);

// ---- The contact button

// "tel://" and the phone text percent-encoded, so whatever the server stored stays one phone
// number inside the link and cannot change what the link is.
std::string contactLink(std::string_view phone);
