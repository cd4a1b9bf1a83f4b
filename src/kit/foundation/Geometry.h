/*
 * Plain value types for layout. Rect keeps an origin and a size and derives every edge, midpoint
 * and centre from them, so moving a rect changes only its origin. Each type compares member by
 * member through a defaulted operator==, and Point, Size and Rect print through the stream
 * operators at the end. Transform holds separate x and y scale factors and a translation; nothing
 * here composes or applies one.
 */
#pragma once

// Points, sizes and rectangles in screen points, as the view tree uses them.

#include <ostream>

namespace kit {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  // Midpoints come from half the size: Rect(10, 20, 30, 40) has midX 25 and midY 40.
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }
  // Half-open on the far edges, as hit testing expects.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // A width or height of zero or less counts as empty, and such a rect contains no point, since
  // contains needs minX <= x < maxX.
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// The affine transforms the application uses: scale and translation.
struct Transform {
  double scaleX = 1;
  double scaleY = 1;
  double translateX = 0;
  double translateY = 0;

  static Transform identity() { return {}; }
  static Transform scale(double sx, double sy) { return {sx, sy, 0, 0}; }
  static Transform translation(double tx, double ty) { return {1, 1, tx, ty}; }
  // Compares all four members exactly, so a scale of 1.0000001 is not the identity.
  bool isIdentity() const { return *this == Transform{}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "(" << p.x << ", " << p.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, const Size& s) {
  return os << "(" << s.width << " x " << s.height << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{" << r.origin << ", " << r.size << "}";
}

}  // namespace kit
