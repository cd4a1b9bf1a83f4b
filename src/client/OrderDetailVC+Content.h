#pragma once

// The plain decisions of the order detail, apart from any view: which action buttons an
// order's status offers, which progress notes are listed and under which titles, and how the
// order's lab tests are named to the rejection pop-up.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/foundation/Color.h"
#include "net/JsonValue.h"

// One action button of the order detail: the title is what a tap is told apart by.
struct OrderDetailAction {
  std::string title;
  std::string imageName;
  kit::Color color;
  friend bool operator==(const OrderDetailAction&, const OrderDetailAction&) = default;
};

// The buttons an order's `status` offers, in order; nothing for a status outside "0" to "5"
// (the screen then keeps the buttons it showed). Orders that have arrived ("4") or been
// collected ("5") also offer "Print", last, for the order's labels.
std::optional<std::vector<OrderDetailAction>> orderDetailActions(std::string_view status);

// The colour of a button's title: white on the red "Reject", black on every other.
kit::Color orderDetailActionTitleColor(std::string_view title);

// The progress notes of the reply section `Progress_Notes` in display order: each listed key,
// in the order of the table below, whose value is a dictionary with a showable `date` and
// `message`, copied with the key "title" set to its title.
//
//   Accepted_Notes "Accepted", Assigned_Notes "Assigned", Confirmed_Notes "Confirmed",
//   OrderCollected_Notes "Order Collected", OrderEnroute_Notes "Order Enroute",
//   Orderarrived_Notes "Order Arrived", Ordercomplete_Notes "Order Complete",
//   Orderdelivered_Notes "Order Delivered"
std::vector<nlohmann::json> progressNotesOf(const nlohmann::json& progressNotes);

// A value a note shows: text that is neither empty nor "<null>" nor "null" (how the server
// writes a note that has not happened).
bool isShowableNoteText(const JsonValue& value);
// Both the note's `date` and its `message` are showable.
bool isValidProgressNote(const JsonValue& note);

// The `labtest_name` of every lab test, in list order, joined with "," and no blank; a lab test
// without a name gives an empty piece.
std::string labTestCodes(const nlohmann::json& labTests);
