// The uploads with files, through the recording uploader: the form as built, and what each
// answer leads to.

#include <gtest/gtest.h>

#include "net/MultipartUpload.h"
#include "support/AppHarness.h"

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::ToastSeen;

namespace {

MultipartUpload collectionUpload() {
  MultipartUpload upload;
  upload.endpoint = "collectnewpatientsdata";
  upload.files = {{"\xFF\xD8 jpeg one\0\x01", "attachment[]", "17_img0.jpg", "image/jpg"},
                  {"\xFF\xD8 jpeg two", "attachment[]", "18_img1.jpg", "image/jpg"}};
  upload.parameters = {{"tech_id", "7"}, {"client_id", "12"}, {"notes", "a&b=c ü"}};
  upload.showProgress = true;
  upload.toastEncodingFailure = true;
  return upload;
}

// Counts how often the success handler ran and keeps the message of its last reply; failures must
// leave successes at zero.
struct Result {
  int successes = 0;
  std::string message;
};

// The result is shared with the handler so it outlives this call. Settling runs the main queue, so
// the upload is recorded before a test asks for it with nextUpload.
std::shared_ptr<Result> start(AppHarness& app, MultipartUpload upload) {
  auto result = std::make_shared<Result>();
  uploadMultipart(*app.topController(), std::move(upload), [result](const UploadReply& reply) {
    ++result->successes;
    result->message = reply.message;
  });
  app.settle();
  return result;
}

}  // namespace

// Pins the URL (base plus endpoint), the exact pair of headers and the in-memory encoding
// threshold of 10,000,000 bytes.
TEST(MultipartUpload, FilePartsGoFirstInOrderThenTheTextPartsWithTheTwoHeaders) {
  AppHarness app;
  app.launchSignedOut();
  start(app, collectionUpload());

  auto upload = app.nextUpload("collectnewpatientsdata");
  EXPECT_EQ(upload.url(), "https://lab.example.test/api/tavu/collectnewpatientsdata");
  EXPECT_EQ(upload.headers(),
            (kit::HTTPHeaders{{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}}));
  EXPECT_EQ(upload.memoryThreshold(), 10'000'000u);
  using Part = kit::MultipartFormData::Part;
  // File parts come first in the order given, then text parameters in their order; text parts have
  // no file name or type.
  EXPECT_EQ(upload.parts(), (std::vector<Part>{
                                {"attachment[]", "\xFF\xD8 jpeg one", "17_img0.jpg", "image/jpg"},
                                {"attachment[]", "\xFF\xD8 jpeg two", "18_img1.jpg", "image/jpg"},
                                {"tech_id", "7", std::nullopt, std::nullopt},
                                {"client_id", "12", std::nullopt, std::nullopt},
                                {"notes", "a&b=c ü", std::nullopt, std::nullopt},
                            }));
  // Answering ends the upload so no task is left pending when the harness goes.
  upload.reply({{"status", "OK"}, {"message", "Collected"}});
}

// With afterParameters the same builder appends the file parts last: tech_id, message, then image.
TEST(MultipartUpload, MessageAttachmentsGoAfterTheTextParts) {
  AppHarness app;
  app.launchSignedOut();
  MultipartUpload message;
  message.endpoint = "storemessage";
  message.files = {{"jpeg", "image", "image.jpeg", "image/jpeg"}};
  message.filesPlace = FilePartsPlace::afterParameters;
  message.parameters = {{"tech_id", "7"}, {"message", "hello"}};
  start(app, message);
  auto upload = app.nextUpload("storemessage");
  EXPECT_EQ(upload.partNames(), (std::vector<std::string>{"tech_id", "message", "image"}));
  upload.reply({{"status", "OK"}});
}

TEST(MultipartUpload, ProgressShowsOnTheOverlayAndSuccessHandsOverTheMessage) {
  AppHarness app;
  app.launchSignedOut();
  auto result = start(app, collectionUpload());
  auto upload = app.nextUpload("collectnewpatientsdata");
  // Before any progress is reported the overlay only spins; the first fraction switches it to a
  // determinate bar holding that value.
  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::spinning);
  upload.progress(0.25);
  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::progress);
  EXPECT_DOUBLE_EQ(kit::ProgressOverlay::shared().progress(), 0.25);

  // An OK reply stops the overlay, runs success once with the reply's message, prints a "result: "
  // line and shows no toast.
  upload.reply({{"status", "OK"}, {"message", "Collected"}});
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(result->successes, 1);
  EXPECT_EQ(result->message, "Collected");
  EXPECT_TRUE(app.consoleContains("result: "));
  EXPECT_FALSE(app.lastToast());

  bool ok = false;
  // The result alert has an empty title, the message as text and one OK button whose tap runs the
  // given closure.
  showUploadResultAlert(*app.topController(), result->message, [&ok] { ok = true; });
  app.settle();
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "Collected", {"OK"}}));
  app.tapAlertAction("OK");
  EXPECT_TRUE(ok);
}

