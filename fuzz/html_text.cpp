// The plain text of any bytes taken as HTML (message bodies).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/foundation/HtmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)kit::htmlToPlainText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
