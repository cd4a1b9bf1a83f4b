#pragma once

// The drop-off pop-up. It stands for the pop-up until drop-off is built. The client screen lays
// it over itself with the patient's orders, its position texts and the origin "0"; the dashboard
// with the row's client and visit and the origin "1"; each leaves the other values as they start.
// It sends nothing and never closes itself.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "ui/LeastScreen.h"

class DropOffVC : public LeastScreen {
 public:
  DropOffVC() : LeastScreen("DropOffVC") {}

  nlohmann::json orderListArray = nlohmann::json::array();  // order entries: "orderid", "ordercode", "labtestcode"
  std::string latt_Drop_Value;
  std::string long_Drop_Value;
  std::string isFromClientListORDashBoard;  // DropOffOrigin: "0" from the client screen, "1" from the dashboard
  std::string clientID;
  int64_t visitClientID = 0;
};
