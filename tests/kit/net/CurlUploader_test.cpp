// The libcurl uploader against a loopback server: the body on the wire is read back by an
// independent multipart reader and compared part by part.

#include "kit/net/CurlUploader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "support/HostileReplies.h"
#include "support/LoopbackServer.h"
#include "support/MultipartParser.h"
#include "support/StreamingServer.h"

namespace {

using namespace std::string_literals;
using kit::URLError;
using ::testing::Each;
using ::testing::Le;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
using testsupport::CannedResponse;
using testsupport::CapturedRequest;
using testsupport::LoopbackServer;
using testsupport::StreamingServer;

// Each byte is the low 8 bits of one mt19937 output, so a given seed always yields the same bytes
// and a test can compare what the server received against the string it sent.
std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = char(generator() & 0xff);
  return bytes;
}

// Bytes that look like the framing around them: CRLFs, dashes and a fake delimiter line.
const std::string kTrickyBytes = "\xff\xd8\xff\xe0\0\0\r\n--\r\n--boundary\r\n\r\nContent-Type: x\r\n\x01"s;

// Five parts in a fixed order: two file parts sharing the name "attachment[]", then three plain
// fields, the last one empty. Duplicate names and an empty value must therefore still arrive as
// separate parts in this order.
kit::MultipartFormData collectionForm(const std::string& photo) {
  kit::MultipartFormData form;
  form.append(photo, "attachment[]", "7_img0.jpg", "image/jpg");
  form.append(kTrickyBytes, "attachment[]", "9_img1.jpg", "image/jpg");
  form.append("55", "client_id");
  form.append("a&b=c \xc3\xbc", "notes");  // UTF-8 text, unchanged
  form.append("", "patient_ids");
  return form;
}

// One part as it should arrive; fileName and contentType are nullopt for a plain field, matching
// the parser's optional fields.
struct Expected {
  std::string name;
  std::optional<std::string> fileName;
  std::optional<std::string> contentType;
  std::string body;
};

// Takes the boundary from the captured Content-Type header, reads the body with the independent
// multipart parser, then checks the part count and compares each part in order by name, file name,
// type and bytes.
void expectParts(const CapturedRequest& seen, const std::vector<Expected>& expected) {
  const auto contentType = seen.header("Content-Type").value_or("");
  EXPECT_THAT(contentType, StartsWith("multipart/form-data; boundary="));
  auto parsed = testsupport::parseMultipartWithContentType(contentType, seen.body);
  // Stopping here on a parse error keeps the loop below from indexing parts that were never read.
  ASSERT_FALSE(parsed.error) << *parsed.error;
  ASSERT_EQ(parsed.parts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i) + " " + expected[i].name);
    const auto& part = parsed.parts[i];
    EXPECT_TRUE(part.hasDisposition);
    EXPECT_EQ(part.name, expected[i].name);
    EXPECT_EQ(part.fileName, expected[i].fileName);
    EXPECT_EQ(part.contentType, expected[i].contentType);
    // Compared with == instead of EXPECT_EQ, so a failure prints only the two lengths and not
    // megabytes of binary data.
    EXPECT_TRUE(part.body == expected[i].body)
        << "bytes differ (" << part.body.size() << " vs " << expected[i].body.size() << ")";
  }
}

// Every request gets the same 200 JSON reply, and the tests compare the upload's result against
// that exact body.
class CurlUploaderTest : public nettest::RealThreadsTest {
 protected:
  LoopbackServer server{[](const CapturedRequest&) {
    return CannedResponse{200, {{"Content-Type", "application/json"}}, R"({"status":"OK","message":"Saved"})"};
  }};
};

TEST_F(CurlUploaderTest, SendsThePartsInOrderWithTheirNamesFileNamesTypesAndBytes) {
  kit::CurlUploader uploader;
  const std::string photo = randomBytes(40'000, 1);
  kit::UploadRequest request{server.url("/api/tavu/collectnewpatientsdata"),
                             collectionForm(photo),
                             {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}}};

  auto run = nettest::runUpload(uploader, request);

  ASSERT_TRUE(run.result);
  ASSERT_TRUE(std::holds_alternative<kit::Data>(*run.result));
  EXPECT_EQ(std::get<kit::Data>(*run.result), R"({"status":"OK","message":"Saved"})");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/api/tavu/collectnewpatientsdata");
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  // The multipart type takes the place of the caller's Content-Type; nothing else is added.
  EXPECT_THAT(seen[0].headerNames(), UnorderedElementsAre("Host", "Accept", "Content-Type", "Content-Length"));
  expectParts(seen[0], {
                           {"attachment[]", "7_img0.jpg", "image/jpg", photo},
                           {"attachment[]", "9_img1.jpg", "image/jpg", kTrickyBytes},
                           {"client_id", std::nullopt, std::nullopt, "55"},
                           {"notes", std::nullopt, std::nullopt, "a&b=c \xc3\xbc"},
                           {"patient_ids", std::nullopt, std::nullopt, ""},
                       });
}

