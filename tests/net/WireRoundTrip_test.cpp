// The two roads over the real libcurl session and uploader to a server on this machine: the
// bytes a server receives, read back by an independent multipart parser.

#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/Reachability.h"
#include "kit/net/URLSession.h"
#include "kit/net/Uploader.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/ViewController.h"
#include "net/MultipartUpload.h"
#include "net/ServerRequest.h"
#include "support/LoopbackServer.h"
#include "support/MultipartParser.h"
#include "support/fakes/FakeReachability.h"

namespace {

// Each install's previous service is kept in `installs_` and put back by restoreAll in TearDown.
// Reachability is faked as online so the connectivity check never stops a request. The API base
// URL points at the loopback server, so an endpoint name arrives as /api/tavu/<name>.
class WireRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    installs_.add(kit::Clock::install(nullptr));
    installs_.add(kit::DispatchQueue::installFactory(nullptr));
    // The test thread becomes the main queue's thread, so runUntil below is what delivers reply
    // callbacks. Clearing drops work left by an earlier test.
    kit::MainQueue::adoptCurrentThreadAsMain();
    kit::MainQueue::main().clear();
    installs_.add(kit::Reachability::install(std::make_shared<kit::FakeReachability>(true)));
    installs_.add(kit::URLSession::install(nullptr));
    installs_.add(kit::Uploader::install(nullptr));
    AppSettings settings;
    settings.apiBaseURL = server.url("/api/tavu/");
    installs_.add(AppSettings::install(settings));
  }
  void TearDown() override {
    // Pending main-queue work and the shared overlay are cleared before the services are restored,
    // so nothing from this test runs or shows during the next one.
    kit::MainQueue::main().clear();
    kit::ProgressOverlay::shared().reset();
    installs_.restoreAll();
  }
  kit::ServiceInstalls installs_;

  // Every request gets the same JSON success reply, and its "Received" message is what the tests
  // wait for.
  testsupport::LoopbackServer server{[](const testsupport::CapturedRequest&) {
    return testsupport::CannedResponse{
        200, {{"Content-Type", "application/json"}}, R"({"status":"OK","message":"Received"})"};
  }};
  // The screen passed to each send as the one showing the progress overlay.
  std::shared_ptr<kit::ViewController> screen = kit::ViewController::make();
};

}  // namespace

// The body keeps the given field order, and an empty value still appears as "player_id=". Space
// becomes '+', while '&', '@' and '=' are percent-escaped, and ü is sent as its two UTF-8 bytes
// %C3%BC. Only one Content-Type header value is expected.
TEST_F(WireRoundTrip, FormRequestArrivesWithOneContentTypeAndTheFieldsWhole) {
  std::optional<std::string> message;
  bool onMainThread = false;
  sendFormRequest(*screen, "checklogin", {{"email", "a b&c@lab.example"}, {"password", "p=w ü"}, {"player_id", ""}},
                  [&](const ServerReply& reply) {
                    onMainThread = kit::MainQueue::isMainThread();
                    message = reply.message();
                  });
  // Pumps the main queue until the reply handler has stored the message, with 20 as the limit. The
  // handler records whether it ran on the main thread.
  ASSERT_TRUE(kit::MainQueue::main().runUntil([&] { return message.has_value(); }, 20));
  EXPECT_EQ(message, "Received");
  EXPECT_TRUE(onMainThread);

  auto received = server.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/api/tavu/checklogin");
  EXPECT_EQ(received[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(received[0].body, "email=a+b%26c%40lab.example&password=p%3Dw+%C3%BC&player_id=");
}

// The file part comes first, then the parameters in the order they were listed. A value holding
// CRLF and '&' comes back byte for byte because parts are framed by the boundary, not escaped.
TEST_F(WireRoundTrip, MultipartUploadArrivesPartByPartInTheOrderBuilt) {
  MultipartUpload upload;
  upload.endpoint = "patientordercollected";
  // The explicit length keeps the embedded NUL and the bytes after it, which a plain C-string
  // constructor would cut off.
  upload.files = {{std::string("\xFF\xD8\xFF\xE0 photo\0bytes", 17), "iosimage", "patientName.jpg", "image/jpg"}};
  upload.parameters = {{"tech_id", "7"}, {"statusnotes", "line one\r\nline two & more"}, {"status", "5"}};
  std::optional<std::string> message;
  uploadMultipart(*screen, upload, [&message](const UploadReply& reply) { message = reply.message; });
  ASSERT_TRUE(kit::MainQueue::main().runUntil([&] { return message.has_value(); }, 30));
  EXPECT_EQ(message, "Received");

  auto received = server.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].target, "/api/tavu/patientordercollected");
  EXPECT_EQ(received[0].header("Accept"), "application/json");
  auto contentType = received[0].header("Content-Type").value_or("");
  // rfind at position 0 is a prefix test. The boundary that follows is read back by the parser
  // below.
  EXPECT_EQ(contentType.rfind("multipart/form-data; boundary=", 0), 0u) << contentType;

  auto parsed = testsupport::parseMultipartWithContentType(contentType, received[0].body);
  ASSERT_FALSE(parsed.error) << *parsed.error;
  ASSERT_EQ(parsed.parts.size(), 4u);
  EXPECT_EQ(parsed.parts[0].name, "iosimage");
  EXPECT_EQ(parsed.parts[0].fileName, "patientName.jpg");
  EXPECT_EQ(parsed.parts[0].mimeType(), "image/jpg");
  EXPECT_EQ(parsed.parts[0].body, std::string("\xFF\xD8\xFF\xE0 photo\0bytes", 17));
  EXPECT_EQ(parsed.parts[1].name, "tech_id");
  EXPECT_EQ(parsed.parts[1].body, "7");
  // Plain parameters carry neither a file name nor a per-part content type.
  EXPECT_FALSE(parsed.parts[1].fileName);
  EXPECT_FALSE(parsed.parts[1].contentType);
  EXPECT_EQ(parsed.parts[2].name, "statusnotes");
  EXPECT_EQ(parsed.parts[2].body, "line one\r\nline two & more");
  EXPECT_EQ(parsed.parts[3].name, "status");
  EXPECT_EQ(parsed.parts[3].body, "5");
}

// A base URL using plain http to a non-local host is refused before any connection is made. The
// overlay is shown as the send starts, then leaves its spinning state when the refusal comes back
// as a transport failure. Neither the reply handler nor onUnreadableReply runs, and the loopback
// server sees no request.
TEST_F(WireRoundTrip, PlainHttpToAnotherMachineIsRefusedBeforeAnythingIsSent) {
  AppSettings settings;
  settings.apiBaseURL = "http://lab.example.invalid/api/tavu/";
  auto installed = AppSettings::install(settings);
  bool handled = false;
  sendFormRequest(*screen, "checklogin", {{"email", "dana@lab.example"}, {"password", "secret"}},
                  [&handled](const ServerReply&) { handled = true; },
                  {.onUnreadableReply = [&handled] { handled = true; }});
  EXPECT_TRUE(kit::ProgressOverlay::shared().isVisible());
  // The refusal comes back as a transport failure: the overlay stops and nothing else happens.
  ASSERT_TRUE(kit::MainQueue::main().runUntil(
      [] { return kit::ProgressOverlay::shared().state() != kit::ProgressOverlay::State::spinning; }, 20));
  EXPECT_FALSE(handled);
  EXPECT_TRUE(server.requests().empty());
}
