#pragma once

// A round status dot placed by a layout: it fills the oval inscribed in its bounds with
// `color`, which is clear until someone sets it.

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"
#include "kit/ui/View.h"

class IndicatorView : public kit::View {
 public:
  using kit::View::View;
  const char* className() const override { return "IndicatorView"; }

  kit::Color color = kit::Color::clear();

  // What drawing `rect` paints: the oval inscribed in it, in `color`.
  struct Oval {
    kit::Rect rect;
    kit::Color color;
    friend bool operator==(const Oval&, const Oval&) = default;
  };
  Oval draw(kit::Rect rect) const { return Oval{rect, color}; }
};
