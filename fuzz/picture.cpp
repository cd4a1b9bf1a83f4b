// Any bytes as a downloaded picture (PNG or JPEG): decoded at full size, reduced for the
// dashboard's 180-pixel circle, and reduced as far as it goes (shown at 1 pixel: a JPEG at an
// eighth from its DC coefficients alone, then averaged further). A header may claim any size;
// nothing larger than a screen can use is ever allocated.

#include <cstddef>
#include <cstdint>

#include "kit/net/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kit::Data bytes(reinterpret_cast<const char*>(data), size);
  for (int shownSide : {0, 180, 1}) {
    auto image = kit::decodeImage(bytes, shownSide);
    if (!image) continue;
    if (!kit::pictureSizeAllowed(image->width, image->height) ||
        image->rgba.size() != size_t(image->width) * size_t(image->height) * 4) {
      __builtin_trap();
    }
  }
  return 0;
}
