#include "kit/ui/TextMeasurer.h"

#include <cmath>

#include "kit/ui/TextInput.h"

namespace kit {
namespace {

ServiceSlot<TextMeasurer>& slot() {
  static auto* s = new ServiceSlot<TextMeasurer>([]() -> std::shared_ptr<TextMeasurer> {
    return std::make_shared<DefaultTextMeasurer>();
  });  // lives for the process
  return *s;
}

std::vector<std::string> paragraphs(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl = s.find('\n'); nl != std::string::npos; nl = s.find('\n', start)) {
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
  out.push_back(s.substr(start));
  return out;
}

double characterWidth(const Font& font) { return font.pointSize / 2; }

}  // namespace

const TextMeasurer& TextMeasurer::current() { return slot().current(); }

ServiceInstall TextMeasurer::install(std::shared_ptr<TextMeasurer> measurer) {
  return slot().install(std::move(measurer));
}

Size DefaultTextMeasurer::lineSize(const std::string& s, const Font& font) const {
  if (s.empty()) return {0, 0};
  size_t count = 0;
  for (const auto& g : text::graphemes(s)) {
    if (g != "\n" && g != "\r\n") ++count;
  }
  return {double(count) * characterWidth(font), font.lineHeight()};
}

int DefaultTextMeasurer::lineCount(const std::string& s, const Font& font, double width) const {
  if (s.empty()) return 0;
  size_t perLine = std::max<size_t>(1, size_t(std::floor(width / characterWidth(font) + 1e-9)));
  int lines = 0;
  for (const auto& p : paragraphs(s)) {
    size_t n = text::graphemeCount(p);
    lines += n == 0 ? 1 : int((n + perLine - 1) / perLine);
  }
  return lines;
}

double DefaultTextMeasurer::heightForWidth(const std::string& s, const Font& font, double width) const {
  return lineCount(s, font, width) * font.lineHeight();
}

}  // namespace kit
