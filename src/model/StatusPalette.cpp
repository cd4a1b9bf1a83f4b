/*
 * Converts an order status to and from its one-digit text.
 */
#include "model/StatusPalette.h"

std::string statusText(OrderStatus status) { return std::to_string(static_cast<int>(status)); }

std::optional<OrderStatus> orderStatusFromText(std::string_view text) {
  // Only a single digit from 0 to 5 is accepted, so "05", "6" and the empty text all give nothing.
  if (text.size() != 1 || text[0] < '0' || text[0] > '5') return std::nullopt;
  return static_cast<OrderStatus>(text[0] - '0');
}
