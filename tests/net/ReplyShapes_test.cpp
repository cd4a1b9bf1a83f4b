// Every reply shape over the same table of answers: what runs, what the technician sees, and
// that the overlay always ends.

#include <gtest/gtest.h>

#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "support/AppHarness.h"

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::RequestSeen;

namespace {

// The three reply handlers under test; the enum order must match the names in caseName.
enum class Shape { messageFirst, statusFirst, messageOnly };

// Filled in by the callbacks and the screen after the answer; the defaulted equality compares all
// five members, so an unexpected toast or alert fails a case.
struct Outcome {
  bool success = false;
  bool failure = false;
  bool unreadable = false;
  std::optional<std::string> toast;  // the last toast seen
  std::optional<AlertSeen> alert;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Lets gtest print both sides of a failed Outcome comparison readably.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "{success " << o.success << ", failure " << o.failure << ", unreadable " << o.unreadable << ", toast "
     << (o.toast ? "\"" + *o.toast + "\"" : std::string("none")) << ", alert ";
  if (o.alert) return os << *o.alert << "}";
  return os << "none}";
}

// One answer and the outcome expected from each of the three handlers.
struct ReplyCase {
  const char* name;
  std::function<void(AppHarness&, const RequestSeen&)> answer;
  Outcome messageFirst;
  Outcome statusFirst;
  Outcome messageOnly;
};

// Replies with the body as a JSON value; raw below sends the text as is with status 502.
auto json(nlohmann::json body) {
  return [body](AppHarness&, const RequestSeen& r) { r.reply(body); };
}
auto raw(std::string body) {
  return [body](AppHarness&, const RequestSeen& r) { r.replyRaw(body, 502); };
}

// Title "Result" and button "Ok" match what the test passes to handleMessageOnlyReply; a missing
// message gives an alert with no text.
AlertSeen resultAlert(std::optional<std::string> message) { return AlertSeen{"Result", std::move(message), {"Ok"}}; }

// No callback, toast or alert; unreadable below sets only the unreadable flag.
const Outcome nothing{};
const Outcome unreadable{false, false, true, std::nullopt, std::nullopt};

// Status is compared case-sensitively: "ok" is not success, and status-first runs its failure and
// toasts. A missing or non-text status runs neither handler. Message-only shows its alert for any
// object, even an empty one. Lists, bare text, HTML and empty bodies are unreadable for every
// shape; transport errors and a 60-second silence run no callback at all.
const ReplyCase kCases[] = {
    {"statusOK",
     json({{"status", "OK"}, {"message", "Saved"}}),
     {true, false, false, "Saved", {}},
     {true, false, false, {}, {}},
     {false, false, false, {}, resultAlert("Saved")}},
    {"lowerCaseOk",
     json({{"status", "ok"}, {"message", "Nope"}}),
     {false, false, false, "Nope", {}},
     {false, true, false, "Nope", {}},
     {false, false, false, {}, resultAlert("Nope")}},
    {"statusMissing",
     json({{"message", "Hi"}}),
     {false, false, false, "Hi", {}},
     nothing,
     {false, false, false, {}, resultAlert("Hi")}},
    {"statusNotText",
     json({{"status", 1}, {"message", "Hi"}}),
     {false, false, false, "Hi", {}},
     nothing,
     {false, false, false, {}, resultAlert("Hi")}},
    {"messageMissing",
     json({{"status", "Fail"}}),
     nothing,
     {false, true, false, {}, {}},
     {false, false, false, {}, resultAlert(std::nullopt)}},
    {"messageNotText",
     json({{"status", "OK"}, {"message", 5}}),
     {true, false, false, {}, {}},
     {true, false, false, {}, {}},
     {false, false, false, {}, resultAlert(std::nullopt)}},
    {"emptyObject",
     json(nlohmann::json::object()),
     nothing,
     nothing,
     {false, false, false, {}, resultAlert(std::nullopt)}},
    {"jsonList", json({1, 2}), unreadable, unreadable, unreadable},
    {"bareJsonText", raw("\"OK\""), unreadable, unreadable, unreadable},
    {"htmlErrorPage", raw("<html><body>502 Bad Gateway</body></html>"), unreadable, unreadable, unreadable},
    {"emptyBody", raw(""), unreadable, unreadable, unreadable},
    {"transportError", [](AppHarness&, const RequestSeen& r) { r.failTransport(); }, nothing, nothing, nothing},
    {"noAnswerForSixtySeconds", [](AppHarness& app, const RequestSeen&) { app.advance(60); }, nothing, nothing,
     nothing},
};

// Indexes the names by the enum's value, e.g. statusOK with Shape::statusFirst gives
// "statusOK_statusFirst".
std::string caseName(const ReplyCase& c, Shape shape) {
  const char* shapes[] = {"messageFirst", "statusFirst", "messageOnly"};
  return std::string(c.name) + "_" + shapes[static_cast<int>(shape)];
}

}  // namespace

