/*
 * Measures text with Qt font metrics for kit's layout and caches every result. lineSize gives one
 * line's width, and heightForWidth gives the wrapped line count times the line height. Each kind
 * has its own map, keyed by font name, size, weight, width and text. A map that grows past the
 * limit is cleared whole rather than trimmed.
 */
#include "QtTextMeasurer.h"

#include <cmath>
#include <memory>

#include "Fonts.h"

namespace shell {
namespace {

// Size and width are kept in rounded hundredths, so widths within 0.005 share an entry; lineSize's
// width of -1 becomes "-100".
std::string cacheKey(const std::string& text, const kit::Font& font, double width) {
  std::string key = font.name;
  key += '\x1f';
  key += std::to_string(std::lround(font.pointSize * 100));
  key += font.bold ? 'b' : 'r';
  key += std::to_string(std::lround(width * 100));
  key += '\x1f';
  key += text;
  return key;
}

}  // namespace

kit::Size QtTextMeasurer::lineSize(const std::string& text, const kit::Font& font) const {
  auto key = cacheKey(text, font, -1);
  auto it = widths_.find(key);
  double width;
  if (it != widths_.end()) {
    width = it->second;
  } else {
    QString line = qstr(text);
    line.remove(QLatin1Char('\n'));
    // Newlines are dropped, and the width is rounded up to the next hundredth so it never falls
    // below the measured advance.
    width = std::ceil(qtMetrics(font).horizontalAdvance(line) * 100) / 100;
    if (widths_.size() > kCacheLimit) widths_.clear();
    widths_.emplace(std::move(key), width);
  }
  // Empty text has no height.
  return {width, text.empty() ? 0 : font.lineHeight()};
}

double QtTextMeasurer::heightForWidth(const std::string& text, const kit::Font& font, double width) const {
  if (text.empty()) return 0;
  auto key = cacheKey(text, font, width);
  auto it = heights_.find(key);
  if (it != heights_.end()) return it->second;
  double height = double(wrapLines(qstr(text), font, width).size()) * font.lineHeight();
  if (heights_.size() > kCacheLimit) heights_.clear();
  heights_.emplace(std::move(key), height);
  return height;
}

kit::ServiceInstall QtTextMeasurer::install() { return kit::TextMeasurer::install(std::make_shared<QtTextMeasurer>()); }

}  // namespace shell
