// The libcurl session's TLS checks, redirects and download tasks, end to end on loopback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "kit/net/CurlSession.h"
#include "support/LoopbackServer.h"
#include "support/StreamingServer.h"
#include "support/TempFolder.h"

namespace {

using kit::URLError;
using nettest::head;
using nettest::pause;
using ::testing::ElementsAre;
using testsupport::CannedResponse;
using testsupport::CapturedRequest;
using testsupport::LoopbackServer;
using testsupport::StreamingServer;
using testsupport::TestCertificate;
using testsupport::TlsLoopbackServer;

// Shares the real-threads fixture. Each TLS test builds its own certificate and TLS loopback
// server, so no trust carries from one test to the next.
class CurlSessionTls : public nettest::RealThreadsTest {};

// With no CA file in the options, the session checks the certificate against the system trust
// store only, which does not hold this freshly made certificate. The handshake must therefore fail
// before any request is read, and a request count of zero shows the server never saw one.
TEST_F(CurlSessionTls, SelfSignedCertificateIsRefused) {
  TestCertificate certificate("localhost");
  // Stops here if the certificate could not be made, so a failed setup is not mistaken for a
  // refused handshake.
  ASSERT_TRUE(certificate.valid());
  TlsLoopbackServer server(certificate);
  kit::CurlSession session;  // the system's trust store only

  // The server is reached by the name localhost, which matches the certificate, so the name check
  // alone would pass and only the trust check can refuse.
  auto result = nettest::runDataTask(session, kit::URLRequest(server.url("localhost", "/api/tavu/checklogin")));

  ASSERT_TRUE(result && result->error);
  EXPECT_EQ(result->error->kind, URLError::Kind::secureConnectionFailed) << result->error->description;
  EXPECT_FALSE(result->data);
  EXPECT_EQ(server.requestCount(), 0u);
}

// Trusting exactly this certificate through caFile, and reaching the server by the name it was
// made for, lets the request through: one request arrives and the server's body "over tls" comes
// back.
TEST_F(CurlSessionTls, TrustedCertificateForTheRightNameIsAccepted) {
  TestCertificate certificate("localhost");
  TlsLoopbackServer server(certificate, "over tls");
  kit::CurlOptions options;
  options.caFile = certificate.certificatePath();
  kit::CurlSession session(options);

  auto result = nettest::runDataTask(session, kit::URLRequest(server.url("localhost")));

  ASSERT_TRUE(result);
  ASSERT_FALSE(result->error) << result->error->description;
  EXPECT_EQ(result->data, "over tls");
  EXPECT_EQ(server.requestCount(), 1u);
}

// The certificate is trusted as in the previous test, but it names lab.example.com while the URL
// names localhost. The hostname check must refuse even though the chain itself is trusted.
TEST_F(CurlSessionTls, TrustedCertificateForAnotherNameIsRefused) {
  TestCertificate certificate("lab.example.com");
  TlsLoopbackServer server(certificate);
  kit::CurlOptions options;
  options.caFile = certificate.certificatePath();
  kit::CurlSession session(options);

  // Reached as localhost, but the certificate speaks for lab.example.com.
  auto result = nettest::runDataTask(session, kit::URLRequest(server.url("localhost")));

  ASSERT_TRUE(result && result->error);
  EXPECT_EQ(result->error->kind, URLError::Kind::secureConnectionFailed) << result->error->description;
  EXPECT_EQ(server.requestCount(), 0u);
}

// A server whose /old redirects to wherever the test says.
class CurlSessionRedirects : public nettest::RealThreadsTest {
 protected:
  // Only /old is redirected, using the fixture's current status and location, so a test can change
  // them before sending its request. Every other target, /new included, gets 200 with the body
  // "new place".
  CannedResponse answer(const CapturedRequest& r) {
    if (r.target == "/old") return CannedResponse{status, {{"Location", location}}, "moved"};
    return CannedResponse{200, {}, "new place"};
  }
  // Read on each request, so a test sets it before starting its task; the 303 test changes it from
  // this 302.
  int status = 302;
  std::string location = "/new";
  // Declared after status and location because members initialise in declaration order, so both
  // hold their values before the server is built and can call answer.
  LoopbackServer server{[this](const CapturedRequest& r) { return answer(r); }};
};

// Without followsRedirects the 302 itself is the result: its status, Location and body come back,
// /new is never asked for, and the server sees a single request.
TEST_F(CurlSessionRedirects, AreTheAnswerUnlessTheRequestAsksToFollow) {
  kit::CurlSession session;
  auto result = nettest::runDataTask(session, kit::URLRequest(server.url("/old")));
  ASSERT_TRUE(result && result->response);
  EXPECT_EQ(result->response->statusCode, 302);
  EXPECT_EQ(result->response->value("Location"), "/new");
  EXPECT_EQ(result->data, "moved");
  EXPECT_EQ(server.requests().size(), 1u);
}

// With followsRedirects set, a POST answered with 303 is sent again as a GET to the Location. The
// first request keeps its form body, the second carries no body and no Content-Type, and the
// response URL is that of the final hop.
TEST_F(CurlSessionRedirects, FollowedWhenAskedAPostAnsweredWith303BecomesAGet) {
  status = 303;
  kit::CurlSession session;
  kit::URLRequest request(server.url("/old"));
  request.method = "POST";
  // setValue takes the value first and the header name second.
  request.setValue("application/x-www-form-urlencoded", "Content-Type");
  request.body = "a=1";
  request.followsRedirects = true;

  auto result = nettest::runDataTask(session, request);

  ASSERT_TRUE(result && result->response);
  EXPECT_EQ(result->response->statusCode, 200);
  EXPECT_EQ(result->response->url, server.url("/new"));
  EXPECT_EQ(result->data, "new place");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, "a=1");
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_EQ(seen[1].target, "/new");
  EXPECT_EQ(seen[1].body, "");
  EXPECT_FALSE(seen[1].header("Content-Type"));
}

