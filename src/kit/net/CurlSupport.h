#pragma once

// libcurl plumbing shared by CurlSession and CurlUploader: URL checks on curl's own parser (so
// the host that is checked is the host that is connected to), the hardened easy-handle set-up,
// exact header lists and error mapping. Internal to kit/net.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "kit/foundation/Result.h"
#include "kit/net/CurlOptions.h"
#include "kit/net/URLRequest.h"

namespace kit::curl {

// Once per process, before any other libcurl call.
void ensureGlobalInit();

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct CheckedURL {
  UrlHandle handle;
  bool loopback = false;
};

// Parses `url` and applies the fetch policy (see URLPolicy.h).
std::variant<CheckedURL, URLError> checkURL(std::string_view url);

enum class ContentTypeRule {
  asGiven,         // the caller's Content-Type, or none at all (curl would add a form type)
  replacedByCurl,  // the caller's Content-Type is dropped; curl writes the multipart one
};

// "Name: value" lines in order, plus the lines that stop curl from adding Expect and Accept
// (and Content-Type, under asGiven) of its own.
Slist headerList(const HTTPHeaders& headers, ContentTypeRule rule);

// An easy handle and everything it points into. Set up once by prepare(), never moved.
struct EasyState {
  Easy easy;
  CheckedURL url;
  Slist headers;
  Slist resolve;
  HTTPHeaders responseHeaders;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  EasyState() = default;
  EasyState(const EasyState&) = delete;
  EasyState& operator=(const EasyState&) = delete;

  // Checks `url` and sets up what every transfer gets: the checked URL, http(s) only, verified
  // TLS, no redirect followed by curl itself, no signals, exactly `headers`, the options' CA
  // file and fixed resolutions, no proxy for loopback hosts, the response head collected.
  // Returns the error the task ends with when the URL is refused.
  std::optional<URLError> prepare(const CurlOptions& options, const std::string& url, const HTTPHeaders& headers,
                                  ContentTypeRule rule);
  URLError error(CURLcode code) const;
  HTTPURLResponse response() const;
  // The body's length as its server declared it; -1 when it declared none. Known from the head
  // on, also when curl refused the head for it.
  int64_t declaredLength() const;
};

// Whole-exchange deadline (data tasks).
void applyTotalTimeout(CURL* easy, double seconds);
// Connect deadline only (downloads, whose stall is judged by a StallWatch).
void applyConnectTimeout(CURL* easy, double seconds);
// Connect deadline plus "nothing moved for `seconds`" (an upload's body, which may take longer
// than the time-out to cross a slow link).
void applyIdleTimeout(CURL* easy, double seconds);

// The longest body a transfer takes: a declared length beyond it is refused by curl when the
// head arrives (CURLE_FILESIZE_EXCEEDED); what arrives is counted by the transfer itself.
// The transfer then ends with refuseBodyTooLong() (URLRequest.h).
void applyMaximumBodyLength(CURL* easy, int64_t maximum);

// A reply body held in memory, never longer than `maximum` bytes, and never holding more memory
// than that while it arrives: room for the declared length, or for the maximum, is reserved
// once and written as the bytes come.
class BoundedBody {
 public:
  explicit BoundedBody(int64_t maximum) : maximum_(maximum) {}
  // Appends the bytes, or (past the maximum) lets go of everything held and returns false.
  bool append(const char* bytes, size_t length, int64_t declaredLength);
  bool tooLong() const { return tooLong_; }
  int64_t maximum() const { return maximum_; }
  // The body, in a room of about its own size.
  Data take();

 private:
  int64_t maximum_;
  Data body_;
  bool tooLong_ = false;
};

URLError errorFromCurl(CURLcode code, const char* errorBuffer);

// A 3xx with a Location that the request asked to follow: the request for the next hop, whose
// URL (absolute, resolved by curl) is checked again when that hop starts. 303, and 301/302
// after a POST, become a GET without a body.
std::optional<URLRequest> nextHop(CURL* easy, const URLRequest& request, int statusCode);

// A new, already unlinked temporary file in `directory` (or the system's) for reading and
// writing: its open descriptor.
Result<int> openAnonymousTemporaryFile(const std::string& directory);

struct TemporaryFile {
  std::string path;
  int fd = -1;
};
// A named temporary file in `directory`, open; the caller closes and deletes it.
Result<TemporaryFile> makeTemporaryFile(const std::string& directory);

}  // namespace kit::curl
