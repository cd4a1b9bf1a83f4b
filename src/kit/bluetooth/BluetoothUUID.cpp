/*
 * Parses Bluetooth identifiers from 4-, 8- or 36-character hex text into a valid flag and 16
 * bytes, and prints them back. Short forms are widened by writing their digits into the first four
 * bytes and appending kBaseTail; uuidString checks kBaseTail again to pick the shortest form.
 * readHex does the digit work for both parse paths, and the text constructor keeps the default
 * invalid value when parse fails.
 */
#include "kit/bluetooth/BluetoothUUID.h"

#include <cstdio>

namespace kit {
namespace {

// 0000xxxx-0000-1000-8000-00805F9B34FB: the base of assigned numbers.
constexpr std::array<uint8_t, 12> kBaseTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};

// -1 marks a non-hex character; readHex then rejects the whole text.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads pairs of hex digits into `out`, skipping dashes at the given positions only.
bool readHex(std::string_view text, uint8_t* out, size_t count) {
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    // Dashes are skipped only in the 36-character form (count 16), so a dash in a short form fails
    // as a non-hex digit.
    if (pos < text.size() && text[pos] == '-' && count == 16 && (pos == 8 || pos == 13 || pos == 18 || pos == 23))
      ++pos;
    if (pos + 2 > text.size()) return false;
    const int hi = hexValue(text[pos]);
    const int lo = hexValue(text[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
    pos += 2;
  }
  // Leftover characters fail the parse: pos must land exactly on the end of the text.
  return pos == text.size();
}

}  // namespace

std::optional<BluetoothUUID> BluetoothUUID::parse(std::string_view text) {
  BluetoothUUID u;
  if (text.size() == 4 || text.size() == 8) {
    uint8_t head[4] = {0, 0, 0, 0};
    const size_t n = text.size() / 2;
    // Short forms fill the low end of head: "180A" gives n = 2 and head {00, 00, 18, 0A}, while
    // "0001ABCD" fills all four bytes.
    if (!readHex(text, head + (4 - n), n)) return std::nullopt;
    for (size_t i = 0; i < 4; ++i) u.bytes_[i] = head[i];
    for (size_t i = 0; i < kBaseTail.size(); ++i) u.bytes_[4 + i] = kBaseTail[i];
  } else if (text.size() == 36) {
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return std::nullopt;
    if (!readHex(text, u.bytes_.data(), 16)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  u.valid_ = true;
  return u;
}

BluetoothUUID::BluetoothUUID(std::string_view text) {
  if (auto parsed = parse(text)) *this = *parsed;
}

std::string BluetoothUUID::uuidString() const {
  if (!valid_) return {};
  char buffer[40];
  bool onBase = true;
  for (size_t i = 0; i < kBaseTail.size(); ++i) onBase = onBase && bytes_[4 + i] == kBaseTail[i];
  // Two leading zero bytes choose the 4-digit form, so "0000180A" prints back as "180A".
  if (onBase && bytes_[0] == 0 && bytes_[1] == 0) {
    std::snprintf(buffer, sizeof buffer, "%02X%02X", bytes_[2], bytes_[3]);
  } else if (onBase) {
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", bytes_[0], bytes_[1], bytes_[2], bytes_[3]);
  } else {
    const auto& b = bytes_;
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  }
  return buffer;
}

}  // namespace kit
