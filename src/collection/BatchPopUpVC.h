#pragma once

// The batch-collection pop-up. It stands for the pop-up until batch collection is built: the
// client screen's "Batch Collect" lays it over itself with the row's client and order and its
// own position texts. It sends nothing and never closes itself.

#include <cstdint>
#include <string>

#include "ui/LeastScreen.h"

class BatchPopUpVC : public LeastScreen {
 public:
  BatchPopUpVC() : LeastScreen("BatchPopUpVC") {}

  std::string clientID;
  int64_t orderID = 0;
  std::string latt_Drop_Value;
  std::string long_Drop_Value;
};
