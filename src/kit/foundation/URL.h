#pragma once

// An absolute URL, parsed once into its parts. fromString() is strict, as the platform's URL
// parser is: no scheme, a space, a control character, a non-ASCII byte, a broken "%" escape or
// a bad port gives no URL, and the caller treats the link as invalid. Server text meant to go
// inside a URL is percent-encoded first (PercentEncoding.h).
//
// string() is the text as given, so a URL built from "…/transferclients?" still ends in "?".

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kit {

class URL {
 public:
  static std::optional<URL> fromString(std::string_view text);
  // A file: URL for a path (made absolute against the working folder when relative).
  static URL fileURLWithPath(std::string_view path);

  const std::string& string() const { return text_; }
  // Lower case.
  const std::string& scheme() const { return scheme_; }
  // Lower case; an IPv6 address without its brackets; empty when the URL has no host.
  const std::string& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  // The path decoded ("/Documents/a b.pdf"); empty for "https://host".
  std::string path() const;
  const std::string& percentEncodedPath() const { return path_; }
  // Still percent-encoded, without the "?"; "" when the URL ends in a bare "?".
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  // The last component of the path, decoded: "b.pdf" for "/a/b.pdf", "b" for "/a/b/", "/" for
  // "/", empty for an empty path.
  std::string lastPathComponent() const;
  // What follows the last "." of the last component: "pdf", "gz" for "a.tar.gz"; empty for
  // "README", ".hidden" and "name.".
  std::string pathExtension() const;
  // The URL with `component` added to its path after a "/", percent-encoded where the path
  // needs it (a "/" inside `component` stays a separator); query and fragment are kept.
  URL appendingPathComponent(std::string_view component) const;

  bool isFileURL() const { return scheme_ == "file"; }
  // An http or https URL with a host: a link that may be fetched.
  bool isHttpOrHttps() const;
  // The host is this machine: "localhost", an IPv4 address in 127.0.0.0/8, or ::1 (also as
  // an IPv4-mapped 127.x address). Names and forms other than these are not loopback.
  bool isLoopbackHost() const;

  friend bool operator==(const URL& a, const URL& b) { return a.text_ == b.text_; }

 private:
  URL() = default;
  std::string text_;
  std::string scheme_;
  std::optional<std::string> userInfo_;
  std::string host_;
  bool hasAuthority_ = false;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

inline std::ostream& operator<<(std::ostream& os, const URL& url) { return os << url.string(); }

}  // namespace kit
