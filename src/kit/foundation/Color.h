/*
 * Holds a colour as four doubles plus an optional pattern-image name. Most values come from static
 * factories that either scale 8-bit values or repeat one gray level. Equality and stream output
 * both round the colour components to 0–255 with lround. Alpha is compared within 1e-6 and printed
 * as it is. A non-empty pattern name takes part in equality and replaces the rgba text in output.
 */
#pragma once

// An sRGB colour with alpha, components from 0 to 1.

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace kit {

struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 0;
  // A colour that tiles a named image ("background-bg"); empty for plain colours.
  std::string patternImage;

  // Only the colour components are divided by 255; alpha is taken as given. Nothing clamps the
  // inputs, so 300 gives a component above 1.
  static Color rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a, {}}; }
  static Color white(double w = 1.0, double a = 1.0) { return {w, w, w, a, {}}; }
  static Color black() { return {0, 0, 0, 1, {}}; }
  static Color clear() { return {0, 0, 0, 0, {}}; }
  static Color darkGray() { return white(1.0 / 3.0); }
  static Color lightGray() { return white(2.0 / 3.0); }
  static Color gray() { return white(0.5); }
  static Color red() { return {1, 0, 0, 1, {}}; }
  static Color green() { return {0, 1, 0, 1, {}}; }
  static Color blue() { return {0, 0, 1, 1, {}}; }
  static Color cyan() { return {0, 1, 1, 1, {}}; }
  static Color orange() { return {1, 0.5, 0, 1, {}}; }
  static Color systemGreen() { return rgb(52, 199, 89); }
  static Color systemRed() { return rgb(255, 59, 48); }
  static Color systemGroupedBackground() { return rgb(242, 242, 247); }
  static Color patternImageNamed(std::string name) { return {0, 0, 0, 1, std::move(name)}; }

  Color withAlpha(double alpha) const {
    Color c = *this;
    c.a = alpha;
    return c;
  }
  // Components compared at 8-bit precision, the precision colours are specified in.
  friend bool operator==(const Color& x, const Color& y) {
    // The rounding makes gray() equal rgb(128, 128, 128): 0.5 × 255 = 127.5, which rounds to 128,
    // and 128/255 × 255 gives 128 back.
    auto q = [](double v) { return std::lround(v * 255.0); };
    return q(x.r) == q(y.r) && q(x.g) == q(y.g) && q(x.b) == q(y.b) && std::fabs(x.a - y.a) < 1e-6 &&
           x.patternImage == y.patternImage;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  if (!c.patternImage.empty()) return os << "pattern(" << c.patternImage << ")";
  return os << "rgba(" << std::lround(c.r * 255) << "," << std::lround(c.g * 255) << "," << std::lround(c.b * 255)
            << "," << c.a << ")";
}

}  // namespace kit
