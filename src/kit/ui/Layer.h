#pragma once

// The drawing properties of a view: corners, border, shadow, stacking and sublayers.
// Plain data; the desktop shell draws it.

#include <memory>
#include <optional>
#include <vector>

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"

namespace kit {

// A stroked path layer; the application uses it for dashed rounded-rectangle borders.
struct ShapeLayer {
  Rect bounds;
  Point position;
  std::optional<Color> fillColor;  // none: not filled
  Color strokeColor = Color::black();
  double lineWidth = 1;
  bool lineJoinRound = false;
  std::vector<double> lineDashPattern;
  // The path: a rounded rectangle.
  Rect pathRect;
  double pathCornerRadius = 0;
};

struct Layer {
  double cornerRadius = 0;
  bool masksToBounds = false;
  double borderWidth = 0;
  // Opaque black until set; none when cleared.
  std::optional<Color> borderColor = Color::black();
  std::optional<Color> shadowColor = Color::black();
  double shadowOpacity = 0;
  Size shadowOffset{0, -3};
  double shadowRadius = 3;
  bool shouldRasterize = false;
  double rasterizationScale = 1;
  double zPosition = 0;
  std::vector<std::shared_ptr<ShapeLayer>> sublayers;

  void addSublayer(std::shared_ptr<ShapeLayer> layer) { sublayers.push_back(std::move(layer)); }
};

}  // namespace kit
