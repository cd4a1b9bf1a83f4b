#include "kit/maps/Path.h"

#include <cmath>
#include <cstdint>

namespace kit {
namespace {

constexpr double kScale = 1e5;

void appendNumber(std::string& out, int64_t value) {
  // Zig-zag: the sign goes to the lowest bit, so small negatives stay short.
  uint64_t v = value < 0 ? ~(static_cast<uint64_t>(value) << 1) : static_cast<uint64_t>(value) << 1;
  while (v >= 0x20) {
    out.push_back(static_cast<char>((0x20 | (v & 0x1f)) + 63));
    v >>= 5;
  }
  out.push_back(static_cast<char>(v + 63));
}

// Reads one number at `pos`; nullopt when the text ends inside it or holds a foreign character.
std::optional<int64_t> readNumber(std::string_view text, size_t& pos) {
  uint64_t result = 0;
  int shift = 0;
  for (;;) {
    if (pos >= text.size() || shift > 60) return std::nullopt;
    const int c = static_cast<unsigned char>(text[pos++]) - 63;
    if (c < 0 || c > 0x3f) return std::nullopt;
    result |= static_cast<uint64_t>(c & 0x1f) << shift;
    shift += 5;
    if (!(c & 0x20)) break;
  }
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
    lat += *dLat;
    lng += *dLng;
    path.add(Coordinate{static_cast<double>(lat) / kScale, static_cast<double>(lng) / kScale});
  }
  return path;
}

std::string Path::encodedPath() const {
  std::string out;
  int64_t lastLat = 0;
  int64_t lastLng = 0;
  for (const auto& c : coordinates_) {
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
