// The recording fakes: requests are recorded as sent and answered by the test, in any order,
// with time-outs on the manual clock.

#include "support/fakes/RecordingSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/CurlSession.h"
#include "kit/net/CurlUploader.h"
#include "support/fakes/RecordingUploader.h"

namespace {

using kit::URLError;
using ::testing::ElementsAre;
using State = kit::RecordingSession::State;

class ManualClockTest : public ::testing::Test {
 protected:
  // Clearing first drops anything an earlier test left queued. Then the manual clock and a factory
  // whose queues run on the main queue are installed, so callbacks run only when the test turns
  // the clock.
  void SetUp() override {
    kit::MainQueue::main().clear();
    kit::MainQueue::adoptCurrentThreadAsMain();
    // Each install's guard is kept in installs_ so that TearDown's restoreAll puts the previous
    // clock and queue factory back.
    installs_.add(kit::Clock::install(clock));
    installs_.add(kit::DispatchQueue::installFactory(kit::DispatchQueue::mainQueueBackedFactory()));
  }
  void TearDown() override {
    kit::MainQueue::main().clear();
    installs_.restoreAll();
  }
  // The test holds the same ManualClock object it installs, so advance and runUntilIdle drive the
  // installed clock.
  std::shared_ptr<kit::ManualClock> clock = std::make_shared<kit::ManualClock>();

