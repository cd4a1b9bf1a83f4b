/*
 * Wraps libcurl for the URL session. Each URL is checked before any connection: only http or
 * https, and plain http only to a loopback host. The code then builds a per-transfer easy handle
 * with verification on and redirects off, collects response headers, and maps curl results to
 * URLError kinds. BoundedBody holds an in-memory body under a maximum, reserving room once.
 * nextHop builds the request for a followed redirect, which the caller prepares and checks again.
 * Temporary files come from mkostemp templates in a given or system directory.
 */
#include "kit/net/CurlSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "kit/net/URLPolicy.h"

namespace kit {

bool isLoopbackHost(std::string_view host) {
  // Strips the brackets an IPv6 literal carries in a URL, so "[::1]" is checked as "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (equalsIgnoringCase(host, "localhost")) return true;
  const std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  // Nothing is resolved here, so any other name is not loopback, even one that would resolve to
  // this machine.
  return false;
}

std::optional<URLError> checkFetchable(std::string_view url) {
  auto checked = curl::checkURL(url);
  if (auto* error = std::get_if<URLError>(&checked)) return *error;
  return std::nullopt;
}

namespace curl {
namespace {

// Frees the string curl allocated on every return path.
struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

std::string partOf(CURLU* url, CURLUPart part) {
  CurlText out;
  // A missing part or a failed read yields an empty string, which checkURL treats as an unknown
  // scheme or no host.
  if (curl_url_get(url, part, &out.text, 0) != CURLUE_OK || !out.text) return {};
  return out.text;
}

// Seconds to whole milliseconds, rounded up and clamped to [1, 2e9]: 0.0001 s gives 1 and 1.5 s
// gives 1500. NaN fails the comparison and also gives 1, so a positive bound never becomes curl's
// 0, which means no limit.
long milliseconds(double seconds) {
  const double ms = std::ceil(seconds * 1000.0);
  if (!(ms >= 1.0)) return 1;
  if (ms > 2'000'000'000.0) return 2'000'000'000L;
  return long(ms);
}

}  // namespace

// curl_global_init is not thread-safe, so it runs once here. checkURL calls this first, and
// prepare runs checkURL before curl_easy_init, so init precedes every handle.
void ensureGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::variant<CheckedURL, URLError> checkURL(std::string_view url) {
  ensureGlobalInit();
  CheckedURL checked;
  checked.handle.reset(curl_url());
  if (!checked.handle) return URLError{URLError::Kind::other, "out of memory"};
  const std::string text(url);
  const CURLUcode parsed = curl_url_set(checked.handle.get(), CURLUPART_URL, text.c_str(), 0);
  if (parsed != CURLUE_OK) {
    return URLError{URLError::Kind::badURL, std::string("not a URL that can be fetched: ") + curl_url_strerror(parsed)};
  }
  const std::string scheme = partOf(checked.handle.get(), CURLUPART_SCHEME);
  const bool https = equalsIgnoringCase(scheme, "https");
  // The scheme is compared case-insensitively; "ftp" or "file" gets badURL.
  if (!https && !equalsIgnoringCase(scheme, "http")) {
    return URLError{URLError::Kind::badURL, "only http and https URLs are fetched, not \"" + scheme + ":\""};
  }
  const std::string host = partOf(checked.handle.get(), CURLUPART_HOST);
  if (host.empty()) return URLError{URLError::Kind::badURL, "the URL names no host"};
  checked.loopback = isLoopbackHost(host);
  // Plain http passes only when the host is loopback.
  if (!https && !checked.loopback) {
    return URLError{URLError::Kind::secureConnectionFailed,
                    "plain http is refused for " + host + ": only https reaches hosts off this machine"};
  }
  return checked;
}

// Each request header becomes one curl line. With replacedByCurl, a given Content-Type is dropped
// and left to curl. Names are matched case-insensitively, so "accept" also stops the blank Accept
// entry below.
Slist headerList(const HTTPHeaders& headers, ContentTypeRule rule) {
  curl_slist* list = nullptr;
  bool hasExpect = false;
  bool hasAccept = false;
  bool hasContentType = false;
  for (const auto& h : headers) {
    if (equalsIgnoringCase(h.name, "Content-Type")) {
      if (rule == ContentTypeRule::replacedByCurl) continue;
      hasContentType = true;
    }
    hasExpect = hasExpect || equalsIgnoringCase(h.name, "Expect");
    hasAccept = hasAccept || equalsIgnoringCase(h.name, "Accept");
    // "Name;" is curl's way of sending a field with an empty value ("Name:" would remove it).
    const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    list = curl_slist_append(list, line.c_str());
  }
  // A field named with nothing after the colon stops curl from adding its own.
  if (!hasExpect) list = curl_slist_append(list, "Expect:");
  if (!hasAccept) list = curl_slist_append(list, "Accept:");
  // Only asGiven blanks Content-Type, so a request without one sends none.
  if (rule == ContentTypeRule::asGiven && !hasContentType) list = curl_slist_append(list, "Content-Type:");
  return Slist(list);
}

namespace {

// Called once per header line, including status lines and the blank line ending each head. Every
// path returns the full length, since a shorter count makes curl abort the transfer.
size_t collectHeader(char* buffer, size_t size, size_t count, void* target) {
  const size_t length = size * count;
  auto& headers = *static_cast<HTTPHeaders*>(target);
  std::string_view line(buffer, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) return length;
  if (line.starts_with("HTTP/")) {
    headers.clear();  // a new response head: a redirect hop or a 100 Continue came first
    return length;
  }
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  // A line starting with space or tab continues the previous field: "X: a" then "  b" gives value
  // "a b". A continuation with no field before it falls through to the colon search.
  if ((line.front() == ' ' || line.front() == '\t') && !headers.empty()) {
    headers.back().value += " ";
    headers.back().value += trim(line);
    return length;
  }
  const auto colon = line.find(':');
  // A line without a colon is ignored.
  if (colon == std::string_view::npos) return length;
  // Names and values are trimmed; repeated fields are kept, in arrival order.
  headers.push_back({std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
  return length;
}

}  // namespace

// The URL is checked first, so a refused URL returns before any easy handle exists. The parsed
// CURLU handle, resolve list, header list and error buffer are held in this state because curl
// uses them by pointer for the whole transfer.
std::optional<URLError> EasyState::prepare(const CurlOptions& options, const std::string& text,
                                           const HTTPHeaders& requestHeaders, ContentTypeRule rule) {
  auto checked = checkURL(text);
  if (auto* refused = std::get_if<URLError>(&checked)) return *refused;
  url = std::move(std::get<CheckedURL>(checked));
  easy.reset(curl_easy_init());
  if (!easy) return URLError{URLError::Kind::other, "cannot start a transfer"};
  CURL* e = easy.get();
  // Emptied so error() can tell a message curl wrote from none.
  errorBuffer[0] = '\0';
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_CURLU, url.handle.get());
  // Limits curl itself to http and https, redirects included, on top of checkURL.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed hop by hop, each checked
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
  // Keeps curl from using signals for its timeouts, which a worker thread needs.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Progress callbacks are off unless a transfer turns them on afterwards.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 1L);
  // This machine is never reached through a proxy.
  if (url.loopback) curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_slist* fixed = nullptr;
  for (const auto& entry : options.resolve) fixed = curl_slist_append(fixed, entry.c_str());
  resolve.reset(fixed);
  // Set only when the options list entries; otherwise the handle resolves names normally.
  if (fixed) curl_easy_setopt(e, CURLOPT_RESOLVE, fixed);
  headers = headerList(requestHeaders, rule);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  // Collected into responseHeaders, which each new response head empties.
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &responseHeaders);
  return std::nullopt;
}

URLError EasyState::error(CURLcode code) const { return errorFromCurl(code, errorBuffer); }

// Curl's own figure when it has one, else the length parsed from the collected headers.
int64_t EasyState::declaredLength() const {
  curl_off_t declared = -1;
  curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
  // curl takes the length only once it has checked it against the maximum.
  return declared >= 0 ? int64_t(declared) : declaredContentLength(responseHeaders);
}

HTTPURLResponse EasyState::response() const {
  CURL* e = easy.get();
  HTTPURLResponse response;
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  response.statusCode = int(status);
  char* effectiveURL = nullptr;
  // The URL this handle fetched, which for a followed redirect is that hop's URL.
  if (curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &effectiveURL) == CURLE_OK && effectiveURL)
    response.url = effectiveURL;
  response.headers = responseHeaders;
  return response;
}

// Zero, negative or NaN seconds set no limit. Otherwise the whole transfer and its connect phase
// get the same bound: 30 s gives 30000 ms for each.
void applyTotalTimeout(CURL* easy, double seconds) {
  if (!(seconds > 0)) return;
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(seconds));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(seconds));
}

