/*
 * Derives display text and counts from the in-memory records: address strings, status words, comma
 * lists of test codes and order ids, a patient's full name and row status, and per-stop order
 * tallies. Each method reads only its own object.
 */
#include "Model.h"

#include <algorithm>

namespace labserver {

// Each part is added only when it is present, with its separator only when text precedes it. A
// place with only a city and a zip reads "Columbus 43221".
std::string Place::shortAddress() const {
  std::string text = street;
  if (!city.empty()) text += (text.empty() ? "" : ", ") + city;
  if (!stateCode.empty()) text += (text.empty() ? "" : ", ") + stateCode;
  if (!zip.empty()) text += (text.empty() ? "" : " ") + zip;
  return text;
}

std::string Place::formattedAddress() const {
  std::string text = shortAddress();
  if (!country.empty()) text += (text.empty() ? "" : ", ") + country;
  return text;
}

// Any text other than the six codes, including an empty one, reads "Unknown".
std::string statusName(const std::string& code) {
  if (code == status::kPending) return "Pending";
  if (code == status::kRejected) return "Rejected";
  if (code == status::kAccepted) return "Accepted";
  if (code == status::kEnRoute) return "En Route";
  if (code == status::kArrived) return "Arrived";
  if (code == status::kCollected) return "Collected";
  return "Unknown";
}

std::string Order::testCodes() const {
  std::string text;
  for (const LabTest& test : tests) {
    if (!text.empty()) text += ",";
    text += test.code;
  }
  return text;
}

std::string Patient::name() const {
  std::string text = firstName;
  if (!middleName.empty()) text += " " + middleName;
  if (!lastName.empty()) text += " " + lastName;
  return text;
}

// Status digits are compared as text, and since each is a single digit, the comparison orders them
// like numbers: open orders at "4" and "2" give "2". With no open order, the row is collected if
// any order was collected, pending if there are no orders at all, and rejected otherwise.
std::string Patient::rowStatus() const {
  std::string earliest;
  bool anyCollected = false;
  for (const Order& order : orders) {
    if (order.status == status::kCollected) anyCollected = true;
    if (!order.isOpen()) continue;
    if (earliest.empty() || order.status < earliest) earliest = order.status;
  }
  if (!earliest.empty()) return earliest;
  if (anyCollected) return status::kCollected;
  return orders.empty() ? status::kPending : status::kRejected;
}

int ClientStop::totalOrders() const {
  int count = 0;
  for (const Patient& patient : patients) count += static_cast<int>(patient.orders.size());
  return count;
}

int ClientStop::collectedOrders() const {
  int count = 0;
  for (const Patient& patient : patients) {
    count += static_cast<int>(std::count_if(patient.orders.begin(), patient.orders.end(),
                                            [](const Order& o) { return o.status == status::kCollected; }));
  }
  return count;
}

int ClientStop::patientsWithOrders() const {
  return static_cast<int>(
      std::count_if(patients.begin(), patients.end(), [](const Patient& p) { return !p.orders.empty(); }));
}

// Lists ids patient by patient, in order sequence, with no de-duplication; the result is empty
// when the stop has no orders.
std::string ClientStop::orderIds() const {
  std::string text;
  for (const Patient& patient : patients) {
    for (const Order& order : patient.orders) {
      if (!text.empty()) text += ",";
      text += std::to_string(order.id);
    }
  }
  return text;
}

}  // namespace labserver