 private:
  kit::ServiceInstalls installs_;
};

kit::URLRequest formPost(const std::string& endpoint, const std::string& body) {
  kit::URLRequest request("https://lab.example/api/tavu/" + endpoint);
  request.method = "POST";
  request.setValue("application/x-www-form-urlencoded", "Content-Type");
  request.body = body;
  return request;
}

// What each completion delivered, in the order they ran.
struct Replies {
  std::vector<std::string> log;
  // Each entry is "label:" followed by either "error <kind>" or "<status> <body>". An empty body
  // still leaves the space, as in "x:204 ".
  kit::URLSession::DataCompletion completion(const std::string& label) {
    return [this, label](kit::Result<kit::DataResponse, kit::URLError> result) {
      std::string entry = label + ":";
      if (!result.ok()) entry += "error " + std::string(kit::toString(result.error().kind));
      if (result.ok()) entry += std::to_string(result->response.statusCode) + " " + result->data;
      log.push_back(entry);
    };
  }
};

class RecordingSessionTest : public ManualClockTest {
 protected:
  // Callbacks on the main queue, turned by the manual clock.
  kit::RecordingSession session{kit::DispatchQueue::mainQueueBackedFactory()("recording", true)};
  Replies replies;
};

TEST_F(RecordingSessionTest, RecordsEachRequestAsSentAndSendsNothingByItself) {
  session.dataTask(formPost("checklogin", "email=a%40b&password=p"), replies.completion("login"));
  clock->advance(5);
  session.dataTask(kit::URLRequest("https://lab.example/label.zpl"), replies.completion("label"));

  auto sent = session.requests();
  ASSERT_EQ(sent.size(), 2u);
  // Ids start at 0 and follow send order.
  EXPECT_EQ(sent[0].id, 0u);
  EXPECT_EQ(sent[0].request.url, "https://lab.example/api/tavu/checklogin");
  EXPECT_EQ(sent[0].request.method, "POST");
  EXPECT_THAT(sent[0].request.headers,
              ElementsAre(kit::HTTPHeader{"Content-Type", "application/x-www-form-urlencoded"}));
  EXPECT_EQ(sent[0].request.body, "email=a%40b&password=p");
  EXPECT_FALSE(sent[0].isDownload);
  EXPECT_EQ(sent[1].request.method, "GET");
  // sentAt is read from the installed clock, so the 5-second advance between the two sends shows
  // up exactly.
  EXPECT_DOUBLE_EQ(sent[1].sentAt - sent[0].sentAt, 5.0);
  EXPECT_THAT(session.pending(), ElementsAre(0u, 1u));
  // Running the clock delivers nothing, because the session answers only when the test calls
  // respond or fail.
  clock->runUntilIdle();
  EXPECT_TRUE(replies.log.empty());
}

TEST_F(RecordingSessionTest, AnswersArriveWhenAndInTheOrderTheTestGivesThem) {
  session.dataTask(formPost("dashboardorders", "tech_id=7"), replies.completion("orders"));
  session.dataTask(formPost("trackLocation", "tech_id=7"), replies.completion("track"));
  session.dataTask(formPost("fetchmessages", "tech_id=7"), replies.completion("messages"));

  // respond returns true for a pending id. Id 1 is the second request sent, trackLocation.
  EXPECT_TRUE(session.respond(1, R"({"status":"OK"})"));
  // respond only queues the answer; the completion runs when the clock turns the main queue.
  EXPECT_TRUE(replies.log.empty()) << "answers are delivered on a later turn of the queue";
  clock->runUntilIdle();
  EXPECT_TRUE(session.fail(2, URLError{URLError::Kind::notConnected, "offline"}));
  EXPECT_TRUE(session.respond(0, "<html>502</html>", 502));
  clock->runUntilIdle();

  // The log follows the order of the answers (1, then 2, then 0), not the order the requests were
  // sent.
  EXPECT_THAT(replies.log, ElementsAre(R"(track:200 {"status":"OK"})", "messages:error notConnected",
                                       "orders:502 <html>502</html>"));
  EXPECT_TRUE(session.pending().empty());
  // respond returns false for an id already answered and for an id that was never sent.
  EXPECT_FALSE(session.respond(1, "again")) << "a request is answered once";
  EXPECT_FALSE(session.respond(9, "unknown"));
}

TEST_F(RecordingSessionTest, AReplyWithNoBodyStillCarriesItsResponse) {
  session.dataTask(formPost("x", ""), replies.completion("x"));
  EXPECT_TRUE(session.respond(0, "", 204));
  clock->runUntilIdle();
  EXPECT_THAT(replies.log, ElementsAre("x:204 "));
}

TEST_F(RecordingSessionTest, AReplyPastTheRequestsBoundFailsAsTheRealSessionsDoes) {
  auto bounded = formPost("dashboardorders", "tech_id=7");
  // With a bound of 4, the 5-byte reply "12345" is one byte over. The second request takes
  // kDefaultMaximumBodyLength, and one byte past it fails the same way.
  bounded.maximumBodyLength = 4;
  session.dataTask(bounded, replies.completion("bounded"));
  session.dataTask(formPost("x", ""), replies.completion("default"));
  EXPECT_TRUE(session.respond(0, "12345"));
  EXPECT_TRUE(session.respond(1, std::string(size_t(kit::kDefaultMaximumBodyLength) + 1, 'd')));
  clock->runUntilIdle();
  EXPECT_THAT(replies.log,
              ElementsAre("bounded:error dataLengthExceedsMaximum", "default:error dataLengthExceedsMaximum"));
}

// With no timeoutInterval set, the slow request times out at 9.99 + 0.01 + 49.99 + 0.01 = 60
// seconds. The quick one times out at 10.
TEST_F(RecordingSessionTest, AnUnansweredRequestTimesOutWhenTheClockPassesItsTimeout) {
  session.dataTask(formPost("dashboardorders", "tech_id=7"), replies.completion("slow"));
  auto quick = formPost("servicehub", "");
  quick.timeoutInterval = 10;
  session.dataTask(quick, replies.completion("quick"));
  session.dataTask(formPost("answered", ""), replies.completion("answered"));
  // Answering request 2 before any time passes keeps it out of the timeouts.
  session.respond(2, "ok");

  // Advancing the clock also runs what is queued, so the answer to request 2 is delivered here.
  clock->advance(9.99);
  EXPECT_THAT(replies.log, ElementsAre("answered:200 ok"));
  clock->advance(0.01);
  EXPECT_THAT(replies.log, ElementsAre("answered:200 ok", "quick:error timedOut"));
  clock->advance(49.99);
  EXPECT_EQ(replies.log.size(), 2u);
  clock->advance(0.01);
  EXPECT_THAT(replies.log, ElementsAre("answered:200 ok", "quick:error timedOut", "slow:error timedOut"));

  EXPECT_EQ(session.request(0)->state, State::timedOut);
  EXPECT_EQ(session.request(2)->state, State::answered);
  // After a timeout the request's state is timedOut, and respond refuses it.
  EXPECT_FALSE(session.respond(0, "too late"));
  clock->advance(120);
  EXPECT_EQ(replies.log.size(), 3u) << "an answered request never times out as well";
  // No timers are left: answered, timed-out and failed requests all drop theirs.
  EXPECT_EQ(clock->pendingCount(), 0u);
}

TEST_F(RecordingSessionTest, ADownloadIsFedInPiecesThenFinishedThenItsFileRemoved) {
  std::vector<std::string> events;
  std::string received;
  std::string path;
  kit::DownloadDelegate delegate;
  // Each write report is rendered as piece/total-so-far/expected.
  delegate.didWriteData = [&](int64_t piece, int64_t total, int64_t expected) {
    events.push_back("write " + std::to_string(piece) + "/" + std::to_string(total) + "/" + std::to_string(expected));
  };
  delegate.didFinishDownloadingTo = [&](const std::string& location, const kit::HTTPURLResponse& response) {
    events.push_back("finish " + std::to_string(response.statusCode));
    path = location;
    std::ifstream in(location, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    received = bytes.str();
  };
  delegate.didCompleteWithError = [&](std::optional<URLError> error) {
    events.push_back(error ? "complete " + std::string(kit::toString(error->kind)) : "complete");
  };
  session.downloadTask(kit::URLRequest("https://lab.example/files/a.pdf"), delegate);
  session.downloadTask(kit::URLRequest("https://lab.example/files/b.pdf"), delegate);
  auto cancelled = session.downloadTask(kit::URLRequest("https://lab.example/files/c.pdf"), delegate);
  EXPECT_TRUE(session.request(0)->isDownload);
  // The second cancel adds no event: only one "complete cancelled" appears in the list.
  cancelled->cancel();
  cancelled->cancel();
  EXPECT_EQ(session.request(2)->state, kit::RecordingSession::State::cancelled);
  EXPECT_FALSE(session.respond(2, "late")) << "a cancelled download takes no answer";

  const std::string body(150'000, '\x7f');
  // The first field of RecordedDownloadReply sets the piece size. 150,000 bytes arrive as 65,536 +
  // 65,536 + 18,928, with expected reported as -1 in each write.
  session.respond(0, body, 200, {}, kit::RecordedDownloadReply{65'536, false});
  clock->runUntilIdle();
  session.fail(1, URLError{URLError::Kind::cannotConnect, "refused"});
  clock->runUntilIdle();

  // The cancelled download completes first, because its cancel ran before the clock turned. A
  // download that fails reports only its completion, with no writes or finish.
  EXPECT_THAT(events, ElementsAre("complete cancelled", "write 65536/65536/-1", "write 65536/131072/-1",
                                  "write 18928/150000/-1", "finish 200", "complete", "complete cannotConnect"));
  EXPECT_TRUE(received == body);
  // The file exists while didFinishDownloadingTo reads it and is deleted once that call returns.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SharedSession, IsTheInstalledOneOrTheLibcurlSession) {
  auto recording = std::make_shared<kit::RecordingSession>();
  auto installed = kit::URLSession::install(recording);
  EXPECT_EQ(kit::URLSession::shared(), recording);
  installed.restore();
  // After restore(), shared() falls back to a CurlSession.
  EXPECT_NE(std::dynamic_pointer_cast<kit::CurlSession>(kit::URLSession::shared()), nullptr);

  auto uploader = std::make_shared<kit::RecordingUploader>();
  // The same guard variable is reused; assigning the new install's guard to it is fine because the
  // session guard was already restored.
  installed = kit::Uploader::install(uploader);
  EXPECT_EQ(kit::Uploader::shared(), uploader);
  installed.restore();
  EXPECT_NE(std::dynamic_pointer_cast<kit::CurlUploader>(kit::Uploader::shared()), nullptr);
}

class RecordingUploaderTest : public ManualClockTest {
 protected:
  kit::RecordingUploader uploader;
  std::vector<std::string> log;

  void send(const std::string& endpoint) {
    // The fields are the URL, an empty form that is filled below, and the headers.
    kit::UploadRequest request{"https://lab.example/api/tavu/" + endpoint, {}, {{"Accept", "application/json"}}};
    // A file part: its data, field name, file name and type. The part at 808 has only data and a
    // name, which is recorded with no file name or type.
    request.form.append("JPEG", "iosimage", "patientName.jpg", "image/jpg");
    request.form.append("55", "client_id");
    uploader.upload(
        request, [this, endpoint](double f) { log.push_back(endpoint + " progress " + std::to_string(int(f * 100))); },
        [this, endpoint](kit::UploadResult result) {
          if (auto* body = std::get_if<kit::Data>(&result)) log.push_back(endpoint + " reply " + *body);
          if (auto* error = std::get_if<URLError>(&result)) {
            log.push_back(endpoint + " error " + std::string(kit::toString(error->kind)));
          }
          if (auto* encoding = std::get_if<kit::UploadEncodingError>(&result)) {
            log.push_back(endpoint + " encoding " + encoding->description);
          }
        });
  }
};

TEST_F(RecordingUploaderTest, RecordsTheUploadAndDeliversProgressAndAnswersOnTheMainQueue) {
  send("patientordercollected");
  send("storemessage");
  send("storeorderconversation");

  auto first = uploader.recorded(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->request.url, "https://lab.example/api/tavu/patientordercollected");
  EXPECT_THAT(first->request.headers, ElementsAre(kit::HTTPHeader{"Accept", "application/json"}));
  ASSERT_EQ(first->request.form.parts().size(), 2u);
  EXPECT_EQ(first->request.form.parts()[0],
            (kit::MultipartFormData::Part{"iosimage", "JPEG", "patientName.jpg", "image/jpg"}));
  EXPECT_EQ(first->request.form.parts()[1],
            (kit::MultipartFormData::Part{"client_id", "55", std::nullopt, std::nullopt}));
  // With no memoryThreshold given, the request carries kUploadMemoryThreshold.
  EXPECT_EQ(first->request.memoryThreshold, kit::kUploadMemoryThreshold);

  uploader.reportProgress(0, 0.5);
  uploader.reportProgress(0, 1.0);
  uploader.respond(0, R"({"status":"OK"})");
  uploader.failEncoding(1, "disk full");
  // Progress, the reply and the encoding failure are all queued. None reaches the callbacks until
  // the clock runs.
  EXPECT_TRUE(log.empty());
  clock->runUntilIdle();
  EXPECT_THAT(log, ElementsAre("patientordercollected progress 50", "patientordercollected progress 100",
                               R"(patientordercollected reply {"status":"OK"})", "storemessage encoding disk full"));
  EXPECT_THAT(uploader.recorded(0)->progressReported, ElementsAre(0.5, 1.0));
  // Once upload 0 has its reply, further progress for it is refused.
  EXPECT_FALSE(uploader.reportProgress(0, 1.0));

  // The third upload was never answered, so after 60 seconds it fails with timedOut and nothing
  // remains pending.
  clock->advance(60);
  EXPECT_EQ(log.back(), "storeorderconversation error timedOut");
  EXPECT_TRUE(uploader.pending().empty());
}

}  // namespace
