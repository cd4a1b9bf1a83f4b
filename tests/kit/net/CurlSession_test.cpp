// The libcurl session against a loopback server: what goes on the wire, what comes back, and
// which requests are refused before any connection.

#include "kit/net/CurlSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "NetTestSupport.h"
#include "support/LoopbackServer.h"

namespace {

using namespace std::string_literals;
using kit::URLError;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;
using testsupport::CannedResponse;
using testsupport::CapturedRequest;
using testsupport::LoopbackServer;

// Fixture for the data-task tests; the parameterised suites below derive from it too.
class CurlSessionTest : public nettest::RealThreadsTest {};

// A form body with percent escapes, a NUL, CR LF and a high byte must reach the server byte for
// byte, and a reply holding a NUL and 0xff must come back whole. The s suffix keeps each embedded
// NUL, which a plain C string would cut off.
TEST_F(CurlSessionTest, SendsExactlyTheFormPostItWasGivenAndHandsBackTheReply) {
  LoopbackServer server([](const CapturedRequest&) {
    return CannedResponse{201, {{"X-Reply", "yes"}}, "{\"status\":\"OK\"}\0\xff"s};
  });
  kit::CurlSession session;
  kit::URLRequest request(server.url("/api/tavu/checklogin"));
  request.method = "POST";
  request.setValue("application/x-www-form-urlencoded", "Content-Type");
  request.body = "email=a+b%26c%40lab.example&password=p%3Dw&raw=\0\r\n\xfe"s;

  auto result = nettest::runDataTask(session, request);

  ASSERT_TRUE(result);
  EXPECT_FALSE(result->error);
  EXPECT_FALSE(result->ranOnMainThread) << "completions run on the session's queue";
  ASSERT_TRUE(result->data);
  EXPECT_EQ(*result->data, "{\"status\":\"OK\"}\0\xff"s);
  ASSERT_TRUE(result->response);
  EXPECT_EQ(result->response->statusCode, 201);
  // Looked up as x-reply although the server sent X-Reply, so header lookup ignores case.
  EXPECT_EQ(result->response->value("x-reply"), "yes");
  EXPECT_EQ(result->response->url, server.url("/api/tavu/checklogin"));

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/api/tavu/checklogin");
  // The header names are matched exactly, so the session adds no header of its own beyond Host,
  // Content-Type and Content-Length.
  EXPECT_THAT(seen[0].headerNames(), UnorderedElementsAre("Host", "Content-Type", "Content-Length"));
  EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].body, request.body);
}

// One request's method, headers and body, with the complete set of header names the server must
// see, in any order, and the values to check among them.
struct HeaderCase {
  const char* name;
  const char* method;
  kit::HTTPHeaders headers;
  std::string body;
  std::vector<std::string> expectedNames;
  std::vector<std::pair<std::string, std::string>> expectedValues;
};

// Lets gtest print a case by its name instead of dumping its fields, such as the 2.5 MB body.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class CurlSessionHeaders : public CurlSessionTest, public ::testing::WithParamInterface<HeaderCase> {};

// Each case goes to a default LoopbackServer; beyond the lack of an error, only what the server
// captured is checked.
TEST_P(CurlSessionHeaders, CarryOnlyWhatTheCallerSet) {
  const HeaderCase& c = GetParam();
  LoopbackServer server;
  kit::CurlSession session;
  kit::URLRequest request(server.url("/maproute?tech_id=7"));
  request.method = c.method;
  request.headers = c.headers;
  request.body = c.body;

  auto result = nettest::runDataTask(session, request);

  ASSERT_TRUE(result);
  ASSERT_FALSE(result->error) << result->error->description;
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, c.method);
  EXPECT_EQ(seen[0].target, "/maproute?tech_id=7");
  EXPECT_THAT(seen[0].headerNames(), UnorderedElementsAreArray(c.expectedNames));
  for (const auto& [name, value] : c.expectedValues) EXPECT_EQ(seen[0].header(name), value) << name;
  EXPECT_EQ(seen[0].body, c.body);
}

// The last argument names each instance after its case, so those names must be valid gtest
// identifiers, which is why they use underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, CurlSessionHeaders,
    ::testing::Values(
        HeaderCase{"get_without_headers", "GET", {}, "", {"Host"}, {}},
        HeaderCase{"post_without_body_or_type", "POST", {}, "", {"Host", "Content-Length"}, {{"Content-Length", "0"}}},
        HeaderCase{"post_with_accept",
                   "POST",
                   {{"Accept", "application/json"}, {"Content-Type", "application/x-www-form-urlencoded"}},
                   "tech_id=7",
                   {"Host", "Accept", "Content-Type", "Content-Length"},
                   {{"Accept", "application/json"}}},
        HeaderCase{"empty_value_is_sent_empty", "GET", {{"X-Empty", ""}}, "", {"Host", "X-Empty"}, {{"X-Empty", ""}}},
        // Over a megabyte curl would normally announce "Expect: 100-continue" and wait.
        HeaderCase{"large_post_has_no_expect",
                   "POST",
                   {{"Content-Type", "application/octet-stream"}},
                   std::string(2'500'000, 'x'),
                   {"Host", "Content-Type", "Content-Length"},
                   {{"Content-Length", "2500000"}}}),
    [](const auto& test) { return std::string(test.param.name); });

// A 502 is a reply like any other: no error, and the body and status are handed back for the
// caller to judge.
TEST_F(CurlSessionTest, HttpStatusIsNotJudgedTheBodyComesBack) {
  LoopbackServer server([](const CapturedRequest&) { return CannedResponse{502, {}, "<html>502</html>"}; });
  kit::CurlSession session;
  auto result = nettest::runDataTask(session, kit::URLRequest(server.url("/x")));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->error);
  EXPECT_EQ(result->data, "<html>502</html>");
  EXPECT_EQ(result->response->statusCode, 502);
}

