#pragma once

// The plain decisions of a patient's order list, apart from any view: reading an order row,
// the on-device search, the phone link, and the hand-over to the per-order conversation that
// the order list and the order detail share.
//
// An order row is one element of the "patientsorderrecords" reply's `Order_Details`, kept
// exactly as the server sent it. Its values are read by the kind they are meant to have; a
// value of another kind counts as absent (absent text reads as "").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/JsonValue.h"

namespace kit {
class ViewController;
}

using OrderRow = nlohmann::json;
using OrderRows = std::vector<OrderRow>;

// The text under `key`, or "" when it is absent or not text.
std::string orderText(const OrderRow& row, std::string_view key);
// The order's `order_id` when it is an integral number; nothing otherwise (such a row opens
// nothing).
std::optional<int64_t> orderIdOf(const OrderRow& row);
// Whether the number under `key` is exactly 1 (the flags `drawtimepicture` and `warningstatus`).
bool orderFlag(const OrderRow& row, std::string_view key);

// The rows of a reply's `Order_Details`: its elements that are objects, in server order; none
// when it is absent or not a list.
OrderRows orderRowsOf(const JsonValue& list);

// The room label of a row or of the order detail: " Room: " (leading blank) and the room.
std::string roomLabelText(const std::string& room);

// The rows shown for a search text. Empty text shows every row. Otherwise the rows whose
// `patient_name` contains the text (ignoring case and accents); when none does, those whose
// `order_code` does; when none does, those whose `room` does, which may be none. The three
// results are never merged, and each keeps the list order.
OrderRows searchOrders(const OrderRows& all, const std::string& text);

// The phone link of a patient's number: "tel://" and the number percent-encoded, so that
// whatever the server stored stays one phone number and cannot change what the link is.
std::string patientPhoneLink(std::string_view phone);

// Opens the conversation of one order, as the order list and the order detail both do: makes
// "MessageVC" from the storyboard "Main" in order mode with the order's id and code, sets
// `messageOpenedFrom` to "0" (no client or patient goes with the messages) and pushes it,
// animated, on the opener's navigation controller.
void pushOrderMessages(kit::ViewController& opener, const std::string& orderId, const std::string& orderRef);
