// The stand-in server's multipart/form-data reader over any bytes: the first line is the
// content type, the rest the body. The body is read whole and again cut into pieces (of a size
// taken from the input), as it arrives from a connection: both readings must agree.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Multipart.h"

namespace {

class InMemory : public labserver::FilePartSink {
 public:
  bool begin(labserver::FilePart&) override { return true; }
  bool write(labserver::FilePart& part, std::string_view bytes) override {
    part.data.append(bytes);
    return true;
  }
  bool end(labserver::FilePart&) override { return true; }
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t newline = bytes.find('\n');
  const std::string_view contentType = bytes.substr(0, newline);
  const std::string_view body = newline == std::string_view::npos ? std::string_view() : bytes.substr(newline + 1);
  (void)labserver::multipartBoundary(contentType);
  const auto whole = labserver::parseMultipart(contentType, body);
  for (const auto& file : whole.files) (void)labserver::sanitizeFileName(file.fileName);

  InMemory memory;
  labserver::MultipartReader reader(contentType, memory);
  const size_t piece = 1 + (size * 7 + (size > 0 ? data[size - 1] : 0)) % 41;
  for (size_t at = 0; at < body.size() && reader.feed(body.substr(at, piece)); at += piece) {
  }
  const auto pieces = reader.finish();
  check(pieces.error == whole.error);
  if (!whole.ok()) return 0;
  check(pieces.fields.size() == whole.fields.size() && pieces.files.size() == whole.files.size());
  for (size_t i = 0; i < whole.fields.size(); ++i) {
    check(pieces.fields[i].name == whole.fields[i].name && pieces.fields[i].value == whole.fields[i].value);
  }
  for (size_t i = 0; i < whole.files.size(); ++i) {
    const auto& a = whole.files[i];
    const auto& b = pieces.files[i];
    check(a.name == b.name && a.fileName == b.fileName && a.contentType == b.contentType && a.data == b.data);
    check(a.size == a.data.size() && b.size == b.data.size());
  }
  return 0;
}
