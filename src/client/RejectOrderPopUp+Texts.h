#pragma once

// What the order rejection pop-up shows in its title and status line. Plain functions.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// From the order detail: "Reject Order ", a line break, "(name) (lab tests)".
std::string orderRejectTitle(const std::string& patientName, const std::string& labTests);
// The line under it: "Change the order status for " and the order's code.
std::string orderStatusLine(const std::string& orderCode);
// For a patient's orders: "Reject Patient's Order  ", a line break, "(name) (order code) ", a
// line break, "(lab tests)".
std::string patientOrderRejectTitle(const std::string& patientName, const std::string& orderCode,
                                    const std::string& labTests);
// The same title once Submit is tapped: "(name) (order id) (order code)" under the first line.
std::string patientOrderRejectSubmittedTitle(const std::string& patientName, const std::string& orderId,
                                             const std::string& orderCode);

// The "ordercode" of the first entry of `orders` whose "orderid" is `orderId` ("" when that
// entry has no text code); nothing when no entry has that id.
std::optional<std::string> orderCodeFor(const nlohmann::json& orders, const std::string& orderId);
