#pragma once

// The route map. It stands for the screen until the route map is built: the dashboard's map
// button pushes it with nothing set.

#include "ui/LeastScreen.h"

class MapViewController : public LeastScreen {
 public:
  MapViewController() : LeastScreen("MapViewController") {}
};
