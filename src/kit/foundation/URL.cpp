/*
 * Parses URL text into its parts and builds new URLs from those parts. fromString rejects spaces,
 * controls, non-ASCII bytes, some punctuation, broken escapes and brackets outside an IPv6 host.
 * It then splits off the scheme, fragment, query and authority in that order and keeps the path
 * escaped. path() and lastPathComponent() decode on read, while appendingPathComponent() and
 * fileURLWithPath() build text and send it back through fromString.
 */
#include "kit/foundation/URL.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "kit/foundation/PercentEncoding.h"

namespace kit {
namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Characters a URL may never hold unescaped, wherever they are.
bool isForbidden(unsigned char c) { return c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr; }

bool validEscapes(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    // Each "%" needs two hex digits after it: "%2" at the end or "%zz" anywhere makes the whole
    // text fail.
    if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
    i += 2;
  }
  return true;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string decoded(std::string_view s) {
  auto text = percentDecode(s);
  return text ? *text : std::string(s);
}

}  // namespace

std::optional<URL> URL::fromString(std::string_view text) {
  for (unsigned char c : text) {
    if (isForbidden(c)) return std::nullopt;
  }
  if (!validEscapes(text)) return std::nullopt;

  URL url;
  url.text_ = std::string(text);

  // scheme ":"
  const size_t colon = text.find(':');
  // A scheme starts with a letter and holds only letters, digits, "+", "-" and ".". It is stored
  // in lower case, so "HTTPS:" reads as "https".
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return std::nullopt;
  }
  for (char c : text.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  url.scheme_ = lowered(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);

  // "#" fragment, then "?" query
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    // The fragment is split off before the query is looked for, so in "a:b?c#d?e" the query is "c"
    // and the fragment is "d?e". A second "#" is refused.
    const std::string_view fragment = rest.substr(hash + 1);
    if (fragment.find('#') != std::string_view::npos) return std::nullopt;
    url.fragment_ = std::string(fragment);
    rest = rest.substr(0, hash);
  }
  if (const size_t question = rest.find('?'); question != std::string_view::npos) {
    url.query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  // "//" authority
  if (rest.substr(0, 2) == "//") {
    url.hasAuthority_ = true;
    rest = rest.substr(2);
    // The authority runs to the first "/", and the path keeps that slash. User info ends at the
    // last "@", so "a@b@h" has user info "a@b" and host "h".
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
      url.userInfo_ = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    std::string_view portText;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
      const size_t close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      // A bracketed host may hold only hex digits, ":" and ".". It is stored without its brackets,
      // and appendingPathComponent puts them back for any host that contains ":".
      const std::string_view address = authority.substr(1, close - 1);
      if (address.empty()) return std::nullopt;
      for (char c : address) {
        if (!isHex(c) && c != ':' && c != '.') return std::nullopt;
      }
      url.host_ = lowered(address);
      const std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after.front() != ':') return std::nullopt;
        hasPort = true;
        portText = after.substr(1);
      }
    } else {
      const size_t portColon = authority.find(':');
      url.host_ = lowered(authority.substr(0, portColon));
      if (portColon != std::string_view::npos) {
        hasPort = true;
        portText = authority.substr(portColon + 1);
      }
      if (url.host_.find_first_of("[]") != std::string::npos) return std::nullopt;
    }
    // A ":" with nothing after it leaves the port unset. At most five digits keep the sum within
    // an int, and "65536" is refused.
    if (hasPort && !portText.empty()) {
      if (portText.size() > 5) return std::nullopt;
      int port = 0;
      for (char c : portText) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        port = port * 10 + (c - '0');
      }
      if (port > 65535) return std::nullopt;
      url.port_ = port;
    }
  }
  // Brackets are refused in the path and the query, but a fragment may hold them.
  if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  if (url.query_ && url.query_->find_first_of("[]") != std::string::npos) return std::nullopt;
  url.path_ = std::string(rest);
  return url;
}

URL URL::fileURLWithPath(std::string_view path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(std::string(path)), ec);
  if (ec) absolute = std::filesystem::path(std::string(path));
  std::string text = "file://" + percentEncode(absolute.string(), UrlCharacters::path);
  // Every character the encoding leaves is allowed, so the parse cannot fail.
  return *fromString(text);
}

// path_ holds the escaped text; if it fails to decode, the path is returned as stored.
std::string URL::path() const { return decoded(path_); }

std::string URL::lastPathComponent() const {
  std::string_view p = path_;
  if (p.empty()) return {};
  if (p == "/") return "/";
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  // Trailing slashes are dropped first, so "/a/b/" gives "b" and "/x/a%20b" gives "a b".
  const size_t slash = p.rfind('/');
  return decoded(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string URL::pathExtension() const {
  const std::string last = lastPathComponent();
  const size_t dot = last.rfind('.');
  // "archive.tar.gz" gives "gz". A leading dot (".profile") or a trailing one ("name.") gives no
  // extension.
  if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return {};
  return last.substr(dot + 1);
}

URL URL::appendingPathComponent(std::string_view component) const {
  std::string path = path_;
  if (path.empty() || path.back() != '/') path += '/';
  // "/" is in the path set, so a component "a/b" adds two segments. "/dir" plus "f x" gives
  // "/dir/f%20x".
  path += percentEncode(component, UrlCharacters::path);

  // Appended piece by piece: a chain of temporaries here sets off a false -Wrestrict in GCC 12.
  std::string text = scheme_;
  text += ':';
  if (hasAuthority_) {
    text += "//";
    if (userInfo_) text.append(*userInfo_).append(1, '@');
    const bool bracketed = host_.find(':') != std::string::npos;
    if (bracketed) text += '[';
    text += host_;
    if (bracketed) text += ']';
    if (port_) text.append(1, ':').append(std::to_string(*port_));
  }
  text += path;
  if (query_) text.append(1, '?').append(*query_);
  if (fragment_) text.append(1, '#').append(*fragment_);
  auto url = fromString(text);
  // If the rebuilt text does not parse, the URL is returned unchanged.
  return url ? *url : *this;
}

bool URL::isHttpOrHttps() const { return (scheme_ == "http" || scheme_ == "https") && !host_.empty(); }

bool URL::isLoopbackHost() const {
  if (host_ == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host_.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host_.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // An IPv6 host is loopback when it is ::1 or the IPv4-mapped form of a 127.x.x.x address.
    // host_ is stored without brackets, so inet_pton can read it.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace kit