// A hop reached by following a redirect gets the same checks as a first request. Plain HTTP to a
// name other than the loopback is refused as secureConnectionFailed, a file URL is refused as
// badURL, and in both cases only the /old request reached the server.
TEST_F(CurlSessionRedirects, AFollowedHopIsCheckedLikeTheFirstRequest) {
  struct Case {
    std::string location;
    URLError::Kind kind;
  };
  const Case cases[] = {
      {"http://lab.example.com:" + std::to_string(server.port()) + "/new", URLError::Kind::secureConnectionFailed},
      {"file:///etc/passwd", URLError::Kind::badURL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    // The server is shared by all cases, so this changes what /old answers for this case only, and
    // the request count is taken relative to before.
    location = c.location;
    kit::CurlOptions options;
    // Maps lab.example.com at the server's port to 127.0.0.1. If the session followed the first
    // case's hop it would reach this same server and be counted, so the count staying at before +
    // 1 shows it did not.
    options.resolve = {"lab.example.com:" + std::to_string(server.port()) + ":127.0.0.1"};
    kit::CurlSession session(options);
    const size_t before = server.requests().size();
    kit::URLRequest request(server.url("/old"));
    request.followsRedirects = true;

    auto result = nettest::runDataTask(session, request);

    ASSERT_TRUE(result && result->error);
    EXPECT_EQ(result->error->kind, c.kind) << result->error->description;
    EXPECT_EQ(server.requests().size(), before + 1) << "only the first hop reached a server";
  }
}

// Everything a download delegate saw, in order.
struct DownloadLog {
  // Callback names in the order they were heard: "write" for each progress report, "finish" for
  // the handed-over file and "complete" at the end.
  std::vector<std::string> events;
  std::vector<int64_t> pieces;
  // The third progress argument of each report. The download test expects the announced length
  // here, or -1 when the body is chunked.
  std::vector<int64_t> expected;
  int64_t lastTotal = 0;
  // Read inside the finish callback, because the file is expected to be gone once that callback
  // returns.
  std::string fileContents;
  std::string filePath;
  bool fileExistedDuringCallback = false;
  std::optional<URLError> error;
  bool completed = false;
  // Becomes true if any callback ran on the main thread, which the tests expect never to happen.
  bool anyOnMainThread = false;
  double seconds = 0;  // from the start to the end the delegate heard
};

// Runs one download to its end; with `cancelAfter` (seconds), cancels it that long after its start.
std::shared_ptr<DownloadLog> runDownload(kit::URLSession& session, kit::URLRequest request, double cancelAfter = -1) {
  // Touched only on the main thread: the completion copies state into it through
  // MainQueue::main().async, and runUntil polls its completed flag.
  auto log = std::make_shared<DownloadLog>();
  auto state = std::make_shared<DownloadLog>();  // filled on the session's queue, handed over at the end
  kit::DownloadDelegate delegate;
  delegate.didWriteData = [state](int64_t piece, int64_t total, int64_t expected) {
    // Accumulated with or, so a single report on the main thread is enough to fail the check,
    // whichever report it was.
    state->anyOnMainThread = state->anyOnMainThread || kit::MainQueue::isMainThread();
    state->events.push_back("write");
    state->pieces.push_back(piece);
    state->expected.push_back(expected);
    state->lastTotal = total;
  };
  delegate.didFinishDownloadingTo = [state](const std::string& path, const kit::HTTPURLResponse&) {
    state->events.push_back("finish");
    state->filePath = path;
    state->fileExistedDuringCallback = std::filesystem::exists(path);
    // Opened in binary mode so no byte of the body is altered on the way into the string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    state->fileContents = bytes.str();
  };
  delegate.didCompleteWithError = [state, log](std::optional<URLError> error) {
    state->events.push_back("complete");
    state->error = std::move(error);
    state->completed = true;
    // Copies the whole state on the main queue only after "complete" is recorded, so completed
    // turns true in log together with everything heard before it.
    kit::MainQueue::main().async([state, log] { *log = *state; });
  };
  const auto start = std::chrono::steady_clock::now();
  auto task = session.downloadTask(std::move(request), std::move(delegate));
  // runUntil with a predicate that is never true simply runs the main queue for cancelAfter
  // seconds, then the task is cancelled from the main thread. The default of -1 skips this.
  if (cancelAfter >= 0) {
    kit::MainQueue::main().runUntil([] { return false; }, cancelAfter);
    task->cancel();
  }
  // Waits up to 20 seconds. If the delegate never completes, log keeps its defaults with completed
  // false, which each test asserts first.
  kit::MainQueue::main().runUntil([&] { return log->completed; }, 20);
  // Taken after runUntil returns, so it includes the hop through the main queue that follows the
  // delegate's completion.
  log->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return log;
}

// Gives each position a byte that depends on the index, so a dropped or repeated piece changes the
// file's contents. For example, i = 300 gives (2100 + 1) & 0xff = 53.
std::string patternedBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xff);
  return bytes;
}

