#include "Polyline.h"

#include <cmath>
#include <cstdint>

namespace labserver {
namespace {

void encodeValue(int64_t value, std::string& out) {
  uint64_t zigzag = value < 0 ? ~(static_cast<uint64_t>(value) << 1) : static_cast<uint64_t>(value) << 1;
  while (zigzag >= 0x20) {
    out += static_cast<char>((0x20 | (zigzag & 0x1F)) + 63);
    zigzag >>= 5;
  }
  out += static_cast<char>(zigzag + 63);
}

// Coordinates are whole 1e-5 degrees: a value past these bounds is no coordinate at all.
constexpr int64_t kMaxLatitude = 90'000'00;
constexpr int64_t kMaxLongitude = 180'000'00;
// A delta spans at most the whole globe (36,000,000, 26 bits with its sign): seven 5-bit
// groups hold every such value, so anything longer is refused before it can overflow.
constexpr int kMaxGroups = 7;

std::optional<int64_t> decodeValue(std::string_view text, size_t& pos) {
  uint64_t result = 0;
  for (int group = 0; group < kMaxGroups; ++group) {
    if (pos >= text.size()) return std::nullopt;
    int chunk = static_cast<unsigned char>(text[pos++]) - 63;
    if (chunk < 0 || chunk > 0x3F) return std::nullopt;
    result |= static_cast<uint64_t>(chunk & 0x1F) << (5 * group);
    if ((chunk & 0x20) == 0) {
      return (result & 1) ? -static_cast<int64_t>(result >> 1) - 1 : static_cast<int64_t>(result >> 1);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string encodePolyline(const std::vector<LatLng>& points) {
  std::string out;
  int64_t lastLat = 0;
  int64_t lastLng = 0;
  for (const LatLng& point : points) {
    auto lat = static_cast<int64_t>(std::llround(point.lat * 1e5));
    auto lng = static_cast<int64_t>(std::llround(point.lng * 1e5));
    encodeValue(lat - lastLat, out);
    encodeValue(lng - lastLng, out);
    lastLat = lat;
    lastLng = lng;
  }
  return out;
}

std::optional<std::vector<LatLng>> decodePolyline(std::string_view encoded) {
  std::vector<LatLng> points;
  size_t pos = 0;
  int64_t lat = 0;
  int64_t lng = 0;
  while (pos < encoded.size()) {
    std::optional<int64_t> dLat = decodeValue(encoded, pos);
    if (!dLat) return std::nullopt;
    std::optional<int64_t> dLng = decodeValue(encoded, pos);
    if (!dLng) return std::nullopt;
    lat += *dLat;
    lng += *dLng;
    if (lat < -kMaxLatitude || lat > kMaxLatitude || lng < -kMaxLongitude || lng > kMaxLongitude) {
      return std::nullopt;
    }
    points.push_back({static_cast<double>(lat) / 1e5, static_cast<double>(lng) / 1e5});
  }
  return points;
}

}  // namespace labserver
