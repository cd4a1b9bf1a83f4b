// Parsing any text as a URL, and everything asked of a URL once it is one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/foundation/URL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto url = kit::URL::fromString(text);
  if (!url) return 0;
  if (url->string() != text) std::abort();  // the text as given
  (void)url->path();
  (void)url->lastPathComponent();
  (void)url->pathExtension();
  (void)url->isHttpOrHttps();
  (void)url->isLoopbackHost();
  // A component that holds every kind of character a path escapes.
  auto longer = url->appendingPathComponent("a b/%zz?#\xC3\xA9");
  if (!kit::URL::fromString(longer.string())) std::abort();  // what it builds is a URL
  return 0;
}