class CurlSessionDownloads : public nettest::RealThreadsTest {};

// Both with Content-Length and chunked, the delegate hears only progress reports, then one finish,
// then complete. The pieces add up to the body, and the file holds the exact body during finish
// and is gone after it.
TEST_F(CurlSessionDownloads, ReportProgressThenHandOverTheFileThenDeleteIt) {
  const std::string body = patternedBytes(300'000);
  for (bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked, no length announced" : "with Content-Length");
    LoopbackServer server([&](const CapturedRequest&) {
      CannedResponse r{200, {}, body};
      r.chunked = chunked;
      return r;
    });
    kit::CurlSession session;

    auto log = runDownload(session, kit::URLRequest(server.url("/files/report.pdf")));

    ASSERT_TRUE(log->completed);
    EXPECT_FALSE(log->error);
    ASSERT_GE(log->events.size(), 3u);
    EXPECT_EQ(log->events.back(), "complete");
    EXPECT_EQ(log->events[log->events.size() - 2], "finish");
    // Every event except the last two is a write, so no write comes after finish.
    EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "write"), int64_t(log->events.size() - 2));
    int64_t sum = 0;
    for (auto piece : log->pieces) sum += piece;
    EXPECT_EQ(sum, int64_t(body.size()));
    EXPECT_EQ(log->lastTotal, int64_t(body.size()));
    // Chunked replies announce no length, which every progress report gives as -1.
    for (auto expected : log->expected) EXPECT_EQ(expected, chunked ? -1 : int64_t(body.size()));
    EXPECT_TRUE(log->fileExistedDuringCallback);
    // EXPECT_TRUE reports a mismatch without printing the two 300,000-byte bodies.
    EXPECT_TRUE(log->fileContents == body);
    EXPECT_FALSE(std::filesystem::exists(log->filePath)) << "the temporary file is gone after the callback";
    EXPECT_FALSE(log->anyOnMainThread);
  }
}

