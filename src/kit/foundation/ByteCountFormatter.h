#pragma once

// Byte counts as short human text, in decimal units as file sizes are shown: "Zero KB",
// "512 KB", "1.5 MB", "1,234 MB". Kilobytes show no decimals, megabytes one, gigabytes two,
// with trailing zeros dropped. The largest allowed unit that the count reaches is used; a
// count too small for the smallest allowed unit shows at least one of it ("1 KB" for 3 bytes).
// A negative count (an unknown expected size is -1) keeps its sign.

#include <cstdint>
#include <string>

namespace kit {

class ByteCountFormatter {
 public:
  enum Units : unsigned {
    useBytes = 1u << 0,
    useKB = 1u << 1,
    useMB = 1u << 2,
    useGB = 1u << 3,
    useAll = 0xFFFFu,
  };

  void setAllowedUnits(unsigned units) { units_ = (units & (useBytes | useKB | useMB | useGB)) ? units : useAll; }
  unsigned allowedUnits() const { return units_; }

  std::string stringFromByteCount(int64_t bytes) const;

 private:
  unsigned units_ = useAll;
};

}  // namespace kit