// A server that takes the request and never answers must end in timedOut near the 0.4 s time-out,
// no sooner than 0.35 s and well before 5 s.
TEST_F(CurlSessionTest, ServerThatNeverAnswersEndsInTimedOutAtTheRequestsTimeout) {
  LoopbackServer server([](const CapturedRequest&) {
    CannedResponse silent;
    silent.neverAnswer = true;
    return silent;
  });
  kit::CurlSession session;
  kit::URLRequest request(server.url("/slow"));
  request.timeoutInterval = 0.4;

  const auto start = std::chrono::steady_clock::now();
  auto result = nettest::runDataTask(session, request);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  ASSERT_TRUE(result);
  ASSERT_TRUE(result->error);
  EXPECT_EQ(result->error->kind, URLError::Kind::timedOut) << result->error->description;
  EXPECT_FALSE(result->data);
  EXPECT_GE(took, 0.35);
  EXPECT_LT(took, 5.0);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CurlSessionTest, ClosedPortIsCannotConnect) {
  // A port that was free a moment ago and has nobody listening.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 on the loopback lets the system pick a free port, getsockname reads which
  // one it chose, and closing the socket leaves nobody listening there.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);

  kit::CurlSession session;
  auto result = nettest::runDataTask(
      session, kit::URLRequest("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"));
  ASSERT_TRUE(result && result->error);
  EXPECT_EQ(result->error->kind, URLError::Kind::cannotConnect) << result->error->description;
}

// Eight tasks are in flight at once on one session. The replies may arrive in any order, but each
// must match its own target.
TEST_F(CurlSessionTest, SeveralRequestsInFlightEachGetTheirOwnReply) {
  LoopbackServer server([](const CapturedRequest& r) { return CannedResponse{200, {}, "reply to " + r.target}; });
  kit::CurlSession session;
  std::vector<std::string> replies;
  for (int i = 0; i < 8; ++i) {
    session.dataTask(kit::URLRequest(server.url("/r" + std::to_string(i))), [&replies](auto result) {
      // A failed task still adds "none", so it shows up as a mismatch rather than keeping the wait
      // from reaching eight.
      std::string body = result.ok() ? result->data : "none";
      // Appended on the main queue, where replies is read, rather than on the thread the
      // completion runs on.
      kit::MainQueue::main().async([&replies, body] { replies.push_back(body); });
    });
  }
  kit::MainQueue::main().runUntil([&] { return replies.size() == 8; }, 20);
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) expected.push_back("reply to /r" + std::to_string(i));
  EXPECT_THAT(replies, UnorderedElementsAreArray(expected));
}

struct RefusedCase {
  const char* name;
  std::string url;  // "{port}" is the loopback server's port
  URLError::Kind kind;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name << " " << c.url; }

class CurlSessionRefuses : public CurlSessionTest, public ::testing::WithParamInterface<RefusedCase> {};

// Every case must fail with no data, no response and not a single connection to the server, even
// though its port is live.
TEST_P(CurlSessionRefuses, BeforeAnyConnection) {
  LoopbackServer server;
  // The name resolves to the loopback server, so a connection would succeed if one were made.
  kit::CurlOptions options;
  options.resolve = {"lab.example.com:" + std::to_string(server.port()) + ":127.0.0.1"};
  kit::CurlSession session(options);
  std::string url = GetParam().url;
  // Replaces the first "{port}" with the server's port; 6 is the length of "{port}".
  if (auto at = url.find("{port}"); at != std::string::npos) url.replace(at, 6, std::to_string(server.port()));

  auto result = nettest::runDataTask(session, kit::URLRequest(url));

  ASSERT_TRUE(result && result->error);
  EXPECT_EQ(result->error->kind, GetParam().kind) << result->error->description;
  EXPECT_FALSE(result->data);
  EXPECT_FALSE(result->response);
  EXPECT_EQ(server.connectionCount(), 0u);
}

// Plain HTTP to lab.example.com is refused as insecure even though that name resolves to
// 127.0.0.1. Other schemes, a missing scheme, a space in the host and an empty string are all
// refused as badURL.
INSTANTIATE_TEST_SUITE_P(
    Urls, CurlSessionRefuses,
    ::testing::Values(RefusedCase{"plain_http_off_this_machine", "http://lab.example.com:{port}/api/tavu/checklogin",
                                  URLError::Kind::secureConnectionFailed},
                      RefusedCase{"file_url", "file:///etc/passwd", URLError::Kind::badURL},
                      RefusedCase{"data_url", "data:text/plain;base64,aGVsbG8=", URLError::Kind::badURL},
                      RefusedCase{"ftp_url", "ftp://127.0.0.1:{port}/", URLError::Kind::badURL},
                      RefusedCase{"no_scheme", "127.0.0.1:{port}/x", URLError::Kind::badURL},
                      RefusedCase{"not_a_url", "http://exa mple.com/", URLError::Kind::badURL},
                      RefusedCase{"empty", "", URLError::Kind::badURL}),
    [](const auto& test) { return std::string(test.param.name); });

// Plain HTTP is let through to localhost reached by that name, unlike lab.example.com in the
// refused cases. The default loopback server answers "ok".
TEST_F(CurlSessionTest, PlainHttpToLocalhostByNameIsFetched) {
  LoopbackServer server;
  kit::CurlSession session;
  auto result =
      nettest::runDataTask(session, kit::URLRequest("http://localhost:" + std::to_string(server.port()) + "/x"));
  ASSERT_TRUE(result);
  ASSERT_FALSE(result->error) << result->error->description;
  EXPECT_EQ(result->data, "ok");
}

}  // namespace
