#pragma once

// A Bluetooth attribute identifier: a 16-bit or 32-bit assigned number ("180A", "2A24"),
// which stands for a 128-bit UUID built on the Bluetooth base UUID, or any 128-bit UUID
// ("38EB4A80-C570-11E3-9507-0002A5D5C51B"). Two identifiers are equal when their 128-bit forms
// are, so "180a" equals "0000180A-0000-1000-8000-00805F9B34FB".

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kit {

class BluetoothUUID {
 public:
  BluetoothUUID() = default;  // invalid
  // From text in any of the three forms, any letter case; invalid text gives an invalid UUID.
  explicit BluetoothUUID(std::string_view text);
  static std::optional<BluetoothUUID> parse(std::string_view text);

  bool isValid() const { return valid_; }
  // Upper case, in the shortest form: "2A24" for an assigned 16-bit number, "0001ABCD" for a
  // 32-bit one, otherwise the full 36-character text. Empty for an invalid UUID.
  std::string uuidString() const;
  const std::array<uint8_t, 16>& bytes() const { return bytes_; }

  friend bool operator==(const BluetoothUUID&, const BluetoothUUID&) = default;
  friend auto operator<=>(const BluetoothUUID&, const BluetoothUUID&) = default;

 private:
  bool valid_ = false;
  std::array<uint8_t, 16> bytes_{};
};

inline std::ostream& operator<<(std::ostream& os, const BluetoothUUID& u) {
  return os << (u.isValid() ? u.uuidString() : std::string("<invalid uuid>"));
}

}  // namespace kit
