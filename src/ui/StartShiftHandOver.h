#pragma once

// What the route map hands to the whole-route acceptance pop-up before showing it: the
// position texts the map copied at its last position update. The pop-up lives with the
// dashboard, which the map does not include, so the map reaches it through this interface.
//
//   auto popUp = storyboard.instantiate("StartShiftMapPopUPVC");
//   if (auto taker = std::dynamic_pointer_cast<StartShiftPositionTaker>(popUp))
//     taker->takeStartShiftPosition(lattitudess, longitudess);

#include <string>

class StartShiftPositionTaker {
 public:
  virtual ~StartShiftPositionTaker() = default;
  virtual void takeStartShiftPosition(std::string latitude, std::string longitude) = 0;
};
