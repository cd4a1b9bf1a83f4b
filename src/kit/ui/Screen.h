#pragma once

// The phone screen the application is laid out for, in points. The desktop shell shows a
// window of this size; layout code reads it instead of hard-coding numbers.

#include "kit/foundation/Geometry.h"

namespace kit {

struct Screen {
  static constexpr double width = 390;
  static constexpr double height = 844;
  static constexpr double scale = 3;  // pixels per point
  static constexpr double statusBarHeight = 47;
  static constexpr double navigationBarHeight = 44;

  static Rect bounds() { return Rect{0, 0, width, height}; }
};

}  // namespace kit