// A 3,000,000-byte photo is large enough for several progress reports. The values must never
// decrease, never exceed 1, end at exactly 1.0, arrive on the main thread, and none may come after
// the completion.
TEST_F(CurlUploaderTest, ProgressClimbsToOneOnTheMainQueueBeforeTheCompletion) {
  kit::CurlUploader uploader;
  kit::UploadRequest request{server.url("/api/tavu/patientordercollected"),
                             collectionForm(randomBytes(3'000'000, 2)),
                             {{"Accept", "application/json"}}};

  auto run = nettest::runUpload(uploader, request);

  ASSERT_TRUE(run.result);
  ASSERT_TRUE(std::holds_alternative<kit::Data>(*run.result));
  EXPECT_TRUE(run.everythingOnMainThread);
  ASSERT_FALSE(run.progress.empty());
  EXPECT_DOUBLE_EQ(run.progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
  EXPECT_THAT(run.progress, Each(Le(1.0)));
  EXPECT_EQ(run.progressAfterCompletion, 0u);
}

// The 2,500,000-byte photo is far above the 1000-byte threshold, so the body goes through the
// file-backed path. The parser must still find the same three parts and the same bytes.
TEST_F(CurlUploaderTest, AFormAboveTheThresholdIsStreamedFromAFileWithTheSameBytes) {
  kit::CurlUploader uploader;
  const std::string photo = randomBytes(2'500'000, 3);
  kit::UploadRequest request{server.url("/api/tavu/storemessage"), {}, {{"Accept", "application/json"}}};
  request.form.append("7", "tech_id");
  request.form.append("Fridge", "subject");
  request.form.append(photo, "image", "someFile.jpg", "image/jpeg");
  request.memoryThreshold = 1000;

  auto run = nettest::runUpload(uploader, request);

  ASSERT_TRUE(run.result);
  ASSERT_TRUE(std::holds_alternative<kit::Data>(*run.result));
  EXPECT_DOUBLE_EQ(run.progress.back(), 1.0);
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  expectParts(seen[0], {
                           {"tech_id", std::nullopt, std::nullopt, "7"},
                           {"subject", std::nullopt, std::nullopt, "Fridge"},
                           {"image", "someFile.jpg", "image/jpeg", photo},
                       });
}

TEST_F(CurlUploaderTest, OnlyTheFileBackedPathNeedsATemporaryFile) {
  // With nowhere to write, a form above the threshold cannot be prepared; one below it goes.
  kit::CurlOptions options;
  // A directory that does not exist, so writing a temporary file must fail.
  options.temporaryDirectory = "/nonexistent/corvane-upload";
  kit::CurlUploader uploader(options);
  kit::MultipartFormData form;
  form.append(std::string(5000, 'p'), "image", "someFile.jpg", "image/jpeg");

  auto above = nettest::runUpload(uploader, kit::UploadRequest{server.url("/a"), form, {}, 4999});
  ASSERT_TRUE(above.result);
  ASSERT_TRUE(std::holds_alternative<kit::UploadEncodingError>(*above.result));
  EXPECT_THAT(std::get<kit::UploadEncodingError>(*above.result).description, ::testing::HasSubstr("temporary"));
  EXPECT_TRUE(above.everythingOnMainThread);
  EXPECT_TRUE(server.requests().empty()) << "nothing is sent when the body cannot be prepared";

  auto below = nettest::runUpload(uploader, kit::UploadRequest{server.url("/b"), form, {}, 5000});
  ASSERT_TRUE(below.result);
  EXPECT_TRUE(std::holds_alternative<kit::Data>(*below.result));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CurlUploaderTest, RefusedAndFailedTransfersEndInAUrlError) {
  kit::CurlOptions options;
  // The resolve entry maps lab.example.com to the loopback server's port, so the first case could
  // reach a live listener.
  options.resolve = {"lab.example.com:" + std::to_string(server.port()) + ":127.0.0.1"};
  kit::CurlUploader uploader(options);
  kit::MultipartFormData form;
  form.append("7", "tech_id");
  const std::pair<std::string, URLError::Kind> cases[] = {
      {"http://lab.example.com:" + std::to_string(server.port()) + "/api/tavu/storemessage",
       URLError::Kind::secureConnectionFailed},
      {"data:text/plain,x", URLError::Kind::badURL},
      {"http://127.0.0.1:1/", URLError::Kind::cannotConnect},
  };
  for (const auto& [url, kind] : cases) {
    SCOPED_TRACE(url);
    auto run = nettest::runUpload(uploader, kit::UploadRequest{url, form, {}});
    ASSERT_TRUE(run.result);
    ASSERT_TRUE(std::holds_alternative<URLError>(*run.result));
    EXPECT_EQ(std::get<URLError>(*run.result).kind, kind) << std::get<URLError>(*run.result).description;
    EXPECT_TRUE(run.everythingOnMainThread);
  }
  // Zero connections: none of the three failures, including the one whose host resolves to this
  // server, reached its socket.
  EXPECT_EQ(server.connectionCount(), 0u);
}

// A server that reads the request's body at `bytesPerSecond` through a small receive buffer (so
// the client's sending waits on it), then answers. One connection; it gives up after 60 s or
// when destroyed.
class SlowReader {
 public:
  // The address is left with port 0, so bind lets the kernel choose a free port, which getsockname
  // then reads back into port_.
  explicit SlowReader(double bytesPerSecond) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int buffer = 64 * 1024;  // set before listen: accepted sockets keep it
    setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listenFd_, 1);
    // The thread starts only once the socket is listening and port_ is known, so url() is valid as
    // soon as the constructor returns.
    thread_ = std::thread([this, bytesPerSecond] { serve(bytesPerSecond); });
  }
  // Setting stopping_ makes the 50 ms poll loop return within about one slice. Joining before
  // close means the listening socket is never closed while serve may still be polling it.
  ~SlowReader() {
    stopping_ = true;
    thread_.join();
    close(listenFd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/tavu/storemessage"; }
  // read_ is atomic, so the test thread can read it while serve is still counting.
  size_t bodyBytesRead() const { return read_; }

 private:
  // Accepts a single connection and reads the head one byte at a time. The head therefore ends
  // exactly at the blank line, and every later byte counts as body.
  void serve(double bytesPerSecond) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // Polls in 50 ms slices, so stopping_ and the 60-second deadline are checked at least that
    // often. It returns false when either one ends the wait.
    auto readable = [&](int fd) {
      pollfd p{fd, POLLIN, 0};
      while (!stopping_ && Clock::now() < deadline) {
        if (poll(&p, 1, 50) > 0) return true;
      }
      return false;
    };
    if (!readable(listenFd_)) return;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::string head;
    std::vector<char> buffer(64 * 1024);
    size_t declared = 0;
    Clock::time_point bodyStart;
    while (readable(fd)) {
      const bool inHead = head.find("\r\n\r\n") == std::string::npos;
      const ssize_t n = recv(fd, buffer.data(), inHead ? 1 : buffer.size(), 0);
      // A closed connection (0) or a receive error ends the read, and no reply is sent in that
      // case, since read_ is then short of declared.
      if (n <= 0) break;
      if (inHead) {
        head.append(buffer.data(), size_t(n));
        if (head.find("\r\n\r\n") == std::string::npos) continue;
        const size_t at = head.find("Content-Length: ");
        declared = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
        // The rate is measured from the first body byte, so the time spent reading the head does
        // not count against it.
        bodyStart = Clock::now();
        continue;
      }
      // For example, at 8 MiB a second, once 4 MiB has been read this sleeps until 0.5 s after
      // bodyStart. Reads that run ahead of the rate are held back here.
      read_ += size_t(n);
      // No faster than the rate: wait until the bytes read so far are due.
      std::this_thread::sleep_until(bodyStart + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(double(read_) / bytesPerSecond)));
      // Stops once the declared length has been read, so the reply can follow.
      if (read_ >= declared) break;
    }
    const std::string reply = R"({"status":"OK","message":"Saved"})";
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
        "Content-Length: " +
        std::to_string(reply.size()) + "\r\n\r\n" + reply;
    // The server answers only a body it has fully read. Otherwise it just closes the connection.
    if (declared > 0 && read_ >= declared) send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_RDWR);
    close(fd);
  }

  int listenFd_ = -1;
  int port_ = 0;
  // Written by the destructor's thread and read by serve's thread, hence atomic.
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> read_{0};
  std::thread thread_;
};

