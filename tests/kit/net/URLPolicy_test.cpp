// Which URLs kit fetches at all.

#include "kit/net/URLPolicy.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct URLCase {
  const char* url;
  std::optional<kit::URLError::Kind> refusal;
};

TEST(URLPolicy, HttpsAnywherePlainHttpOnlyOnThisMachineNothingElse) {
  using Kind = kit::URLError::Kind;
  const URLCase cases[] = {
      {"https://lab.example.com/api/tavu/checklogin", std::nullopt},
      {"HTTPS://LAB.EXAMPLE.COM/x", std::nullopt},
      {"https://203.0.113.7:8443/x", std::nullopt},
      {"http://127.0.0.1:8080/api/tavu/", std::nullopt},
      {"http://127.200.3.4/", std::nullopt},
      {"http://localhost:9/", std::nullopt},
      {"http://LocalHost/", std::nullopt},
      {"http://[::1]:8080/", std::nullopt},
      {"http://lab.example.com/api/tavu/checklogin", Kind::secureConnectionFailed},
      {"http://128.0.0.1/", Kind::secureConnectionFailed},
      {"http://localhost.lab.example.com/", Kind::secureConnectionFailed},
      {"http://127.0.0.1.lab.example.com/", Kind::secureConnectionFailed},
      {"http://[::2]/", Kind::secureConnectionFailed},
      {"http://[::ffff:10.0.0.1]/", Kind::secureConnectionFailed},
      {"file:///etc/passwd", Kind::badURL},
      {"data:text/plain,hello", Kind::badURL},
      {"ftp://lab.example.com/x", Kind::badURL},
      {"javascript:alert(1)", Kind::badURL},
      {"lab.example.com/api", Kind::badURL},
      {"https://", Kind::badURL},
      {"", Kind::badURL},
  };
  for (const auto& c : cases) {
    auto refusal = kit::checkFetchable(c.url);
    EXPECT_EQ(refusal ? std::optional<Kind>(refusal->kind) : std::nullopt, c.refusal) << c.url;
  }
}

TEST(URLPolicy, LoopbackHosts) {
  for (const char* host : {"localhost", "127.0.0.1", "127.255.255.254", "::1", "[::1]"}) {
    EXPECT_TRUE(kit::isLoopbackHost(host)) << host;
  }
  for (const char* host : {"", "localhost.", "10.0.0.1", "0.0.0.0", "::", "lab.example.com", "127.1"}) {
    EXPECT_FALSE(kit::isLoopbackHost(host)) << host;
  }
}

// What the console shows of an address: never a user, a password, a query or a fragment (any of
// which may carry a secret), and only text.
TEST(URLPolicy, AnAddressForTheConsoleKeepsSchemeHostAndPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://lab.example.com/api/tavu/fetchmessages", "https://lab.example.com/api/tavu/fetchmessages"},
      {"https://maps.example/directions/json?origin=1,2&key=SECRET", "https://maps.example/directions/json"},
      {"https://dana:SECRET@files.example:8443/a.pdf#page=2", "https://files.example:8443/a.pdf"},
      {"https://user@host?q=SECRET", "https://host"},
      {"http://127.0.0.1:80/a\x1B[2J\xFF", "http://127.0.0.1:80/a\uFFFD[2J\uFFFD"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(kit::addressForConsole(url), shown) << url;
}

}  // namespace
