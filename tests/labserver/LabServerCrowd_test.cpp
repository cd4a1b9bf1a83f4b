// A crowd of honest clients is served: a connection that has not spoken yet keeps its time to
// speak while others wait for a worker, and a large body past the places for them is refused
// with a 503 the client reads whole, not with a reset, unless a holder of a place is wasting it.

#include <poll.h>

#include <chrono>
#include <thread>

#include "LabServerFixture.h"

namespace labserver::testing {
namespace {

std::unique_ptr<LabServer> startServer(const ConnectionLimits& limits) {
  LabServerOptions options;
  options.dataDir = demoDataDir();
  options.connections = limits;
  std::string error;
  std::unique_ptr<LabServer> server = LabServer::create(options, error);
  EXPECT_NE(server, nullptr) << error;
  if (server) {
    EXPECT_GT(server->start(0), 0);
  }
  return server;
}

const std::string kGetIndex = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// Two workers: one held by a request whose head is not whole, the other by a connection that
// has not spoken. A third arrives and waits, and the silent one gives its worker up for it, but
// stays open: each is answered once it speaks, well within the read time-out.
TEST(Crowd, AConnectionThatHasNotSpokenYetIsNotShedWhileOthersWait) {
  ConnectionLimits limits;
  limits.workers = 2;
  limits.crowdedRequestGrace = std::chrono::seconds(60);  // the held worker stays held
  std::unique_ptr<LabServer> server = startServer(limits);
  ASSERT_NE(server, nullptr);
  RawClient holder(server->port());
  ASSERT_TRUE(holder.send("GET / HTTP/1.1\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RawClient first(server->port());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawClient second(server->port());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  ASSERT_TRUE(first.send(kGetIndex));
  EXPECT_EQ(first.reply().status, 200);
  ASSERT_TRUE(second.send(kGetIndex));
  EXPECT_EQ(second.reply().status, 200);
  ASSERT_TRUE(holder.send("Host: 127.0.0.1\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(holder.reply().status, 200);
}

// Two workers. Clients that send a POST's head and then nothing, more than the workers: those
// that held a worker once others waited are cut off after a second (they crawl), and those that
// come while others wait hold none. A GET is served meanwhile, well before their heads time out,
// and each of those waiting is served once its body comes.
TEST(Crowd, AHeadWhoseBodyHasNotBegunWaitsWithoutAWorkerWhileOthersWait) {
  ConnectionLimits limits;
  limits.workers = 2;
  std::unique_ptr<LabServer> server = startServer(limits);
  ASSERT_NE(server, nullptr);
  const std::string body = "tech_id=101&receiver_id=1&subject=s&message=" + std::string(956, 'm');
  ASSERT_EQ(body.size(), 1000u);
  std::vector<std::unique_ptr<RawClient>> heads;
  for (int i = 0; i < 8; ++i) {
    heads.push_back(std::make_unique<RawClient>(server->port()));
    ASSERT_TRUE(
        heads.back()->send("POST /api/tavu/storemessage HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                           "application/x-www-form-urlencoded\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(rawGet(server->port(), "/").status, 200);

  size_t waiting = 0;
  for (auto& head : heads) {
    pollfd ready{head->fd(), POLLIN, 0};
    if (::poll(&ready, 1, 0) != 0) continue;  // cut off: it held a worker
    ++waiting;
    ASSERT_TRUE(head->send(body));
    const RawReply reply = head->reply();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(json::parse(reply.body, nullptr, false)["status"], "OK") << reply.body;
  }
  EXPECT_GE(waiting, 6u);
}

std::string upload(size_t bytes, const std::string& extraHeaders = {}) {
  std::string body =
      "--b\r\nContent-Disposition: form-data; name=\"tech_id\"\r\n\r\n101"
      "\r\n--b\r\nContent-Disposition: form-data; name=\"receiver_id\"\r\n\r\n1"
      "\r\n--b\r\nContent-Disposition: form-data; name=\"subject\"\r\n\r\ns"
      "\r\n--b\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nm"
      "\r\n--b\r\nContent-Disposition: form-data; name=\"image\"; filename=\"scan.jpg\"\r\n"
      "Content-Type: image/jpeg\r\n\r\n" +
      std::string(bytes, 'j') + "\r\n--b--\r\n";
  return "POST /api/tavu/storemessage HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
         "boundary=b\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// With two workers one large body is received at a time. Another is refused at once with a
// 503 that says when to come back, and its client still sends its whole body and reads the
// refusal; small requests are served meanwhile, and the first upload, which has sent all but
// its last bytes and so could finish long before its deadline, keeps its place and goes through.
TEST(Crowd, ALargeBodyPastThePlacesForThemIsRefusedWithA503ItsClientReads) {
  ConnectionLimits limits;
  limits.workers = 2;
  limits.placeGrace = std::chrono::milliseconds(0);
  ASSERT_EQ(limits.largeBodyPlaces(), 1u);
  std::unique_ptr<LabServer> server = startServer(limits);
  ASSERT_NE(server, nullptr);

  // Its "100 Continue" comes once the server has begun to read its body.
  const std::string first = upload(1024 * 1024, "Expect: 100-continue\r\n");
  const size_t head = first.find("\r\n\r\n") + 4;
  const size_t held = first.size() - 1000;
  RawClient uploading(server->port());
  ASSERT_TRUE(uploading.send(first.substr(0, head)));
  EXPECT_EQ(uploading.receiveUntil("\r\n\r\n").rfind("HTTP/1.1 100", 0), 0u);
  ASSERT_TRUE(uploading.send(first.substr(head, held - head)));

  RawReply refused = parseRawReply(exchangeRaw(server->port(), upload(1024 * 1024), /*hangUp=*/true));
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.header("retry-after"), "1");
  EXPECT_EQ(refused.header("connection"), "close");
  EXPECT_EQ(json::parse(refused.body, nullptr, false)["status"], "ERROR") << refused.body;

  // So is a compressed body declared small, once it inflates past the bound of a small one; one
  // that stays small once inflated is served.
  const auto compressedForm = [](const std::string& form) {
    const std::string body = gzipped(form);
    return "POST /api/tavu/storemessage HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Encoding: gzip\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  };
  const std::string inflating =
      compressedForm("tech_id=101&receiver_id=1&subject=s&message=" + std::string(1 << 20, 'm'));
  ASSERT_LT(inflating.size(), 64u * 1024);
  RawReply inflated = parseRawReply(exchangeRaw(server->port(), inflating, /*hangUp=*/true));
  EXPECT_EQ(inflated.status, 503);
  EXPECT_EQ(inflated.header("retry-after"), "1");
  EXPECT_EQ(inflated.header("connection"), "close");
  RawReply small =
      parseRawReply(exchangeRaw(server->port(), compressedForm("tech_id=101&receiver_id=1&subject=s&message=m")));
  EXPECT_EQ(small.status, 200);
  EXPECT_EQ(json::parse(small.body, nullptr, false)["status"], "OK") << small.body;

  EXPECT_EQ(rawGet(server->port(), "/").status, 200);

  ASSERT_TRUE(uploading.send(first.substr(held)));
  RawReply kept = uploading.reply();
  EXPECT_EQ(kept.status, 200);
  EXPECT_EQ(json::parse(kept.body, nullptr, false)["status"], "OK") << kept.body;
}

// A holder that could not finish its body before its deadline at its pace so far (here one that
// declared 20 MB and went silent after a kilobyte) gives its place to the next large body. Its
// client is answered only when it would have been cut off anyway (here after a second without
// a byte), with a 408, and the connection closes.
TEST(Crowd, AHolderThatCannotFinishInTimeMakesRoomForTheNextLargeBody) {
  LabServerOptions options;
  options.dataDir = demoDataDir();
  options.readTimeoutSeconds = 1;
  options.connections.workers = 2;
  options.connections.placeGrace = std::chrono::milliseconds(100);
  std::string error;
  std::unique_ptr<LabServer> server = LabServer::create(options, error);
  ASSERT_NE(server, nullptr) << error;
  ASSERT_GT(server->start(0), 0);

  const std::string stalled = upload(20 * 1024 * 1024);
  RawClient holder(server->port());
  ASSERT_TRUE(holder.send(stalled.substr(0, stalled.find("\r\n\r\n") + 4 + 1024)));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past its grace

  RawReply honest = parseRawReply(exchangeRaw(server->port(), upload(1024 * 1024)));
  EXPECT_EQ(honest.status, 200);
  EXPECT_EQ(json::parse(honest.body, nullptr, false)["status"], "OK") << honest.body;

  RawReply cut = holder.reply();
  EXPECT_EQ(cut.status, 408);
  EXPECT_EQ(cut.header("connection"), "close");
  EXPECT_EQ(json::parse(cut.body, nullptr, false)["status"], "ERROR") << cut.body;
}

}  // namespace
}  // namespace labserver::testing
