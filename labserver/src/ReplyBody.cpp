/*
 * Builds an HTTP reply's body from a source, which is bytes held in memory or an open file, and a
 * range answer. The body is the whole source, one range with a Content-Range header and status
 * 206, or several ranges as a multipart/byteranges body with a random boundary. setReplyBody lays
 * the body out as pieces (part header text or spans of the source) and records where each piece
 * starts. It then gives httplib a content provider that finds the piece holding each asked offset
 * and writes from it. The source and the pieces are captured by shared pointer, so they live as
 * long as the provider.
 */
#include "ReplyBody.h"

#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <vector>

namespace labserver {
namespace {

// Also the size of the stack buffer send() reads a file span into.
constexpr uint64_t kChunk = 64 * 1024;  // sent at a time

// A reply's body as pieces sent one after another: text of the reply's own (a part's
// headers) or a span of the source.
struct Piece {
  std::string text;
  // Text pieces get their length from their text once the layout is done.
  uint64_t from = 0;  // of the source, when `text` is empty
  uint64_t length = 0;
};

std::string contentRange(const ByteRange& part, uint64_t size) {
  return "bytes " + std::to_string(part.first) + "-" + std::to_string(part.last) + "/" + std::to_string(size);
}

std::string randomBoundary() {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Each thread has its own generator, seeded once, so replies on different threads never share
  // its state.
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string boundary = "labserver-";
  for (int i = 0; i < 32; ++i) boundary += kDigits[random() % (sizeof kDigits - 1)];
  return boundary;
}

}  // namespace

BodySource::BodySource(std::shared_ptr<const std::string> bytes)
    : bytes_(std::move(bytes)), size_(bytes_ ? bytes_->size() : 0) {}

std::optional<BodySource> BodySource::open(const std::filesystem::path& path, uint64_t size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  BodySource source;
  // Every copy of the source, including those captured by providers, shares this descriptor; it is
  // closed once, when the last copy goes.
  source.file_ = std::shared_ptr<const int>(new int(fd), [](const int* opened) {
    ::close(*opened);
    delete opened;
  });
  source.size_ = size;
  return source;
}

bool BodySource::send(uint64_t offset, uint64_t length, httplib::DataSink& sink) const {
  // Returning false here ends the reply.
  if (offset >= size_) return false;
  // For example, with size 100000, offset 90000 and length 1000000, count is min(1000000, 65536,
  // 10000) = 10000.
  const uint64_t count = std::min({length, kChunk, size_ - offset});
  if (count == 0) return false;
  if (bytes_) return sink.write(bytes_->data() + offset, static_cast<size_t>(count));
  char buffer[kChunk];
  // pread takes its own offset, so concurrent sends from one file never move a shared file
  // position.
  ssize_t n = ::pread(*file_, buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
  // A file that has become shorter ends the reply early rather than send what is not there.
  return n > 0 && sink.write(buffer, static_cast<size_t>(n));
}

void setReplyBody(httplib::Response& res, const BodySource& source, const std::string& contentType,
                  const RangeAnswer& answer) {
  const uint64_t size = source.size();
  std::vector<Piece> pieces;
  std::string type = contentType;
  if (answer.kind != RangeAnswer::Kind::partial) {
    pieces.push_back({{}, 0, size});
  } else if (answer.parts.size() == 1) {
    res.status = 206;
    res.set_header("Content-Range", contentRange(answer.parts.front(), size));
    pieces.push_back({{}, answer.parts.front().first, answer.parts.front().length()});
  } else {
    res.status = 206;
    const std::string boundary = randomBoundary();
    type = "multipart/byteranges; boundary=" + boundary;
    for (const ByteRange& part : answer.parts) {
      // The first part opens with no CRLF; each later part's CRLF closes the bytes of the part
      // before it.
      std::string head = pieces.empty() ? "--" : "\r\n--";
      head +=
          boundary + "\r\nContent-Type: " + contentType + "\r\nContent-Range: " + contentRange(part, size) + "\r\n\r\n";
      pieces.push_back({std::move(head), 0, 0});
      pieces.push_back({{}, part.first, part.length()});
    }
    pieces.push_back({"\r\n--" + boundary + "--\r\n", 0, 0});
  }
  uint64_t total = 0;
  std::vector<uint64_t> starts;
  for (Piece& piece : pieces) {
    // Fixed before the starts are summed, so a text piece's offsets match its text.
    if (!piece.text.empty()) piece.length = piece.text.size();
    starts.push_back(total);
    total += piece.length;
  }
  if (total == 0) {
    // httplib gives a provider of no bytes no length; an empty body says it plainly.
    res.set_content(std::string(), type);
    return;
  }
  auto shared = std::make_shared<const std::vector<Piece>>(std::move(pieces));
  auto offsets = std::make_shared<const std::vector<uint64_t>>(std::move(starts));
  res.set_content_provider(static_cast<size_t>(total), type,
                           [source, shared, offsets](size_t offset, size_t length, httplib::DataSink& sink) {
                             // The piece that holds `offset`: the last that starts at or before it.
                             auto at = std::upper_bound(offsets->begin(), offsets->end(), uint64_t{offset});
                             if (at == offsets->begin()) return false;
                             // For example, with starts {0, 80, 180} and offset 100, upper_bound
                             // points at 180, so the index is 1 and within is 20.
                             const size_t index = static_cast<size_t>(at - offsets->begin()) - 1;
                             const Piece& piece = (*shared)[index];
                             const uint64_t within = offset - (*offsets)[index];
                             if (within >= piece.length) return false;
                             // One call writes from one piece only; the bytes past it are left for
                             // a later offset.
                             const uint64_t count = std::min<uint64_t>(length, piece.length - within);
                             if (!piece.text.empty()) {
                               return sink.write(piece.text.data() + within, static_cast<size_t>(count));
                             }
                             return source.send(piece.from + within, count, sink);
                           });
}

}  // namespace labserver