// A file URL is refused before any transfer: the delegate hears complete alone, with badURL, and
// no progress or finish.
TEST_F(CurlSessionDownloads, RefusedUrlOnlyCompletesWithTheError) {
  kit::CurlSession session;
  auto log = runDownload(session, kit::URLRequest("file:///etc/hostname"));
  ASSERT_TRUE(log->completed);
  EXPECT_THAT(log->events, ElementsAre("complete"));
  ASSERT_TRUE(log->error);
  EXPECT_EQ(log->error->kind, URLError::Kind::badURL);
}

// When a redirect is followed, neither the redirect's body nor its length reaches the delegate.
// The file holds only the final body, and the last total is its 8 bytes.
TEST_F(CurlSessionDownloads, FollowedRedirectReportsOnlyTheFinalBody) {
  LoopbackServer server([](const CapturedRequest& r) {
    if (r.target == "/old") return CannedResponse{302, {{"Location", "/new"}}, "a redirect body"};
    return CannedResponse{200, {}, "the file"};
  });
  kit::CurlSession session;
  kit::URLRequest request(server.url("/old"));
  request.followsRedirects = true;

  auto log = runDownload(session, request);

  ASSERT_TRUE(log->completed);
  EXPECT_FALSE(log->error);
  EXPECT_EQ(log->fileContents, "the file");
  EXPECT_EQ(log->lastTotal, 8);
}

