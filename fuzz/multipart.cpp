// The stand-in server's multipart/form-data reader over any bytes: the first line is the
// content type, the rest the body.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FormCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t newline = bytes.find('\n');
  const std::string_view contentType = bytes.substr(0, newline);
  const std::string_view body = newline == std::string_view::npos ? std::string_view() : bytes.substr(newline + 1);
  (void)labserver::multipartBoundary(contentType);
  const auto form = labserver::parseMultipart(contentType, body);
  for (const auto& file : form.files) (void)labserver::sanitizeFileName(file.fileName);
  return 0;
}
