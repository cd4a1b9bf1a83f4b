#include "ByteRanges.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace labserver {
namespace {

constexpr uint64_t kNoPosition = std::numeric_limits<uint64_t>::max();

// One range-spec as written: "first-last", "first-" or "-suffix".
struct RangeSpec {
  bool suffix = false;
  uint64_t first = 0;
  uint64_t last = kNoPosition;  // none written: to the end
  uint64_t suffixLength = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits at the front of `text`, saturating at the largest value; nothing when there
// are none.
std::optional<uint64_t> takeNumber(std::string_view& text) {
  size_t digits = 0;
  uint64_t value = 0;
  for (; digits < text.size() && isDigit(text[digits]); ++digits) {
    auto digit = static_cast<uint64_t>(text[digits] - '0');
    value = value > (kNoPosition - digit) / 10 ? kNoPosition : value * 10 + digit;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<RangeSpec> parseSpec(std::string_view text) {
  RangeSpec spec;
  if (!text.empty() && text.front() == '-') {
    text.remove_prefix(1);
    std::optional<uint64_t> length = takeNumber(text);
    if (!length || !text.empty()) return std::nullopt;
    spec.suffix = true;
    spec.suffixLength = *length;
    return spec;
  }
  std::optional<uint64_t> first = takeNumber(text);
  if (!first || text.empty() || text.front() != '-') return std::nullopt;
  text.remove_prefix(1);
  spec.first = *first;
  if (!text.empty()) {
    std::optional<uint64_t> last = takeNumber(text);
    if (!last || !text.empty() || *last < *first) return std::nullopt;
    spec.last = *last;
  }
  return spec;
}

// "bytes=" and a comma-separated list of specs (the unit in any case, blanks around each
// spec, empty list elements skipped); nothing when any of it cannot be read.
std::optional<std::vector<RangeSpec>> parseHeader(std::string_view header) {
  header = trimmed(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() < kUnit.size()) return std::nullopt;
  for (size_t i = 0; i < kUnit.size(); ++i) {
    char c = header[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kUnit[i]) return std::nullopt;
  }
  header.remove_prefix(kUnit.size());
  std::vector<RangeSpec> specs;
  while (true) {
    size_t comma = header.find(',');
    std::string_view element = trimmed(header.substr(0, comma));
    if (!element.empty()) {
      // Past the most that will be served part by part, the rest need not be read.
      if (specs.size() > kMaxRangeParts) return specs;
      std::optional<RangeSpec> spec = parseSpec(element);
      if (!spec) return std::nullopt;
      specs.push_back(*spec);
    }
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  if (specs.empty()) return std::nullopt;
  return specs;
}

}  // namespace

RangeAnswer answerRange(std::string_view header, uint64_t size) {
  RangeAnswer answer;
  std::optional<std::vector<RangeSpec>> specs = parseHeader(header);
  if (!specs || specs->size() > kMaxRangeParts) return answer;
  bool endOfEmptyBody = false;
  for (const RangeSpec& spec : *specs) {
    ByteRange part;
    if (spec.suffix) {
      if (spec.suffixLength == 0) continue;  // no byte at all
      if (size == 0) {
        endOfEmptyBody = true;
        continue;
      }
      part.first = size - std::min(spec.suffixLength, size);
      part.last = size - 1;
    } else {
      if (spec.first >= size) continue;  // starts at or past the end
      part.first = spec.first;
      part.last = std::min(spec.last, size - 1);
    }
    answer.parts.push_back(part);
  }
  if (answer.parts.empty()) {
    answer.kind = endOfEmptyBody ? RangeAnswer::Kind::whole : RangeAnswer::Kind::unsatisfiable;
    return answer;
  }
  std::vector<ByteRange> sorted = answer.parts;
  std::sort(sorted.begin(), sorted.end(), [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].first <= sorted[i - 1].last) {
      answer.parts.clear();
      return answer;
    }
  }
  answer.kind = RangeAnswer::Kind::partial;
  return answer;
}

}  // namespace labserver
