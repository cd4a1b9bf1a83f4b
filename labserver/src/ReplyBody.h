#pragma once

// The bytes of a reply as they go out: a body held in memory or a file read as the reply is
// sent, never copied per request, and never read outside the body's own bytes, whatever parts
// of it were asked for.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ByteRanges.h"

namespace httplib {
struct Response;
class DataSink;
}  // namespace httplib

namespace labserver {

class BodySource {
 public:
  explicit BodySource(std::shared_ptr<const std::string> bytes);
  // The first `size` bytes of the file at `path`; nothing when it cannot be opened.
  static std::optional<BodySource> open(const std::filesystem::path& path, uint64_t size);

  uint64_t size() const { return size_; }

  // Sends the next bytes of [offset, offset + length), at most a chunk of them and never
  // past size(); false when there was none to send or the client cannot take them.
  bool send(uint64_t offset, uint64_t length, httplib::DataSink& sink) const;

 private:
  BodySource() = default;

  std::shared_ptr<const std::string> bytes_;  // in memory, or
  std::shared_ptr<const int> file_;           // an open file
  uint64_t size_ = 0;
};

// Sets the reply's body from `source`: all of it when `answer` is whole, else its parts (206,
// one part with a Content-Range or several as multipart/byteranges). An unsatisfiable answer is
// the caller's to refuse.
void setReplyBody(httplib::Response& res, const BodySource& source, const std::string& contentType,
                  const RangeAnswer& answer);

}  // namespace labserver