void applyConnectTimeout(CURL* easy, double seconds) {
  if (!(seconds > 0)) return;
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(seconds));
}

// A transfer averaging under one byte a second for ceil(seconds), at least 1, is aborted; 2.5 s
// gives a 3 s window.
void applyIdleTimeout(CURL* easy, double seconds) {
  if (!(seconds > 0)) return;
  applyConnectTimeout(easy, seconds);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(std::max(1.0, std::ceil(seconds))));
}

// A negative maximum sets no limit.
void applyMaximumBodyLength(CURL* easy, int64_t maximum) {
  if (maximum >= 0) curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maximum));
}

namespace {

// The most room reserved ahead of the bytes; larger bodies grow past it by doubling.
constexpr size_t kMostReservedAtOnce = 64 * 1024 * 1024;

}  // namespace

// Returns false once the body would pass the maximum. The buffer is then freed, and every later
// call fails at once.
bool BoundedBody::append(const char* bytes, size_t length, int64_t declaredLength) {
  if (tooLong_) return false;
  const size_t needed = body_.size() + length;
  if (int64_t(needed) > maximum_) {
    tooLong_ = true;
    // Swapping with an empty buffer releases the memory, which clear() would keep.
    Data().swap(body_);
    return false;
  }
  // Room for the whole body once, before its first bytes: its declared length, or else the
  // maximum. A buffer that grew by doubling would copy itself at each step, and the allocator
  // keeps the steps it let go of, so that memory would run to two or three times the body;
  // room that is reserved but not yet written costs address space, not memory. Only a bound
  // past kMostReservedAtOnce is reached by doubling.
  if (needed > body_.capacity()) {
    size_t room = size_t(declaredLength >= int64_t(needed) ? declaredLength : maximum_);
    // Maximum 10 MB, no declared length, first 16 KB arriving: room = min(10 MB, max(16 KB, 0, 64
    // MB)) = 10 MB, reserved once. With a 1 GB maximum the room is 64 MB; past that, each step at
    // least doubles. A declared length smaller than needed is ignored.
    room = std::min(room, std::max({needed, body_.capacity() * 2, kMostReservedAtOnce}));
    // Into a new string: reserve() on one already holding room may round the request up.
    Data grown;
    grown.reserve(room);
    grown.append(body_);
    body_.swap(grown);
  }
  body_.append(bytes, length);
  return true;
}

