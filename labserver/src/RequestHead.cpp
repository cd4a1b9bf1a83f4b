/*
 * Reads a request head as its bytes arrive, checking each bound line by line before a byte is
 * kept, then has Boost.Beast parse the finished head and applies the server's framing rules. feed
 * splits the input at each LF and hands whole lines to takeLine, which splits the request line,
 * counts header lines and calls judge at the blank line. Every broken rule goes through refuse,
 * which ends the reading and frees the buffer. After done or refused, feed takes nothing until
 * clear is called.
 */
#include "RequestHead.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include "Args.h"

namespace labserver {
namespace {

namespace http = boost::beast::http;

// At most 19 digits, so the value always fits in 64 bits; signs, blanks and an empty value fail.
bool plainDigits(std::string_view text) {
  return !text.empty() && text.size() <= 19 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

size_t RequestHead::feed(const char* data, size_t size) {
  size_t taken = 0;
  while (taken < size && (state_ == State::empty || state_ == State::reading)) {
    state_ = State::reading;
    const char* at = data + taken;
    const auto* lf = static_cast<const char*>(std::memchr(at, '\n', size - taken));
    const size_t piece = lf != nullptr ? static_cast<size_t>(lf - at) + 1 : size - taken;
    const bool requestLine = lineStart_ == 0;
    const size_t bound = requestLine ? limits_.requestLine : limits_.headerLine;
    const int tooLong = requestLine ? 414 : 431;
    const size_t held = text_.size() - lineStart_;
    // The byte before the line's end: the CR of its CRLF, when the line is whole or may be.
    const char last = lf != nullptr ? (piece > 1 ? lf[-1] : (held > 0 ? text_.back() : '\0')) : at[piece - 1];
    if (lf != nullptr && last != '\r') {
      refuse(400, "a line of the head not ended by CRLF");
      break;
    }
    // The line's length without its ending, where a trailing CR not yet followed by LF is not
    // charged. For example, "GET / HTTP/1.1\r" and then "\n" give 0+15-1 = 14 and then 15+1-2 =
    // 14, so a CRLF split across reads counts the same as a whole one.
    const size_t content = held + piece - (lf != nullptr ? 2 : (last == '\r' ? 1 : 0));
    if (content > bound) {
      refuse(tooLong, requestLine ? "the request line is longer than " + std::to_string(bound) + " bytes"
                                  : "a header line is longer than " + std::to_string(bound) + " bytes");
      break;
    }
    // This bound counts line endings too, and it is checked before the append, so text_ never
    // grows past the head's limit.
    if (text_.size() + piece > limits_.head) {
      refuse(431, "the request head is longer than " + std::to_string(limits_.head) + " bytes");
      break;
    }
    text_.append(at, piece);
    taken += piece;
    if (lf != nullptr) {
      const size_t start = lineStart_;
      lineStart_ = text_.size();
      takeLine(start, content);
    }
  }
  return taken;
}

// Start 0 is the request line, and an empty later line ends the head. With the default limit of
// 100, the 101st header line is refused.
void RequestHead::takeLine(size_t start, size_t size) {
  const char* line = text_.data() + start;
  if (start == 0) {
    // The request line. Its method and target are only shown until the head is judged.
    const std::string_view text(line, size);
    const size_t first = text.find(' ');
    const size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
    if (size == 0 || second == std::string_view::npos) {
      refuse(400, "the request line is not one");
      return;
    }
    method_ = text.substr(0, first);
    target_ = text.substr(first + 1, second - first - 1);
    return;
  }
  if (size == 0) {
    judge();
    return;
  }
  if (line[0] == ' ' || line[0] == '\t') {
    refuse(400, "a header line folded onto the next");
  } else if (++headerLines_ > limits_.headerLines) {
    refuse(431, "more than " + std::to_string(limits_.headerLines) + " header lines");
  }
}

void RequestHead::judge() {
  http::request_parser<http::empty_body> parser;
  parser.header_limit(static_cast<std::uint32_t>(text_.size()));
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());  // the body is not read here
  parser.eager(false);
  boost::system::error_code error;
  parser.put(boost::asio::buffer(text_), error);
  if (error || !parser.is_header_done()) {
    refuse(400, "the request head is malformed (" + error.message() + ")");
    return;
  }
  const auto& request = parser.get();
  method_ = std::string(request.method_string());
  target_ = std::string(request.target());
  version_ = static_cast<int>(request.version());
  // Beast encodes the version as major*10+minor, so 10 and 11 are HTTP/1.0 and HTTP/1.1.
  if (version_ != 10 && version_ != 11) {
    refuse(505, "only HTTP/1.0 and HTTP/1.1 are spoken");
    return;
  }
  size_t lengths = 0;
  size_t codings = 0;
  std::string coding;
  for (const auto& field : request) {
    const std::string_view name(field.name_string().data(), field.name_string().size());
    const std::string_view value(field.value().data(), field.value().size());
    fields_.emplace_back(name, value);
    if (equalsIgnoringCase(name, "Content-Length")) {
      ++lengths;
      if (!plainDigits(value)) {
        refuse(400, "a Content-Length that is not plain digits");
        return;
      }
    } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
      ++codings;
      coding = value;
    } else if (equalsIgnoringCase(name, "Expect")) {
      expectsContinue_ = equalsIgnoringCase(value, "100-continue");
    }
  }
  // Two or more Content-Length fields give 400. One Transfer-Encoding of just chunked with no
  // Content-Length gives 411. Every other Transfer-Encoding, chunked beside a Content-Length
  // included, gives 400.
  if (lengths > 1) {
    refuse(400, "several Content-Length headers");
  } else if (codings == 1 && lengths == 0 && equalsIgnoringCase(coding, "chunked")) {
    refuse(411, "a chunked body: the body's length must be declared");
  } else if (codings > 0) {
    refuse(400, "a transfer coding other than chunked alone");
  } else {
    bodyLength_ = parser.content_length().value_or(0);
    closes_ = !request.keep_alive();
    std::string().swap(text_);
    state_ = State::done;
  }
}

void RequestHead::refuse(int status, std::string reason) {
  state_ = State::refused;
  status_ = status;
  reason_ = std::move(reason);
  std::string().swap(text_);
  Fields().swap(fields_);
}

// Only the request line and whether the connection stays open are rebuilt here. HTTP/1.1 stays
// open unless told to close, while HTTP/1.0 needs an explicit Keep-Alive to stay open.
std::string RequestHead::forHttplib() const {
  std::string head = method_ + ' ' + target_ + (version_ == 10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
  // httplib decides from these whether the connection stays open.
  if (closes_) {
    head += "Connection: close\r\n";
  } else if (version_ == 10) {
    head += "Connection: Keep-Alive\r\n";
  }
  return head + "\r\n";
}

// Swapping with empty objects releases their capacity, which clear() alone would keep.
void RequestHead::clear() {
  std::string().swap(text_);
  std::string().swap(reason_);
  std::string().swap(method_);
  std::string().swap(target_);
  Fields().swap(fields_);
  state_ = State::empty;
  lineStart_ = 0;
  headerLines_ = 0;
  status_ = 0;
  version_ = 11;
  bodyLength_ = 0;
  closes_ = false;
  expectsContinue_ = false;
}

}  // namespace labserver
