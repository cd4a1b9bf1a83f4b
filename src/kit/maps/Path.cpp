#include "kit/maps/Path.h"

#include <cmath>
#include <cstdint>

namespace kit {
namespace {

constexpr double kScale = 1e5;
// The format carries 32-bit numbers: at most seven 5-bit groups, the zig-zagged value below 2^32.
constexpr int kMaxGroups = 7;
constexpr uint64_t kMaxZigZag = 0xFFFFFFFF;
// The globe in the format's units.
constexpr int64_t kMaxLatitude = 90 * 100000;
constexpr int64_t kMaxLongitude = 180 * 100000;

bool onTheGlobe(int64_t lat, int64_t lng) {
  return lat >= -kMaxLatitude && lat <= kMaxLatitude && lng >= -kMaxLongitude && lng <= kMaxLongitude;
}

bool onTheGlobe(const Coordinate& c) {
  // Also false for NaN.
  return c.latitude >= -90 && c.latitude <= 90 && c.longitude >= -180 && c.longitude <= 180;
}

void appendNumber(std::string& out, int64_t value) {
  // Zig-zag: the sign goes to the lowest bit, so small negatives stay short.
  uint64_t v = value < 0 ? ~(static_cast<uint64_t>(value) << 1) : static_cast<uint64_t>(value) << 1;
  while (v >= 0x20) {
    out.push_back(static_cast<char>((0x20 | (v & 0x1f)) + 63));
    v >>= 5;
  }
  out.push_back(static_cast<char>(v + 63));
}

// Reads one number at `pos`; nullopt when the text ends inside it, holds a foreign character or
// the number does not fit the format's 32 bits.
std::optional<int64_t> readNumber(std::string_view text, size_t& pos) {
  uint64_t result = 0;
  for (int group = 0;; ++group) {
    if (pos >= text.size() || group == kMaxGroups) return std::nullopt;
    const int c = static_cast<unsigned char>(text[pos++]) - 63;
    if (c < 0 || c > 0x3f) return std::nullopt;
    result |= static_cast<uint64_t>(c & 0x1f) << (5 * group);
    if (!(c & 0x20)) break;
  }
  if (result > kMaxZigZag) return std::nullopt;
  const auto half = static_cast<int64_t>(result >> 1);
  return (result & 1) ? ~half : half;
}

}  // namespace

std::optional<Path> Path::fromEncodedPath(std::string_view encoded) {
  Path path;
  size_t pos = 0;
  int64_t lat = 0;
  int64_t lng = 0;
  while (pos < encoded.size()) {
    auto dLat = readNumber(encoded, pos);
    if (!dLat) return std::nullopt;
    auto dLng = readNumber(encoded, pos);
    if (!dLng) return std::nullopt;
    // Each difference fits 32 bits and each sum stays on the globe, so nothing overflows.
    lat += *dLat;
    lng += *dLng;
    if (!onTheGlobe(lat, lng)) return std::nullopt;
    path.add(Coordinate{static_cast<double>(lat) / kScale, static_cast<double>(lng) / kScale});
  }
  return path;
}

std::optional<std::string> Path::encodedPath() const {
  std::string out;
  int64_t lastLat = 0;
  int64_t lastLng = 0;
  for (const auto& c : coordinates_) {
    if (!onTheGlobe(c)) return std::nullopt;
    // Differences of rounded values, so rounding errors do not add up along the path.
    const int64_t lat = std::llround(c.latitude * kScale);
    const int64_t lng = std::llround(c.longitude * kScale);
    appendNumber(out, lat - lastLat);
    appendNumber(out, lng - lastLng);
    lastLat = lat;
    lastLng = lng;
  }
  return out;
}

}  // namespace kit
