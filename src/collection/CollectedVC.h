#pragma once

// The collected-clients screen. It stands for the screen until the collected-clients list is
// built: the side menu's "Collected Clients" item opens it with nothing set.

#include "ui/LeastScreen.h"

class CollectedVC : public LeastScreen {
 public:
  CollectedVC() : LeastScreen("CollectedVC") {}
};
