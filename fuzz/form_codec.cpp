// The stand-in server's reader of form bodies, over any bytes, whole and in pieces, and against
// kit's writer: a body kit writes from any key and value reads back as that key and value, with
// each ill-formed UTF-8 sequence replaced as the server's own decoder replaces it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FormCodec.h"
#include "kit/foundation/FormEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto whole = labserver::parseUrlEncoded(bytes);
  // Read in pieces as a connection delivers it (the first byte says how long), the body comes
  // out as read whole.
  if (!bytes.empty()) {
    const size_t piece = static_cast<unsigned char>(bytes[0]) % 7 + 1;
    labserver::UrlEncodedReader reader(labserver::FormLimits{size + 1, size * 3 + 3});
    for (size_t at = 0; at < bytes.size(); at += piece) {
      if (!reader.feed(bytes.substr(at, piece))) std::abort();
    }
    const auto pieces = reader.finish();
    if (pieces.size() != whole.size()) std::abort();
    for (size_t i = 0; i < whole.size(); ++i) {
      if (pieces[i].name != whole[i].name || pieces[i].value != whole[i].value) std::abort();
    }
  }

  // The bytes up to the first 0 are the key, the rest the value.
  const size_t split = bytes.find('\0');
  const std::string_view key = bytes.substr(0, split);
  const std::string_view value = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
  const std::string body = kit::formBody({{std::string(key), std::string(value)}});
  for (char c : body) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == ' ') std::abort();  // ASCII only, spaces as "+"
  }
  if (kit::formEncode(key) + "=" + kit::formEncode(value) != body) std::abort();
  const auto fields = labserver::parseUrlEncoded(body);
  const std::string expectedKey = labserver::decodeUtf8Lossy(key);
  const std::string expectedValue = labserver::decodeUtf8Lossy(value);
  if (expectedKey.empty() && expectedValue.empty()) return 0;  // "=" is a field; the server may skip it
  if (fields.size() != 1 || fields[0].name != expectedKey || fields[0].value != expectedValue) std::abort();
  return 0;
}
