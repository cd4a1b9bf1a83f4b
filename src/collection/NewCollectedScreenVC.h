#pragma once

// The collection screen of a patient's order. It stands for the screen until collection is
// built, and keeps what the client screen hands it when a row's "Collect" or footer button opens
// it.

#include <cstdint>
#include <string>

#include "ui/LeastScreen.h"

class NewCollectedScreenVC : public LeastScreen {
 public:
  NewCollectedScreenVC() : LeastScreen("NewCollectedScreenVC") {}

  std::string clientID;
  int64_t orderID = 0;
  std::string patient_Name;
  int64_t vistorID_Value = 0;
  std::string orderIDs_Value;
  std::string lat_NewCollected_Value;
  std::string long_NewCollected_Value;
};
