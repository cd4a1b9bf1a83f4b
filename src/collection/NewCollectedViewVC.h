#pragma once

// The missed-draw screen of a patient's order. It stands for the screen until the missed-draw
// report is built, and keeps what the client screen hands it when a row's header button opens
// it (the same values as the collection screen's).

#include <cstdint>
#include <string>

#include "ui/LeastScreen.h"

class NewCollectedViewVC : public LeastScreen {
 public:
  NewCollectedViewVC() : LeastScreen("NewCollectedViewVC") {}

  std::string clientID;
  int64_t orderID = 0;
  std::string patient_Name;
  int64_t vistorID_Value = 0;
  std::string orderIDs_Value;
  std::string lat_NewCollected_Value;
  std::string long_NewCollected_Value;
};