// Once its body is out, an upload's reply has the time-out a form request's reply has: a server
// answering a byte at a time, or without end, cannot hold it. While the body goes out, only a
// link where nothing moves ends it, so a large body on a slow link still arrives.
TEST_F(CurlUploaderTest, TheReplyAfterTheBodyHasTheTimeOutAndABoundWhileTheBodyHasAsLongAsItMoves) {
  // A short time-out, so that one slow reply byte at a time and the slow body upload below can
  // each be measured against it.
  constexpr double kTimeout = 1.5;
  kit::CurlUploader uploader;
  kit::MultipartFormData form;
  form.append("7", "tech_id");
  form.append(randomBytes(20'000, 4), "image", "someFile.jpg", "image/jpeg");

  {
    SCOPED_TRACE("a reply of 1,000 bytes, one every 0.4 s");
    // The head declares 1000 bytes and one byte follows every 400 ms, so the whole reply would
    // take 400 s. Each byte arrives well within 1.5 s, so only a bound on the whole reply can end
    // it, and the test expects timedOut between 1.5 s and 30 s.
    StreamingServer slow([](const std::string&, StreamingServer::Connection& c) {
      if (!c.send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n")) return;
      // The loop also stops when a send fails, that is, when the client has gone away.
      for (int i = 0; i < 1000 && c.send("{"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    kit::UploadRequest request{slow.url("/api/tavu/storemessage"), form, {}};
    request.timeoutInterval = kTimeout;
    const auto start = std::chrono::steady_clock::now();

    auto run = nettest::runUpload(uploader, request, 60);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(run.result);
    ASSERT_TRUE(std::holds_alternative<URLError>(*run.result));
    EXPECT_EQ(std::get<URLError>(*run.result).kind, URLError::Kind::timedOut)
        << std::get<URLError>(*run.result).description;
    EXPECT_GE(seconds, kTimeout);
    EXPECT_LT(seconds, 30) << "the reply would take 400 s";
  }
  // Each hostile reply is written against the same 256 KiB bound that is set as the reply cap, and
  // every kind must end in dataLengthExceedsMaximum.
  for (const auto& body : testsupport::kHostileBodies) {
    SCOPED_TRACE(body.name);
    constexpr int64_t kBound = 256 * 1024;
    StreamingServer hostile([&](const std::string&, StreamingServer::Connection& c) {
      testsupport::writeHostileReply(c, body.kind, kBound);
    });
    kit::UploadRequest request{hostile.url("/api/tavu/storemessage"), form, {}};
    request.maximumReplyLength = kBound;

    auto run = nettest::runUpload(uploader, request, 60);

    ASSERT_TRUE(run.result);
    ASSERT_TRUE(std::holds_alternative<URLError>(*run.result));
    EXPECT_EQ(std::get<URLError>(*run.result).kind, URLError::Kind::dataLengthExceedsMaximum)
        << std::get<URLError>(*run.result).description;
  }
  {
    // 3 s to read, twice the time-out; what the buffers between hold when the last byte is
    // handed to them (a few MB) is read well within the time-out that starts then.
    SCOPED_TRACE("a 24 MB body read at 8 MB a second");
    // 24,000,000 bytes at 8,388,608 bytes a second take about 2.86 s to read, nearly twice
    // kTimeout. The upload still succeeds because the body keeps moving.
    SlowReader reader(8 * 1024 * 1024);
    kit::MultipartFormData large;
    large.append(randomBytes(24'000'000, 5), "image", "large.jpg", "image/jpeg");
    kit::UploadRequest request{reader.url(), large, {}};
    request.timeoutInterval = kTimeout;
    // 100,000,000 is above the 24 MB body, so it stays on the in-memory path rather than a
    // temporary file.
    request.memoryThreshold = 100'000'000;

    auto run = nettest::runUpload(uploader, request, 60);

    ASSERT_TRUE(run.result);
    ASSERT_TRUE(std::holds_alternative<kit::Data>(*run.result)) << std::get<URLError>(*run.result).description;
    // The count covers the whole multipart body, including part headers and the boundaries, so it
    // is at least the photo's 24,000,000 bytes.
    EXPECT_GE(reader.bodyBytesRead(), 24'000'000u);
  }
}

}  // namespace
