/*
 * Formats a byte count by picking the largest unit, among those the allowed mask keeps, whose size
 * the magnitude reaches. The value is rounded to that unit's decimals, and its whole part is
 * grouped with commas.
 */
#include "kit/foundation/ByteCountFormatter.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace kit {
namespace {

struct Unit {
  unsigned flag;
  double size;
  int decimals;
  const char* one;
  const char* many;
};

constexpr Unit kUnits[] = {
    {ByteCountFormatter::useBytes, 1, 0, "byte", "bytes"},
    {ByteCountFormatter::useKB, 1e3, 0, "KB", "KB"},
    {ByteCountFormatter::useMB, 1e6, 1, "MB", "MB"},
    {ByteCountFormatter::useGB, 1e9, 2, "GB", "GB"},
};

// "1234.50" -> "1,234.5": grouping in the whole part, trailing zeros of the fraction dropped.
std::string grouped(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text(buffer);
  std::string fraction;
  if (const size_t dot = text.find('.'); dot != std::string::npos) {
    fraction = text.substr(dot);
    text.resize(dot);
    while (!fraction.empty() && (fraction.back() == '0' || fraction.back() == '.')) fraction.pop_back();
  }
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    // A comma goes where the digits still to write are a multiple of three, so "1234" becomes
    // "1,234".
    if (i > 0 && (text.size() - i) % 3 == 0) result += ',';
    result += text[i];
  }
  result += fraction;
  return result;
}

double rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace

std::string ByteCountFormatter::stringFromByteCount(int64_t bytes) const {
  std::vector<const Unit*> allowed;
  for (const auto& unit : kUnits) {
    if (units_ & unit.flag) allowed.push_back(&unit);
  }
  // Zero takes the plural of the first allowed unit; with every unit allowed it reads "Zero
  // bytes".
  if (bytes == 0) return std::string("Zero ") + allowed.front()->many;

  const double magnitude = std::fabs(static_cast<double>(bytes));
  size_t pick = 0;
  for (size_t i = 0; i < allowed.size(); ++i) {
    // Units run from small to large, so the last one reached wins; below every size, pick stays at
    // the smallest.
    if (magnitude >= allowed[i]->size) pick = i;
  }
  double value = rounded(magnitude / allowed[pick]->size, allowed[pick]->decimals);
  // 999,999 bytes round to 1,000 KB; the next unit, when allowed, says it better.
  if (value >= 1000 && pick + 1 < allowed.size() && allowed[pick + 1]->size == allowed[pick]->size * 1000) {
    ++pick;
    value = rounded(magnitude / allowed[pick]->size, allowed[pick]->decimals);
  }
  const double smallest = std::pow(10.0, -allowed[pick]->decimals);
  // For example, 3 bytes with only KB allowed rounds to 0 and becomes "1 KB".
  if (value < smallest) value = smallest;
  const Unit& unit = *allowed[pick];
  const std::string number = grouped(value, unit.decimals);
  return (bytes < 0 ? "-" : "") + number + " " + (number == "1" ? unit.one : unit.many);
}

}  // namespace kit