Data BoundedBody::take() {
  // A short body in a large room is copied into one of its own size.
  if (body_.capacity() > 2 * body_.size() + 4096) body_.shrink_to_fit();
  return std::move(body_);
}

URLError errorFromCurl(CURLcode code, const char* errorBuffer) {
  URLError error;
  // Curl's detailed message for this transfer is preferred over the generic text for the code.
  error.description = (errorBuffer && errorBuffer[0]) ? errorBuffer : curl_easy_strerror(code);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: error.kind = URLError::Kind::timedOut; break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: error.kind = URLError::Kind::cannotConnect; break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: error.kind = URLError::Kind::badURL; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED: error.kind = URLError::Kind::secureConnectionFailed; break;
    // Every callback abort maps to cancelled, so a caller that aborted for another reason must
    // test its own flags before calling this.
    case CURLE_ABORTED_BY_CALLBACK: error.kind = URLError::Kind::cancelled; break;
    case CURLE_FILESIZE_EXCEEDED: error.kind = URLError::Kind::dataLengthExceedsMaximum; break;
    default: error.kind = URLError::Kind::other; break;
  }
  return error;
}

// A hop needs all of these: redirect following on, one of the five redirect codes, and a Location
// that curl resolved. The returned request is not checked here, so the caller must prepare it
// again.
std::optional<URLRequest> nextHop(CURL* easy, const URLRequest& request, int statusCode) {
  if (!request.followsRedirects) return std::nullopt;
  if (statusCode != 301 && statusCode != 302 && statusCode != 303 && statusCode != 307 && statusCode != 308) {
    return std::nullopt;
  }
  char* location = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) return std::nullopt;
  URLRequest next = request;
  next.url = location;
  // 303 turns everything but HEAD into GET; 301 and 302 turn only POST into GET; 307 and 308 keep
  // method and body. A PUT answered 303 becomes a bodiless GET; a PUT answered 302 stays a PUT
  // with its body.
  const bool becomesGet = (statusCode == 303 && request.method != "HEAD") ||
                          ((statusCode == 301 || statusCode == 302) && request.method == "POST");
  if (becomesGet) {
    next.method = "GET";
    next.body.clear();
    // The headers describing the dropped body go with it; every other header is kept.
    std::erase_if(next.headers, [](const HTTPHeader& h) {
      return equalsIgnoringCase(h.name, "Content-Type") || equalsIgnoringCase(h.name, "Content-Length");
    });
  }
  return next;
}

namespace {

// An empty directory means the system's temporary directory.
Result<std::string> temporaryTemplate(const std::string& directory) {
  std::string dir = directory;
  if (dir.empty()) {
    std::error_code ec;
    dir = std::filesystem::temp_directory_path(ec).string();
    if (ec) return failure("no temporary directory: " + ec.message());
  }
  // mkostemp replaces the six X's with a unique suffix.
  return dir + "/kit-net-XXXXXX";
}

}  // namespace

Result<TemporaryFile> makeTemporaryFile(const std::string& directory) {
  auto path = temporaryTemplate(directory);
  if (!path.ok()) return failure(path.error());
  // mkostemp rewrites the X's in the string in place, so path ends up holding the real name.
  // O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = mkostemp(path->data(), O_CLOEXEC);
  if (fd < 0) {
    // The text before the last slash is the directory, named in the error.
    return failure("cannot create a temporary file in " + path->substr(0, path->rfind('/')) + ": " +
                   std::strerror(errno));
  }
  // The caller now owns both the open descriptor and the file on disk.
  return TemporaryFile{std::move(*path), fd};
}

Result<int> openAnonymousTemporaryFile(const std::string& directory) {
  auto file = makeTemporaryFile(directory);
  if (!file.ok()) return failure(file.error());
  unlink(file->path.c_str());  // the open descriptor keeps it; nothing is left behind
  return file->fd;
}

}  // namespace curl
}  // namespace kit
