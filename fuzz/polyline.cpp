// Reading any text as an encoded path; what reads as a path encodes and reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/maps/Path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto path = kit::Path::fromEncodedPath(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!path) return 0;
  auto encoded = path->encodedPath();
  if (!encoded) std::abort();  // every point read is on the globe
  auto again = kit::Path::fromEncodedPath(*encoded);
  if (!again || *again != *path) std::abort();
  return 0;
}
