// What a hostile or careless client cannot do: inflate a small body past the size limit, hold
// every worker with connections that trickle, slow kept-alive requests down, read a secret in
// the log, or have an upload served back as a page.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "LabServerFixture.h"
#include "Routes.h"

namespace labserver::testing {
namespace {

using Hardening = LabServerTest;
using Clock = std::chrono::steady_clock;

TEST_F(Hardening, ACompressedBodyIsBoundedAfterItsInflation) {
  // Well under the limit compressed, 64 MB once inflated.
  const std::string bomb = gzipped(std::string(1024 * 1024, 'a'), 64);
  ASSERT_LT(bomb.size(), 1024u * 1024u);
  for (const char* path : {"/api/tavu/checklogin", "/maps/api/directions/json", "/nowhere"}) {
    httplib::Client client("127.0.0.1", server_->port());
    client.set_read_timeout(10, 0);
    auto result = client.Post(path, {{"Content-Encoding", "gzip"}}, bomb, "application/x-www-form-urlencoded");
    ASSERT_TRUE(result) << path;
    EXPECT_EQ(result->status, 413) << path;
    json reply = json::parse(result->body, nullptr, false);
    EXPECT_EQ(reply["status"], "ERROR") << path;
    EXPECT_TRUE(reply["message"].is_string()) << path;
  }
  for (const json& line : logLines()) EXPECT_EQ(line["error"], "body too large") << line.dump();

  // A compressed body within the limit is read as usual.
  auto small = client_->Post("/api/tavu/dashboardorders", {{"Content-Encoding", "gzip"}}, gzipped("tech_id=101"),
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(small);
  EXPECT_EQ(json::parse(small->body)["status"], "OK");
}

// A loopback connection that sends its request a byte at a time and notices when the server
// gives up on it.
class TricklingClient {
 public:
  explicit TricklingClient(int port) : fd_(connectTo(port)), closed_(fd_ < 0) {}
  ~TricklingClient() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Sends the next byte; false once the server has closed the connection or answered.
  bool trickle() {
    if (closed_) return false;
    static const std::string kRequest =
        "POST /api/tavu/checklogin HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(4000, 'x');
    char reply;
    closed_ = ::recv(fd_, &reply, 1, MSG_DONTWAIT) >= 0 ||
              ::send(fd_, &kRequest[sent_++ % kRequest.size()], 1, MSG_NOSIGNAL) != 1;
    return !closed_;
  }

 private:
  int fd_;
  size_t sent_ = 0;
  bool closed_ = false;
};

TEST_F(Hardening, TricklingClientsNeitherHoldEveryWorkerNorOutliveTheirDeadline) {
  LabServerOptions options;
  options.dataDir = demoDataDir();
  options.connections.requestDeadline = std::chrono::seconds(2);
  std::string error;
  std::unique_ptr<LabServer> server = LabServer::create(options, error);
  ASSERT_NE(server, nullptr) << error;
  ASSERT_GT(server->start(0), 0);

  std::vector<std::unique_ptr<TricklingClient>> slow;
  for (int i = 0; i < 50; ++i) slow.push_back(std::make_unique<TricklingClient>(server->port()));
  std::atomic<bool> done = false;
  std::atomic<size_t> open = slow.size();
  std::thread trickler([&] {
    // A byte every 100 ms each, well inside the read time-out; at most 6 s in all.
    for (auto start = Clock::now(); open > 0 && Clock::now() - start < std::chrono::seconds(6);) {
      size_t stillOpen = 0;
      for (auto& client : slow) stillOpen += client->trickle() ? 1 : 0;
      open = stillOpen;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    done = true;
  });

  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  httplib::Client client("127.0.0.1", server->port());
  client.set_read_timeout(1, 0);
  auto answer = client.Post("/api/tavu/dashboardorders", "tech_id=101", "application/x-www-form-urlencoded");
  EXPECT_EQ(open.load(), slow.size()) << "the slow clients were cut off before the request was made";
  ASSERT_TRUE(answer);
  EXPECT_EQ(json::parse(answer->body)["status"], "OK");

  trickler.join();
  EXPECT_EQ(open.load(), 0u) << "slow clients outlived their deadline";
  server->stop();
}

// More slow clients than workers: the ones past the workers are accepted and wait, and while
// any waits a stalled request is cut off after a short grace, so others are still answered
// long before the slow ones' own deadline.
TEST_F(Hardening, SlowClientsBeyondTheWorkersDoNotStopService) {
  LabServerOptions options;
  options.dataDir = demoDataDir();
  options.connections.workers = 8;
  std::string error;
  std::unique_ptr<LabServer> server = LabServer::create(options, error);
  ASSERT_NE(server, nullptr) << error;
  ASSERT_GT(server->start(0), 0);

  std::vector<std::unique_ptr<TricklingClient>> slow;
  for (int i = 0; i < 20; ++i) slow.push_back(std::make_unique<TricklingClient>(server->port()));
  std::atomic<bool> answered = false;
  std::thread trickler([&] {
    for (auto start = Clock::now(); !answered && Clock::now() - start < std::chrono::seconds(8);) {
      for (auto& client : slow) client->trickle();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  httplib::Client client("127.0.0.1", server->port());
  client.set_read_timeout(6, 0);
  auto answer = client.Post("/api/tavu/dashboardorders", "tech_id=101", "application/x-www-form-urlencoded");
  answered = true;
  trickler.join();
  ASSERT_TRUE(answer) << "no answer while slow clients held every worker";
  EXPECT_EQ(json::parse(answer->body)["status"], "OK");
  server->stop();
}

// A body the server does not read, or bytes past a body's declared length, never become a
// second request on the same connection: the one reply is sent and the connection closes.
TEST_F(Hardening, BytesPastARequestAreNotServedAsAnotherRequest) {
  const std::string smuggled = "GET /labserver/journal HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string length = std::to_string(smuggled.size());
  const struct {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"a refused method's body",
       "PUT /api/tavu/checklogin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + length + "\r\n\r\n" + smuggled,
       "405"},
      {"a body longer than its length",
       "POST /api/tavu/dashboardorders HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
       "application/x-www-form-urlencoded\r\nContent-Length: 11\r\n\r\ntech_id=101" +
           smuggled,
       "200"},
      {"a request sent before the reply", "GET /labserver/journal HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + smuggled,
       "200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string received = exchangeRaw(server_->port(), c.request);
    EXPECT_EQ(received.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << received;
    EXPECT_EQ(repliesIn(received), 1u) << received;
  }
  // A client that waits for each reply keeps its connection.
  client_->set_keep_alive(true);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client_->Get("/labserver/journal"));
}

// A Range header asking for overlapping parts, or a great many, gets the whole body once;
// parts that do not overlap are sent as asked.
TEST_F(Hardening, RangesThatOverlapOrAreTooManyGetTheWholeBodyOnce) {
  auto whole = client_->Get("/files/tech-101.jpg");
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->status, 200);
  const size_t size = whole->body.size();
  ASSERT_GT(size, 300u);
  std::string many = "bytes=0-0";
  for (int i = 1; i < 200; ++i) many += "," + std::to_string(i) + "-" + std::to_string(i);
  std::string overlapping = "bytes=0-";
  for (int i = 0; i < 1000; ++i) overlapping += ",0-";
  const struct {
    std::string range;
    int status;
    size_t atMost;
  } cases[] = {
      {overlapping, 200, size}, {"bytes=0-99,50-149", 200, size},       {"bytes=-100,0-", 200, size}, {many, 200, size},
      {"bytes=0-99", 206, 100}, {"bytes=0-99,200-299", 206, 200 + 400},  // two parts and their part headers
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range.substr(0, 40));
    auto reply = client_->Get("/files/tech-101.jpg", {{"Range", c.range}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_LE(reply->body.size(), c.atMost);
    if (c.status == 200) {
      EXPECT_EQ(reply->body, whole->body);
    }
  }
}

// Uploads are kept in files of a folder only the server's user can open, not in memory, and
// the folder goes with the server.
TEST_F(Hardening, UploadsAreKeptOnDiskInAPrivateFolder) {
  const std::string bytes(300 * 1024, 'u');
  httplib::MultipartFormDataItems items = {{"tech_id", "101", "", ""},
                                           {"receiver_id", "1", "", ""},
                                           {"subject", "s", "", ""},
                                           {"message", "m", "", ""},
                                           {"image", bytes, "big.bin", "application/octet-stream"}};
  ASSERT_EQ(parse(client_->Post("/api/tavu/storemessage", items))["status"], "OK");
  std::filesystem::path folder = server_->state().uploadFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    EXPECT_EQ(entry.file_size(), bytes.size());
  }
  EXPECT_EQ(files, 1u);
  json threads = post("fetchmessages", {{"tech_id", "101"}});
  std::string link;
  for (const json& thread : threads["message_details"]) {
    for (const json& record : thread) {
      if (record["filename"] == "big.bin") link = record["filelink"];
    }
  }
  ASSERT_FALSE(link.empty());
  auto served = client_->Get(link.substr(link.find("/files/")).c_str());
  ASSERT_TRUE(served);
  EXPECT_TRUE(served->body == bytes);
  client_.reset();
  server_.reset();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(Hardening, RequestsOnAKeptAliveConnectionAreNotHeldBack) {
  client_->set_keep_alive(true);
  client_->set_tcp_nodelay(true);
  std::vector<Clock::duration> took;
  for (int i = 0; i < 20; ++i) {
    auto start = Clock::now();
    ASSERT_TRUE(client_->Get("/labserver/journal"));
    took.push_back(Clock::now() - start);
  }
  // Held back by Nagle's algorithm, each reply would wait for the client's delayed
  // acknowledgement, at least 40 ms on Linux. The median is immune to a few slow requests on a
  // busy machine (the first one also connects).
  std::nth_element(took.begin(), took.begin() + took.size() / 2, took.end());
  EXPECT_LT(took[took.size() / 2], std::chrono::milliseconds(35));
}

TEST(RequestLogLines, SecretsAreRedactedWhateverTheCaseOfTheirNames) {
  LogEntry entry;
  entry.keepQuery({{"KEY", "k1"}, {"kEy", "k2"}});
  entry.keepFields({{"PASSWORD", "p1"}, {"Password", "p2"}, {"email", "e"}, {"keyboard", "k"}});
  Json line = RequestLog::toJson(entry, "t");
  EXPECT_EQ(line["fields"].dump(),
            R"([["PASSWORD","[redacted]"],["Password","[redacted]"],["email","e"],["keyboard","k"]])");
  EXPECT_EQ(line["query"].dump(), R"([["KEY","[redacted]"],["kEy","[redacted]"]])");
}

TEST_F(Hardening, UploadsAreServedBackAsDownloadsOfASafeType) {
  httplib::MultipartFormDataItems items = {{"tech_id", "101", "", ""},
                                           {"receiver_id", "1", "", ""},
                                           {"subject", "s", "", ""},
                                           {"message", "m", "", ""},
                                           {"image", "<script>alert(1)</script>", "page.html", "text/html"}};
  ASSERT_EQ(parse(client_->Post("/api/tavu/storemessage", items))["status"], "OK");
  json threads = post("fetchmessages", {{"tech_id", "101"}});
  std::string link;
  for (const json& thread : threads["message_details"]) {
    for (const json& record : thread) {
      if (record["filename"] == "page.html") link = record["filelink"];
    }
  }
  ASSERT_FALSE(link.empty()) << threads.dump();
  auto served = client_->Get(link.substr(link.find("/files/")).c_str());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, "<script>alert(1)</script>");
  EXPECT_EQ(served->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(served->get_header_value("Content-Disposition"), "attachment; filename=\"page.html\"");
  EXPECT_EQ(served->get_header_value("X-Content-Type-Options"), "nosniff");

  struct Case {
    std::string declared;
    std::string served;
  };
  const Case types[] = {
      {"image/jpeg", "image/jpeg"},
      {"image/jpg", "image/jpeg"},
      {"IMAGE/PNG", "image/png"},
      {"application/pdf", "application/pdf"},
      {"text/plain; charset=latin1", "text/plain; charset=utf-8"},
      {"text/html", "application/octet-stream"},
      {"image/svg+xml", "application/octet-stream"},
      {"application/xhtml+xml", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const Case& c : types) EXPECT_EQ(servedContentType(c.declared), c.served) << c.declared;
  EXPECT_EQ(attachmentDisposition("../r\xC3\xA9sum\xC3\xA9 \"1\".pdf"),
            "attachment; filename=\"r__sum__ 1.pdf\"; filename*=UTF-8''r%C3%A9sum%C3%A9%201.pdf");
  EXPECT_EQ(attachmentDisposition(".."), "attachment");
}

}  // namespace
}  // namespace labserver::testing
