#include "kit/ui/TextMeasurer.h"

#include <algorithm>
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

bool isAscii(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Plain ASCII text is one grapheme a byte but for "\r\n", which is one: long message threads
// are measured row by row, and most of their text needs no segmenter.
size_t graphemeCount(const std::string& s) {
  if (!isAscii(s)) return text::graphemeCount(s);
  size_t pairs = 0;
  for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2)) ++pairs;
  return s.size() - pairs;
}

}  // namespace

std::string truncatedTail(const std::string& text, const Font& font, double width) {
  static const std::string kEllipsis = "\u2026";
  std::string line = text;
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  const auto& measurer = TextMeasurer::current();
  if (measurer.lineSize(line, font).width <= width) return line;
  // Where each character ends, in bytes: the cut falls between characters, never inside one.
  std::vector<size_t> ends;
  size_t at = 0;
  for (const auto& g : text::graphemes(line)) ends.push_back(at += g.size());
  auto cutAfter = [&](size_t count) {
    std::string kept = line.substr(0, count == 0 ? 0 : ends[count - 1]);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.pop_back();
    return kept + kEllipsis;
  };
  // The most characters that fit with the "…": a longer start is never narrower.
  size_t low = 0;
  size_t high = ends.empty() ? 0 : ends.size() - 1;
  while (low < high) {
    size_t mid = (low + high + 1) / 2;
    if (measurer.lineSize(cutAfter(mid), font).width <= width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return cutAfter(low);
}

const TextMeasurer& TextMeasurer::current() { return slot().current(); }

ServiceInstall TextMeasurer::install(std::shared_ptr<TextMeasurer> measurer) {
  return slot().install(std::move(measurer));
}

Size DefaultTextMeasurer::lineSize(const std::string& s, const Font& font) const {
  if (s.empty()) return {0, 0};
  size_t count = 0;
  if (isAscii(s)) {
    // Each "\n" ends a line break of its own or closes a "\r\n".
    count = graphemeCount(s) - size_t(std::count(s.begin(), s.end(), '\n'));
  } else {
    for (const auto& g : text::graphemes(s)) {
      if (g != "\n" && g != "\r\n") ++count;
    }
  }
  return {double(count) * characterWidth(font), font.lineHeight()};
}

int DefaultTextMeasurer::lineCount(const std::string& s, const Font& font, double width) const {
  if (s.empty()) return 0;
  size_t perLine = std::max<size_t>(1, size_t(std::floor(width / characterWidth(font) + 1e-9)));
  int lines = 0;
  for (const auto& p : paragraphs(s)) {
    size_t n = graphemeCount(p);
    lines += n == 0 ? 1 : int((n + perLine - 1) / perLine);
  }
  return lines;
}

double DefaultTextMeasurer::heightForWidth(const std::string& s, const Font& font, double width) const {
  return lineCount(s, font, width) * font.lineHeight();
}

}  // namespace kit