// Offline, nothing is recorded as uploaded, the overlay never shows, and the connection alert is
// raised instead of any toast.
TEST(MultipartUpload, OfflineShowsItsOwnAlertAndSendsNothing) {
  AppHarness app;
  app.launchSignedOut();
  app.setOnline(false);
  start(app, collectionUpload());
  EXPECT_TRUE(app.uploads().empty());
  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::hidden);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Alert", "Internet Connection not Available!", {"OK"}}));
}

// One failure case: a test name, how the recorded upload is answered, the fallback text used when
// a reply has no message, the toast expected (or none) and a substring the console must contain.
struct UploadAnswer {
  const char* name;
  std::function<void(const testsupport::UploadSeen&)> answer;
  std::string missingMessageText;
  std::optional<ToastSeen> toast;
  const char* consoleMentions;
};

class MultipartUploadFailure : public ::testing::TestWithParam<UploadAnswer> {};

// Every failure stops the overlay, never runs success and never raises an alert; only the toast
// differs between cases.
TEST_P(MultipartUploadFailure, StopsTheOverlayRunsNoSuccessAndShowsOnlyWhatItShould) {
  AppHarness app;
  app.launchSignedOut();
  auto upload = collectionUpload();
  upload.missingMessageText = GetParam().missingMessageText;
  auto result = start(app, upload);
  GetParam().answer(app.nextUpload("collectnewpatientsdata"));
  EXPECT_EQ(result->successes, 0);
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(app.lastToast(), GetParam().toast);
  EXPECT_EQ(app.alert(), nullptr);
  EXPECT_TRUE(app.consoleContains(GetParam().consoleMentions));
}

// Expected failure toasts last 3 seconds in the centre, e.g. toast3s("Odd") is {"Odd", 3.0,
// centre}.
const ToastSeen toast3s(const char* text) { return ToastSeen{text, 3.0, kit::ToastPosition::centre}; }

INSTANTIATE_TEST_SUITE_P(Answers, MultipartUploadFailure,
                         ::testing::Values(UploadAnswer{"statusFail",
                                                        [](auto& u) {
                                                          // A status other than OK is a failure, and the
                                                          // server's message is toasted.
                                                          u.reply({{"status", "Fail"}, {"message", "Missing photo"}});
                                                        },
                                                        "", toast3s("Missing photo"), "result: "},
                                           UploadAnswer{"statusMissingIsAFailure",
                                                        [](auto& u) {
                                                          // A reply with no status is also a failure; its
                                                          // message is still toasted.
                                                          u.reply({{"message", "Odd"}});
                                                        },
                                                        "", toast3s("Odd"), "result: "},
                                           UploadAnswer{"messageMissingWithoutFallback",
                                                        [](auto& u) {
                                                          // No message and an empty fallback text: nothing is
                                                          // toasted, only printed.
                                                          u.reply({{"status", "Fail"}});
                                                        },
                                                        "", std::nullopt, "result: "},
                                           UploadAnswer{"messageMissingWithFallback",
                                                        [](auto& u) {
                                                          // The fallback text stands in for the absent
                                                          // message. Unreadable bodies below get no toast even
                                                          // with a fallback set, only a parse-error line.
                                                          u.reply({{"status", "Fail"}});
                                                        },
                                                        "Something wrong", toast3s("Something wrong"), "result: "},
                                           UploadAnswer{"notAnObject", [](auto& u) { u.replyRaw("<html>500</html>"); },
                                                        "Something wrong", std::nullopt, "Json parse error: "},
                                           UploadAnswer{"emptyBody", [](auto& u) { u.replyRaw(""); }, "Something wrong",
                                                        std::nullopt, "Json parse error: "},
                                           UploadAnswer{"transportError", [](auto& u) { u.failTransport(); }, "",
                                                        std::nullopt, "multipart upload error: "},
                                           UploadAnswer{"encodingError",
                                                        [](auto& u) { u.failEncoding("No space left on device"); }, "",
                                                        toast3s("No space left on device"),
                                                        "multipart upload encodingError: No space left on device"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A message upload left at the defaults (no files, no parameters, no toast flag) prints the
// encoding error but shows no toast, and still stops the overlay.
TEST(MultipartUpload, EncodingFailureIsPrintedButNotToastedForTheMessageUploads) {
  AppHarness app;
  app.launchSignedOut();
  MultipartUpload message;
  message.endpoint = "storemessage";
  auto result = start(app, message);
  app.nextUpload("storemessage").failEncoding("disk full");
  EXPECT_TRUE(app.consoleContains("multipart upload encodingError: disk full"));
  EXPECT_FALSE(app.lastToast());
  EXPECT_FALSE(app.overlayRunning());
}
