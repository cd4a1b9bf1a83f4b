#pragma once

// A font: a family name (empty for the system font), a size in points and a weight.
// Fonts are values; the shell maps them to real fonts and TextMeasurer measures with them.

#include <optional>
#include <ostream>
#include <string>

namespace kit {

struct Font {
  std::string name;  // empty: the system font
  double pointSize = 17;
  bool bold = false;

  static Font system(double size) { return Font{{}, size, false}; }
  static Font boldSystem(double size) { return Font{{}, size, true}; }
  // A font by family name, or nothing when the device has no such font (callers fall back).
  static std::optional<Font> named(const std::string& name, double size) {
    static const char* const kInstalled[] = {"Helvetica", "Helvetica-Bold", "HelveticaNeue", "HelveticaNeue-Bold",
                                             "Arial",     "Arial-BoldMT",   "Avenir",        "Avenir-Heavy",
                                             "Courier"};
    for (const char* installed : kInstalled) {
      if (name == installed)
        return Font{name, size, name.find("Bold") != std::string::npos || name.find("Heavy") != std::string::npos};
    }
    return std::nullopt;
  }
  Font withSize(double size) const { return Font{name, size, bold}; }
  bool isSystem() const { return name.empty(); }
  // The height of one line of text in this font.
  double lineHeight() const { return pointSize * 1.2; }

  friend bool operator==(const Font&, const Font&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Font& f) {
  return os << (f.name.empty() ? std::string("system") : f.name) << (f.bold ? " bold " : " ") << f.pointSize;
}

}  // namespace kit
