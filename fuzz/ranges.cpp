// The stand-in server's reading of a Range header, and the reply it makes of a stored file, as
// httplib sends it: the first line is the header, the rest the file. Every byte sent must be
// one the header named, and the file is read only inside its own bytes (AddressSanitizer sees
// a read past them).

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "ByteRanges.h"
#include "ReplyBody.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The reply's body as httplib's writer gathers it: the provider asked again from where the
// bytes sent so far end, until the length it announced.
std::string sent(httplib::Response& res) {
  if (!res.content_provider_) return res.body;
  std::string out;
  httplib::DataSink sink;
  sink.write = [&out](const char* data, size_t length) {
    out.append(data, length);
    return true;
  };
  while (out.size() < res.content_length_) {
    const size_t before = out.size();
    check(res.content_provider_(out.size(), res.content_length_ - out.size(), sink));
    check(out.size() > before && out.size() <= res.content_length_);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t newline = bytes.find('\n');
  const std::string_view header = bytes.substr(0, newline);
  // The file on the heap at its exact size.
  auto file = std::make_shared<const std::string>(newline == std::string_view::npos ? std::string_view()
                                                                                    : bytes.substr(newline + 1));
  const uint64_t length = file->size();

  const labserver::RangeAnswer answer = labserver::answerRange(header, length);
  using Kind = labserver::RangeAnswer::Kind;
  check(answer.kind == Kind::partial ? !answer.parts.empty() : answer.parts.empty());
  check(answer.parts.size() <= labserver::kMaxRangeParts);
  for (size_t i = 0; i < answer.parts.size(); ++i) {
    const labserver::ByteRange& part = answer.parts[i];
    check(part.first <= part.last && part.last < length);
    for (size_t j = 0; j < i; ++j) check(part.last < answer.parts[j].first || answer.parts[j].last < part.first);
  }
  if (answer.kind == Kind::unsatisfiable) return 0;

  httplib::Response res;
  res.status = 200;
  labserver::setReplyBody(res, labserver::BodySource(file), "text/plain", answer);
  const std::string body = sent(res);
  if (answer.kind == Kind::whole) {
    check(res.status == 200 && body == *file);
  } else if (answer.parts.size() == 1) {
    const labserver::ByteRange& part = answer.parts.front();
    check(res.status == 206 && body == file->substr(part.first, part.length()));
  } else {
    const std::string type = res.get_header_value("Content-Type");
    const std::string kind = "multipart/byteranges; boundary=";
    check(res.status == 206 && type.rfind(kind, 0) == 0);
    const std::string boundary = type.substr(kind.size());
    std::string expected;
    for (const labserver::ByteRange& part : answer.parts) {
      expected += (expected.empty() ? "--" : "\r\n--") + boundary +
                  "\r\nContent-Type: text/plain\r\nContent-Range: bytes " + std::to_string(part.first) + "-" +
                  std::to_string(part.last) + "/" + std::to_string(length) + "\r\n\r\n" +
                  file->substr(part.first, part.length());
    }
    expected += "\r\n--" + boundary + "--\r\n";
    check(body == expected);
  }
  return 0;
}
