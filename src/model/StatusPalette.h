#pragma once

// The status code shared by a client visit and a patient order, and the status-badge colours.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Color.h"

// Sent as the text of its number in the form field "status" and read back as one digit.
enum class OrderStatus { pending = 0, rejected = 1, accepted = 2, enRoute = 3, arrived = 4, collected = 5 };

// "0" to "5".
std::string statusText(OrderStatus status);
// The status a one-digit text names; nothing for any other text.
std::optional<OrderStatus> orderStatusFromText(std::string_view text);

// The five opaque badge colours P0 to P4; P4 is the fallback. The dashboard rows and the
// patient rows map their statuses onto these entries, each by its own table.
inline const std::array<kit::Color, 5> statusPalette = {
    kit::Color::rgb(249, 71, 85),   // P0
    kit::Color::rgb(20, 133, 201),  // P1
    kit::Color::rgb(253, 112, 13),  // P2
    kit::Color::rgb(153, 31, 123),  // P3
    kit::Color::rgb(51, 33, 142),   // P4, the fallback
};
