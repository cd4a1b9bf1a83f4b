#pragma once

// The part of the application delegate that screens read: the last known position as the texts
// `Lat` and `Long` ("45.0"), empty until the first position. The delegate of app/ is one;
// screens reach it through appDelegate() (model/SharedState.h) without knowing the rest of it.

#include <string>

struct LastKnownPosition {
  virtual ~LastKnownPosition() = default;

  std::string Lat;
  std::string Long;
};
