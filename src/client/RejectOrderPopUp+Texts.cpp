/*
 * Builds the rejection pop-up's title and status texts by concatenating fixed wording with the
 * given values. It also finds an order's code in the client screen's order list by comparing each
 * entry's id text with the given id.
 */
#include "client/RejectOrderPopUp+Texts.h"

#include <nlohmann/json.hpp>

#include "client/ChangeOrderPopUpVC+Values.h"

std::string orderRejectTitle(const std::string& patientName, const std::string& labTests) {
  // For "Ann" and "CBC" this gives "Reject Order \n(Ann) (CBC)".
  return "Reject Order \n(" + patientName + ") (" + labTests + ")";
}

std::string orderStatusLine(const std::string& orderCode) { return "Change the order status for " + orderCode; }

std::string patientOrderRejectTitle(const std::string& patientName, const std::string& orderCode,
                                    const std::string& labTests) {
  return "Reject Patient's Order  \n(" + patientName + ") (" + orderCode + ") \n(" + labTests + ")";
}

std::string patientOrderRejectSubmittedTitle(const std::string& patientName, const std::string& orderId,
                                             const std::string& orderCode) {
  return "Reject Patient's Order  \n(" + patientName + ") (" + orderId + ") (" + orderCode + ")";
}

std::optional<std::string> orderCodeFor(const nlohmann::json& orders, const std::string& orderId) {
  // A list that is absent or not an array yields nothing.
  if (!orders.is_array()) return std::nullopt;
  for (const auto& entry : orders) {
    // The first entry with a matching id is used, even when its code is missing and reads as "".
    if (orderIdText(entry) == orderId) return orderEntryText(entry, "ordercode");
  }
  return std::nullopt;
}
