// What a hostile server cannot do to the libcurl session, end to end on loopback: make a data
// task hold more than its bound, or keep a download alive with bursts that average under the
// stall floor.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "NetTestSupport.h"
#include "kit/foundation/Console.h"
#include "kit/net/CurlSession.h"
#include "support/HostileReplies.h"
#include "support/ResidentMemory.h"
#include "support/StreamingServer.h"

namespace {

using kit::URLError;
using nettest::head;
using nettest::pause;
using testsupport::StreamingServer;

class CurlSessionBounds : public nettest::RealThreadsTest {};

TEST_F(CurlSessionBounds, ADataTaskPastItsBoundFailsAndHoldsNoMoreThanTheBound) {
  constexpr int64_t kBound = 1024 * 1024;
  for (const auto& body : testsupport::kHostileBodies) {
    SCOPED_TRACE(body.name);
    StreamingServer server([&](const std::string&, StreamingServer::Connection& c) {
      testsupport::writeHostileReply(c, body.kind, kBound);
    });
    kit::CurlSession session;
    kit::URLRequest request(server.url("/api/tavu/dashboardorders?key=SECRET"));
    request.maximumBodyLength = kBound;
    kit::ConsoleCapture console;
    testsupport::PeakResidentGrowth peak;

    auto result = nettest::runDataTask(session, request, 60);

    ASSERT_TRUE(result);
    ASSERT_TRUE(result->error) << "a body of " << result->data->size() << " bytes was taken";
    EXPECT_EQ(result->error->kind, URLError::Kind::dataLengthExceedsMaximum) << result->error->description;
    // Said once, naming the request without its query, which may hold a key.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines().front(), "Reply refused: " + result->error->description);
    EXPECT_TRUE(console.lines().front().starts_with("Reply refused: the reply of " +
                                                    server.url("/api/tavu/dashboardorders") + " "))
        << console.lines().front();
    EXPECT_FALSE(console.contains("SECRET"));
    EXPECT_LE(peak.bytes(), testsupport::residentAllowance(kBound));
    // The transfer let go of the connection: the server's writer ends long before its own limit.
    kit::MainQueue::main().runUntil([&] { return server.connectionsEnded() == 1; }, 30);
    EXPECT_EQ(server.connectionsEnded(), 1u);
    EXPECT_LT(server.bytesSent(), size_t(4 * kBound + 256 * 1024 * 1024));
  }
}

TEST_F(CurlSessionBounds, ABodyOfExactlyTheBoundIsTakenWholeAndARequestWithoutOneHasTheDefault) {
  struct Case {
    const char* name;
    int64_t requestBound;  // what the request sets
    int64_t bodyLength;
    bool announced;
    bool taken;
  };
  constexpr int64_t kDefault = kit::kDefaultMaximumBodyLength;
  const Case cases[] = {
      {"exactly the bound, announced", 300'000, 300'000, true, true},
      {"exactly the bound, not announced", 300'000, 300'000, false, true},
      {"no bound set: the default, whole", kit::URLRequest().maximumBodyLength, kDefault, false, true},
      {"no bound set: a byte past the default", kit::URLRequest().maximumBodyLength, kDefault + 1, false, false},
      {"a negative bound: the default", -1, kDefault + 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamingServer server([&](const std::string&, StreamingServer::Connection& connection) {
      if (!connection.send(head(c.announced ? std::optional(c.bodyLength) : std::nullopt))) return;
      connection.send(std::string(size_t(c.bodyLength), 'b'));
    });
    kit::CurlSession session;
    kit::URLRequest request(server.url("/reply"));
    request.maximumBodyLength = c.requestBound;

    auto result = nettest::runDataTask(session, request, 60);

    ASSERT_TRUE(result);
    if (c.taken) {
      ASSERT_FALSE(result->error) << result->error->description;
      EXPECT_EQ(int64_t(result->data->size()), c.bodyLength);
    } else {
      ASSERT_TRUE(result->error);
      EXPECT_EQ(result->error->kind, URLError::Kind::dataLengthExceedsMaximum);
    }
  }
}

// One download's end as its delegate heard it: the error (none on success) and when.
struct DownloadEnd {
  std::optional<URLError> error;
  double seconds = 0;
};

// Starts a download; `end` is set on the main queue when it is over.
std::shared_ptr<kit::URLSessionTask> startDownload(kit::URLSession& session, kit::URLRequest request,
                                                   std::shared_ptr<std::optional<DownloadEnd>> end) {
  const auto start = std::chrono::steady_clock::now();
  kit::DownloadDelegate delegate;
  delegate.didCompleteWithError = [end, start](std::optional<URLError> error) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kit::MainQueue::main().async([end, error, seconds] { *end = DownloadEnd{error, seconds}; });
  };
  return session.downloadTask(std::move(request), std::move(delegate));
}

// The stall floor is 1 KB a second on average over the request's time-out, here 8 s, and the
// window slides: bursts of 6 KB every 7 s (860 bytes a second) fail once a window holds only
// one of them, although each burst lifts libcurl's recent rate (its last five seconds) over the
// floor and so reset its own low-speed check for as long as they come. A steady link above the
// floor goes on. Both run side by side.
TEST_F(CurlSessionBounds, ADownloadAveragingUnderTheFloorOverAnyWindowFailsWhateverItsBursts) {
  StreamingServer server([](const std::string& target, StreamingServer::Connection& c) {
    if (target == "/bursts") {
      if (!c.send(head(6 * 6 * 1024))) return;
      for (int i = 0; i < 6 && c.send(std::string(6 * 1024, 'b')); ++i) {
        for (int tenth = 0; tenth < 70 && !c.stopping(); ++tenth) pause(0.1);
      }
    } else {
      if (!c.send(head(100 * 400))) return;
      for (int i = 0; i < 100 && c.send(std::string(400, 's')); ++i) pause(0.1);
    }
  });
  kit::CurlSession session;
  auto bursts = std::make_shared<std::optional<DownloadEnd>>();
  auto steady = std::make_shared<std::optional<DownloadEnd>>();
  kit::URLRequest request(server.url("/bursts"));
  request.timeoutInterval = 8;
  auto burstsTask = startDownload(session, request, bursts);
  request.url = server.url("/steady");
  auto steadyTask = startDownload(session, request, steady);

  kit::MainQueue::main().runUntil([&] { return bursts->has_value() && steady->has_value(); }, 60);

  ASSERT_TRUE(bursts->has_value() && steady->has_value());
  ASSERT_TRUE((*bursts)->error) << "the bursts were taken whole after " << (*bursts)->seconds << " s";
  EXPECT_EQ((*bursts)->error->kind, URLError::Kind::timedOut) << (*bursts)->error->description;
  EXPECT_GE((*bursts)->seconds, 7.9) << "not before a whole window";
  EXPECT_LT((*bursts)->seconds, 30) << "the bursts go on for 35 s";
  EXPECT_FALSE((*steady)->error) << "4 KB a second for 10 s: " << (*steady)->error->description;
}

}  // namespace
