/*
 * Tests a URL type built by fromString, which returns nullopt for text it refuses, and read
 * through one accessor per part. A local parse helper turns each expected success into a URL and
 * flags a failed parse without stopping the test. The cases cover case folding of scheme and host,
 * encoded and decoded paths, empty queries, IPv6 hosts, path components and extensions, appending
 * encoded components, and the checks for fetchable schemes and loopback hosts.
 */
#include "kit/foundation/URL.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kit::URL;

URL parse(const std::string& text) {
  auto url = URL::fromString(text);
  EXPECT_TRUE(url.has_value()) << text;
  // When the text is refused, the EXPECT above records the failure and a fallback URL comes back,
  // so the caller's checks still run.
  return url.value_or(*URL::fromString("invalid:"));
}

TEST(URL, ParsesEveryPart) {
  // Scheme and host come back lowercased, and the tech@ userinfo is not part of host.
  const URL url = parse("HTTPS://tech@Lab.Example.com:8443/api/tavu/check%20login?x=1&y=#top");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.host(), "lab.example.com");
  EXPECT_EQ(url.port(), 8443);
  // percentEncodedPath keeps %20, while path and lastPathComponent decode it.
  EXPECT_EQ(url.percentEncodedPath(), "/api/tavu/check%20login");
  EXPECT_EQ(url.path(), "/api/tavu/check login");
  EXPECT_EQ(url.query(), "x=1&y=");
  EXPECT_EQ(url.fragment(), "top");
  EXPECT_EQ(url.lastPathComponent(), "check login");

  const URL endpoint = parse("https://lab.example/api/tavu/transferclients?");
  // A trailing ? gives an empty query that string() writes back, and with no port given, port() is
  // nullopt.
  EXPECT_EQ(endpoint.query(), "");
  EXPECT_EQ(endpoint.string(), "https://lab.example/api/tavu/transferclients?");
  EXPECT_EQ(endpoint.port(), std::nullopt);

  const URL v6 = parse("http://[::1]:8080/x");
  // host drops the brackets of an IPv6 address.
  EXPECT_EQ(v6.host(), "::1");
  EXPECT_EQ(v6.port(), 8080);

  const URL phone = parse("tel://%2B1%20555");
  EXPECT_EQ(phone.scheme(), "tel");
  // The host keeps its escapes lowercased, not decoded.
  EXPECT_EQ(phone.host(), "%2b1%20555");
  // Without //, everything after the scheme is the path.
  EXPECT_EQ(parse("mailto:office@lab.example").path(), "office@lab.example");
}

TEST(URL, RefusesWhatThePlatformRefuses) {
  // Refused: no scheme, spaces, bad escapes, a port out of range or not numeric, a scheme starting
  // with a digit, raw non-ASCII bytes, an unclosed bracket, a second #, and characters outside the
  // allowed set.
  for (const char* text : {"", "lab.example/a.pdf", "/just/a/path", "https://a b", " https://x", "https://x/%zz",
                           "https://x/%4", "https://x:99999/", "https://x:80a/", "1http://x", "https://x/\xC3\xA9",
                           "https://[::1/", "https://x/a#b#c", "https://x/a|b", "https://x/[a]"}) {
    EXPECT_EQ(URL::fromString(text), std::nullopt) << text;
  }
}

struct ComponentCase {
  const char* path;
  const char* last;
  const char* extension;
};

TEST(URL, LastPathComponentAndExtension) {
  // A trailing slash is ignored when taking the last component, and the root is its own component.
  // The extension is the text after the last dot, unless that dot starts or ends the name.
  const ComponentCase cases[] = {
      {"/a/b.pdf", "b.pdf", "pdf"},
      {"/a/b/", "b", ""},
      {"/", "/", ""},
      {"", "", ""},
      {"/x/archive.tar.gz", "archive.tar.gz", "gz"},
      {"/x/.hidden", ".hidden", ""},
      {"/x/name.", "name.", ""},
      {"/x/my%20file.jpeg", "my file.jpeg", "jpeg"},
  };
  for (const auto& c : cases) {
    const URL url = parse(std::string("https://lab.example") + c.path);
    EXPECT_EQ(url.lastPathComponent(), c.last) << c.path;
    EXPECT_EQ(url.pathExtension(), c.extension) << c.path;
  }
}

TEST(URL, AppendingAPathComponentEncodesItAndKeepsTheQuery) {
  // fileURLWithPath builds a file URL from a plain path.
  const URL docs = URL::fileURLWithPath("/tmp/Documents");
  EXPECT_TRUE(docs.isFileURL());
  const URL file = docs.appendingPathComponent("a b#1 é.pdf");
  // Space, # and the non-ASCII letter are escaped in string(), while path and lastPathComponent
  // give them back decoded.
  EXPECT_EQ(file.string(), "file:///tmp/Documents/a%20b%231%20%C3%A9.pdf");
  EXPECT_EQ(file.path(), "/tmp/Documents/a b#1 é.pdf");
  EXPECT_EQ(file.lastPathComponent(), "a b#1 é.pdf");
  // An empty path gets a single / before the component.
  EXPECT_EQ(parse("https://h").appendingPathComponent("x").string(), "https://h/x");
  // The component goes after the existing trailing slash without doubling it, and before the query
  // and fragment.
  EXPECT_EQ(parse("https://h/api/?q=1#f").appendingPathComponent("y").string(), "https://h/api/y?q=1#f");
  // A slash inside the component is kept as a separator, unlike the # above, which was escaped.
  EXPECT_EQ(parse("http://[::1]:9/a").appendingPathComponent("b/c").string(), "http://[::1]:9/a/b/c");
}

struct HostCase {
  const char* url;
  bool http;
  bool loopback;
};

TEST(URL, FetchableSchemesAndLoopbackHosts) {
  // Loopback means localhost in any case, any 127.x.y.z written in four parts, and ::1 in any IPv6
  // spelling, including the IPv4-mapped one. Short forms like 127.1, the all-zero address and
  // names that merely start with localhost do not count.
  const HostCase cases[] = {
      {"http://localhost:8080/api/tavu/", true, true},
      {"http://LOCALHOST/", true, true},
      {"http://127.0.0.1/", true, true},
      {"http://127.255.255.254/", true, true},
      {"http://[::1]/", true, true},
      {"http://[0:0:0:0:0:0:0:1]/", true, true},
      {"http://[::ffff:127.0.0.1]/", true, true},
      {"https://lab.example/", true, false},
      {"http://128.0.0.1/", true, false},
      {"http://10.0.0.1/", true, false},
      {"http://localhost.lab.example/", true, false},
      {"http://127.1/", true, false},
      {"http://0.0.0.0/", true, false},
      {"http://[::2]/", true, false},
      {"http:///no-host", false, false},
      {"ftp://lab.example/x", false, false},
      {"file:///etc/passwd", false, false},
      {"data:text/plain,hi", false, false},
  };
  for (const auto& c : cases) {
    const URL url = parse(c.url);
    EXPECT_EQ(url.isHttpOrHttps(), c.http) << c.url;
    EXPECT_EQ(url.isLoopbackHost(), c.loopback) << c.url;
  }
}

}  // namespace
