#pragma once

// The map of nearby supply hubs. It stands for the screen until that map is built: the side
// menu's "Supply Hubs Nearby" item pushes it with nothing set.

#include "ui/LeastScreen.h"

class NearByViewController : public LeastScreen {
 public:
  NearByViewController() : LeastScreen("NearByViewController") {}
};
