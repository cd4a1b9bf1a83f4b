#pragma once

// A request's head, taken in as its bytes arrive and judged before anything of it is served.
// Its bounds (the request line, each header line, the number of header lines, the head as a
// whole) are held as the bytes come, so no head holds more than them; a line must end with
// CRLF and may not be folded onto the next. The whole head is then read by Boost.Beast's
// request parser, which is strict where httplib is lenient (no blank before a colon, no control
// byte, a Content-Length of digits), and judged by this server's framing rules: one
// Content-Length of plain digits or none, and no Transfer-Encoding (chunked bodies are refused
// with a 411, any other coding with a 400). A head that passes is handed to httplib, which
// reads its request line, and its fields as they were sent (httplib would percent-decode
// header values).

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace labserver {

struct HeadLimits {
  size_t requestLine = 8190;  // bytes, its CRLF not counted; past it 414
  size_t headerLine = 8190;   // each, its CRLF not counted; past it 431
  size_t headerLines = 100;   // past it 431
  size_t head = 32 * 1024;    // every line with its CRLF and the blank line ending the head; past it 431
};

class RequestHead {
 public:
  enum class State { empty, reading, done, refused };
  using Fields = std::vector<std::pair<std::string, std::string>>;

  explicit RequestHead(const HeadLimits& limits) : limits_(limits) {}

  // Takes the bytes of the head from the start of `data`, up to the end of the head or the
  // first byte past a bound or a rule; returns how many it took. Bytes past the head are left.
  size_t feed(const char* data, size_t size);

  State state() const { return state_; }

  // Refused: the status to answer with and why. As much of the request line as was read
  // (its method and target, when it was read whole and well) goes into the log.
  int status() const { return status_; }
  const std::string& reason() const { return reason_; }

  // Read whole: the method and target (also known once the request line was read whole).
  const std::string& method() const { return method_; }
  const std::string& target() const { return target_; }
  // Done: the header fields as the client sent them (their values without surrounding
  // blanks), the body's length (0 when none is declared), whether the client asks that the
  // connection close after the reply, and whether it waits for a 100 Continue.
  const Fields& fields() const { return fields_; }
  uint64_t bodyLength() const { return bodyLength_; }
  bool closes() const { return closes_; }
  bool expectsContinue() const { return expectsContinue_; }

  // Done: what httplib is given to read, the request line and whether the connection closes
  // or stays open; the fields it is given afterwards, whole, as they came.
  std::string forHttplib() const;

  // The client closed its end before the head was whole.
  void cutShort() { refuse(400, "the request head was cut short"); }

  // Ready for the next head, holding no memory.
  void clear();

 private:
  void refuse(int status, std::string reason);
  // The whole line at `start` of the head, `size` bytes without its CRLF.
  void takeLine(size_t start, size_t size);
  void judge();

  HeadLimits limits_;
  State state_ = State::empty;
  std::string text_;      // the head so far
  size_t lineStart_ = 0;  // where the current line begins in text_
  size_t headerLines_ = 0;
  int status_ = 0;
  std::string reason_;
  std::string method_;
  std::string target_;
  int version_ = 11;
  Fields fields_;
  uint64_t bodyLength_ = 0;
  bool closes_ = false;
  bool expectsContinue_ = false;
};

}  // namespace labserver