// Lists the names of the entries directly inside folder, without recursing. It is used to check
// that a download left no temporary file behind.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Each case gets its own folder as the session's temporaryDirectory, so any file a transfer leaves
// behind is seen. With a 1-second time-out and a 1 MB bound, every case must end in its error,
// hand nothing over, report at most 1 MB and finish within its time limit.
TEST_F(CurlSessionDownloads, AHostileServerCannotHoldTheDownloadFillTheDiskOrPassOffAPart) {
  struct Case {
    const char* name;
    StreamingServer::Writer writer;
    URLError::Kind kind;
    double atMostSeconds;
  };
  const Case cases[] = {
      // A byte every 0.1 s for ten seconds: under the stall floor, so it fails after its 1-second
      // time-out rather than being waited for.
      {"a byte at a time",
       [](const std::string&, StreamingServer::Connection& c) {
         // Announces 100 bytes and sends them one per 0.1 s, about 10 bytes a second.
         if (!c.send(head(100))) return;
         for (int i = 0; i < 100 && c.send("x"); ++i) pause(0.1);
       },
       URLError::Kind::timedOut, 5},
      // No length and no end: refused once a megabyte has arrived.
      {"an endless body",
       [](const std::string&, StreamingServer::Connection& c) {
         // Sends 64 KB pieces with no length and no end until a send fails. Sixteen pieces fill
         // the 1 MB bound exactly, so the refusal comes with the seventeenth.
         const std::string piece(64 * 1024, 'e');
         if (!c.send(head(std::nullopt))) return;
         while (c.send(piece)) {
         }
       },
       URLError::Kind::dataLengthExceedsMaximum, 5},
      // A length beyond the limit is refused from the head, before the body.
      {"a declared 10 GB",
       [](const std::string&, StreamingServer::Connection& c) {
         // The LL suffix keeps 10'000'000'000, which needs more than 32 bits, a 64-bit value.
         if (c.send(head(10'000'000'000LL))) c.send(std::string(4096, 'd'));
       },
       URLError::Kind::dataLengthExceedsMaximum, 5},
      // Half the declared body, then the connection closes.
      {"a body cut off",
       [](const std::string&, StreamingServer::Connection& c) {
         // Stops after 500 of the 1000 announced bytes. The short body must end in other, with no
         // finish and no partial file handed over.
         if (c.send(head(1000))) c.send(std::string(500, 'c'));
       },
       URLError::Kind::other, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so the emptiness check sees only this case's files.
    TempFolder folder("corvane-download");
    kit::CurlOptions options;
    options.temporaryDirectory = folder.path();
    kit::CurlSession session(options);
    StreamingServer server(c.writer);
    kit::URLRequest request(server.url("/files/a.pdf"));
    request.timeoutInterval = 1;
    request.maximumBodyLength = 1024 * 1024;

    auto log = runDownload(session, request);

    ASSERT_TRUE(log->completed);
    ASSERT_TRUE(log->error);
    EXPECT_EQ(log->error->kind, c.kind) << log->error->description;
    EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "finish"), 0) << "nothing is handed over";
    EXPECT_LE(log->lastTotal, 1024 * 1024);
    EXPECT_LT(log->seconds, c.atMostSeconds);
    // Runs the main queue for 0.2 s with no stop condition, giving the transfer time to delete its
    // partial file after the delegate has heard the end.
    kit::MainQueue::main().runUntil([] { return false; }, 0.2);  // the transfer lets its file go
    EXPECT_TRUE(filesIn(folder.path()).empty());
  }
}

// The main thread cancels 0.5 s into a download of 200 pieces of 2000 bytes, one every 0.05 s. The
// delegate hears cancelled, with no finish, within 1.5 s, and the connection and the temporary
// file are gone shortly after.
TEST_F(CurlSessionDownloads, ACancelEndsTheDownloadAtOnceAndTheTransferSoonAfter) {
  TempFolder folder("corvane-download");
  kit::CurlOptions options;
  options.temporaryDirectory = folder.path();
  kit::CurlSession session(options);
  StreamingServer server([](const std::string&, StreamingServer::Connection& c) {
    if (!c.send(head(1'000'000))) return;
    for (int i = 0; i < 200 && c.send(std::string(2000, 's')); ++i) pause(0.05);
  });

  auto log = runDownload(session, kit::URLRequest(server.url("/files/slow.pdf")), 0.5);

  ASSERT_TRUE(log->completed);
  ASSERT_TRUE(log->error);
  EXPECT_EQ(log->error->kind, URLError::Kind::cancelled);
  EXPECT_EQ(log->events.back(), "complete");
  EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "finish"), 0);
  EXPECT_LT(log->seconds, 1.5);
  // The transfer notices within about a second, closes the connection and deletes its file.
  kit::MainQueue::main().runUntil([&] { return server.connectionsEnded() == 1 && filesIn(folder.path()).empty(); }, 5);
  EXPECT_EQ(server.connectionsEnded(), 1u);
  EXPECT_TRUE(filesIn(folder.path()).empty());
  EXPECT_LT(server.bytesSent(), 1'000'000u);
}

// A thousand small pieces must not become a thousand reports. The check allows at most four
// reports a second plus two, for example 8 reports in 1.5 s.
TEST_F(CurlSessionDownloads, ProgressComesAFewTimesASecondHoweverSmallThePieces) {
  // 2 MB in 1,000 pieces of 2 KB over about a second and a half.
  const int pieces = 1000;
  StreamingServer server([&](const std::string&, StreamingServer::Connection& c) {
    if (!c.send(head(int64_t(pieces) * 2048))) return;
    // A 0.0015 s pause between 2 KB pieces spreads the 2,048,000 bytes over about 1.5 s.
    for (int i = 0; i < pieces && c.send(std::string(2048, 'p')); ++i) pause(0.0015);
  });
  kit::CurlSession session;

  auto log = runDownload(session, kit::URLRequest(server.url("/files/big.bin")));

  ASSERT_TRUE(log->completed);
  ASSERT_FALSE(log->error) << log->error->description;
  EXPECT_EQ(log->lastTotal, int64_t(pieces) * 2048);
  const auto writes = std::count(log->events.begin(), log->events.end(), "write");
  EXPECT_GE(writes, 2);
  EXPECT_LE(double(writes), log->seconds * 4 + 2) << writes << " reports in " << log->seconds << " s";
  // Third from the end is a write, then finish, then complete: the final bytes are reported before
  // the file is handed over.
  EXPECT_EQ(log->events[log->events.size() - 3], "write") << "the last bytes are reported before the file";
}

}  // namespace