class ReplyShapes : public ::testing::TestWithParam<std::tuple<ReplyCase, Shape>> {};

// Each case runs against each shape; the shape picks which handler the reply callback calls, with
// default toast options.
TEST_P(ReplyShapes, RunTheRightPathShowTheRightThingAndAlwaysEndTheOverlay) {
  const auto& [c, shape] = GetParam();
  AppHarness app;
  app.launchSignedOut();
  auto screen = app.topController();
  auto outcome = std::make_shared<Outcome>();
  sendFormRequest(*screen, "anything", {{"tech_id", "7"}},
                  [screen, shape, outcome](const ServerReply& reply) {
                    auto success = [outcome] { outcome->success = true; };
                    auto failure = [outcome] { outcome->failure = true; };
                    switch (shape) {
                      case Shape::messageFirst: handleMessageFirstReply(*screen, reply, {}, success); break;
                      case Shape::statusFirst: handleStatusFirstReply(*screen, reply, {}, success, failure); break;
                      case Shape::messageOnly: handleMessageOnlyReply(*screen, reply, "Result", "Ok"); break;
                    }
                  },
                  {.onUnreadableReply = [outcome] { outcome->unreadable = true; }});
  auto request = app.nextRequest("anything");
  EXPECT_TRUE(app.overlayRunning());

  c.answer(app, request);

  // Read only after the answer, so it holds what that answer caused.
  if (auto toast = app.lastToast()) outcome->toast = toast->message;
  outcome->alert = app.alertSeen();
  const Outcome& expected = shape == Shape::messageFirst  ? c.messageFirst
                            : shape == Shape::statusFirst ? c.statusFirst
                                                          : c.messageOnly;
  EXPECT_EQ(*outcome, expected);
  EXPECT_FALSE(app.overlayRunning());
  if (expected.unreadable) {
    EXPECT_TRUE(app.consoleContains("Json parse error: "));
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyShapes,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Shape::messageFirst, Shape::statusFirst,
                                                              Shape::messageOnly)),
                         [](const auto& test) { return caseName(std::get<0>(test.param), std::get<1>(test.param)); });

// The given duration and position are used for the failure toast, which is gone once 1.3 seconds
// have passed.
TEST(ReplyShapesDetail, MessageFirstFailureShowsTheMessageAgainWithTheSameDurationAndPlace) {
  AppHarness app;
  app.launchSignedOut();
  auto screen = app.topController();
  sendFormRequest(*screen, "x", {}, [screen](const ServerReply& reply) {
    handleMessageFirstReply(*screen, reply, {{1.3, kit::ToastPosition::bottom}}, [] {});
  });
  app.nextRequest("x").reply({{"status", "Fail"}, {"message", "Refused"}});
  EXPECT_EQ(app.toastOnScreen(), (testsupport::ToastSeen{"Refused", 1.3, kit::ToastPosition::bottom}));
  app.advance(1.3);
  EXPECT_FALSE(app.toastOnScreen());
}

TEST(ReplyShapesDetail, StatusFirstFailureCanShowAFixedTextInsteadOfTheMessage) {
  AppHarness app;
  app.launchSignedOut();
  auto screen = app.topController();
  sendFormRequest(*screen, "x", {}, [screen](const ServerReply& reply) {
    // Empty failure handler; the fixed text replaces the absent message in the toast.
    handleStatusFirstReply(
        *screen, reply, {{0.8, kit::ToastPosition::centre}}, [] {}, {}, "No Records found");
  });
  app.nextRequest("x").reply({{"status", "Fail"}});
  EXPECT_EQ(app.lastToast(), (testsupport::ToastSeen{"No Records found", 0.8, kit::ToastPosition::centre}));
}

TEST(ReplyShapesDetail, MessageOnlyButtonRunsTheEndpointsActionAndTheReplyIsPrinted) {
  AppHarness app;
  app.launchSignedOut();
  auto screen = app.topController();
  bool tapped = false;
  sendFormRequest(*screen, "x", {}, [screen, &tapped](const ServerReply& reply) {
    handleMessageOnlyReply(*screen, reply, "", "Ok", [&tapped] { tapped = true; });
  });
  app.nextRequest("x").reply({{"message", "Transferred"}, {"extra", {1, 2}}});
  // The whole reply is printed as JSON; nlohmann's objects sort their keys, so extra comes before
  // message.
  EXPECT_TRUE(app.consoleContains(R"({"extra":[1,2],"message":"Transferred"})"));
  // The button runs the action given, and the alert is dismissed afterwards.
  app.tapAlertAction("Ok");
  EXPECT_TRUE(tapped);
  EXPECT_EQ(app.alert(), nullptr);
}
