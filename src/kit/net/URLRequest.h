#pragma once

// The values a URL session speaks: the request as the caller builds it, the response head the
// server sent, and the transport error that ended a task instead of a response.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Data.h"

namespace kit {

struct HTTPHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HTTPHeader&, const HTTPHeader&) = default;
};

// Header fields in the order they are sent (or were received). Names compare without case.
using HTTPHeaders = std::vector<HTTPHeader>;

// The value of the first field called `name` (any case), if there is one.
std::optional<std::string> headerValue(const HTTPHeaders& headers, std::string_view name);
// The length a head's Content-Length declares; -1 when it declares none, or none that is a length.
int64_t declaredContentLength(const HTTPHeaders& headers);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The longest body a request takes when it names no bound of its own. A data task holds its
// body in memory, so it always has one.
inline constexpr int64_t kDefaultMaximumBodyLength = 8 * 1024 * 1024;

enum class CachePolicy {
  useProtocolCachePolicy,  // the protocol's default: kit keeps no cache of its own
  reloadIgnoringLocalCacheData,
};

struct URLRequest {
  std::string url;
  std::string method = "GET";
  HTTPHeaders headers;  // exactly these go out, in this order (plus Host and Content-Length)
  Data body;
  double timeoutInterval = 60.0;  // seconds
  CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy;
  // A 3xx reply is the answer unless the caller asks for its Location to be fetched instead.
  bool followsRedirects = false;
  // A body longer than this many bytes ends the task with dataLengthExceedsMaximum: a declared
  // length beyond it when the head arrives, before any of the body; otherwise as soon as the
  // bytes that arrived pass it. The transfer is aborted and nothing of the body is kept. Set it
  // to what the reply can reasonably be. Negative: a download (which goes to disk) has no
  // limit; a data task takes kDefaultMaximumBodyLength.
  int64_t maximumBodyLength = kDefaultMaximumBodyLength;

  URLRequest() = default;
  explicit URLRequest(std::string address) : url(std::move(address)) {}

  // Replaces every field called `name` with one field carrying `value` (kept at the place of
  // the first one, or added at the end).
  void setValue(std::string value, std::string_view name);
  // Adds a field, keeping any others of the same name.
  void addValue(std::string value, std::string name);
  std::optional<std::string> value(std::string_view name) const { return headerValue(headers, name); }
};

struct HTTPURLResponse {
  std::string url;  // the URL that answered (the last one, when redirects were followed)
  int statusCode = 0;
  HTTPHeaders headers;
  std::optional<std::string> value(std::string_view name) const { return headerValue(headers, name); }
  // A 2xx status: the server answered with what was asked for.
  bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
};

struct URLError {
  enum class Kind {
    timedOut,
    cannotConnect,
    notConnected,
    badURL,
    secureConnectionFailed,
    cancelled,
    dataLengthExceedsMaximum,  // the body is longer than its request allows
    other,
  };
  Kind kind = Kind::other;
  std::string description;

  friend bool operator==(const URLError&, const URLError&) = default;
};

std::string_view toString(URLError::Kind kind);

// Ends a task whose body is longer than `maximum` bytes: says on the console which request it
// was and how long its body is, so that no reply is refused in silence, and returns the error
// the task ends with (dataLengthExceedsMaximum, its description that line). The request is its
// address without user, query or fragment (a query may carry a key); the length is the one its
// server declared when that is past the maximum, else "more than" the maximum, where the
// transfer was stopped.
URLError refuseBodyTooLong(std::string_view url, int64_t maximum, int64_t declaredLength);

// `url` as the console may show it: without user, query or fragment, and as text (ShownText.h).
std::string addressForConsole(std::string_view url);

}  // namespace kit
