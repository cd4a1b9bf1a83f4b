// The request convention as the server and the technician see it: what goes on the wire, and
// what each kind of answer (or no answer) leads to.

#include <gtest/gtest.h>

#include "kit/ui/NavigationController.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "support/AppHarness.h"

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::ToastSeen;

namespace {

// What the handlers of one request did, in order.
struct Calls {
  // Tests sendFormRequest and the reply helpers against a simulated app in which requests are
  // recorded and answered by hand. The send helper wraps each call with counting handlers held in
  // a shared Calls object, because the handlers run only later, when the test answers. The cases
  // cover the URL, header, timeout and form-encoded body, refusal when offline, skipped checks,
  // the 60-second timeout, several requests in flight, a screen kept alive by its pending request,
  // and onFinished after each kind of ending.
  std::vector<std::string> log;
  int replies = 0;
  int unreadable = 0;
};

void send(AppHarness& app, kit::ViewController& screen, const std::string& endpoint, FormFields fields,
          std::shared_ptr<Calls> calls, FormRequestOptions options = {}) {
  // send replaces any onUnreadableReply passed in options, so unreadable replies are always
  // counted in calls.
  options.onUnreadableReply = [calls] { ++calls->unreadable; };
  sendFormRequest(
      screen, endpoint, std::move(fields), [calls](const ServerReply&) { ++calls->replies; }, std::move(options));
  app.settle();
}

}  // namespace

TEST(FormRequest, GoesOutAsOneFormPostWithTheFieldsInOrderAndEachValueWhole) {
  AppHarness app;
  app.launchSignedOut();
  auto calls = std::make_shared<Calls>();
  send(app, *app.topController(), "patientslist",
       {{"tech_id", "7"}, {"notes", "a&b=c d+e ü %41"}, {"empty", ""}, {"z", "1"}}, calls);

  auto request = app.nextRequest("patientslist");
  EXPECT_EQ(request.url(), "https://lab.example.test/api/tavu/patientslist");
  EXPECT_EQ(request.method(), "POST");
  EXPECT_EQ(request.headers(), (kit::HTTPHeaders{{"Content-Type", "application/x-www-form-urlencoded"}}));
  EXPECT_EQ(request.timeout(), 60.0);
  // Fields keep their given order. Reserved characters are percent-encoded and a space becomes +.
  // ü becomes its two UTF-8 bytes, %C3%BC, and a literal %41 becomes %2541, so fields() reads each
  // value back whole. An empty value still sends its name and =.
  EXPECT_EQ(request.body(), "tech_id=7&notes=a%26b%3Dc+d%2Be+%C3%BC+%2541&empty=&z=1");
  EXPECT_EQ(request.fields(),
            (kit::FormFields{{"tech_id", "7"}, {"notes", "a&b=c d+e ü %41"}, {"empty", ""}, {"z", "1"}}));
  app.reply({{"status", "OK"}});
  EXPECT_EQ(calls->replies, 1);
}

TEST(FormRequest, EndpointTextIsAppendedUnchangedAndNoFieldsMeansAnEmptyBody) {
  AppHarness app;
  app.launchSignedOut();
  auto calls = std::make_shared<Calls>();
  // The endpoint text, including a trailing ? or a query, is appended to the base path unchanged.
  // With no fields the body stays empty, even when the endpoint itself carries tech_id.
  send(app, *app.topController(), "transferclients?", {{"tech_id", "7"}}, calls);
  send(app, *app.topController(), "maproute?tech_id=7", {}, calls);

  auto transfer = app.nextRequest("transferclients?");
  EXPECT_EQ(transfer.url(), "https://lab.example.test/api/tavu/transferclients?");
  EXPECT_EQ(transfer.body(), "tech_id=7");
  transfer.reply({{"status", "OK"}});
  auto route = app.nextRequest("maproute");
  EXPECT_EQ(route.url(), "https://lab.example.test/api/tavu/maproute?tech_id=7");
  EXPECT_EQ(route.body(), "");
  route.reply({{"status", "OK"}});
  EXPECT_EQ(calls->replies, 2);
}

TEST(FormRequest, OfflineShowsTheNoConnectionAlertAndSendsNothing) {
  AppHarness app;
  app.launchSignedOut();
  app.setOnline(false);
  auto calls = std::make_shared<Calls>();
  send(app, *app.topController(), "dashboardorders", {{"tech_id", "7"}}, calls);

  // Offline, no request is recorded, the overlay stays hidden and no handler runs; only the alert
  // with OK appears, and tapping OK dismisses it.
  EXPECT_TRUE(app.requests().empty());
  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::hidden);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");
  EXPECT_EQ(app.alert(), nullptr);
  EXPECT_EQ(calls->replies + calls->unreadable, 0);
}

TEST(FormRequest, WithoutTheConnectivityCheckAndOverlayItGoesOutOfflineAndFailsSilently) {
  AppHarness app;
  app.launchSignedOut();
  app.setOnline(false);
  auto calls = std::make_shared<Calls>();
  // With both options off, the request goes out even offline. A notConnected transport failure
  // then shows no alert and no toast, and no handler runs.
  send(app, *app.topController(), "servicehub", {{"tech_id", "7"}}, calls,
       {.checkConnectivity = false, .showOverlay = false});

  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::hidden);
  app.nextRequest("servicehub");
  app.failTransport(kit::URLError::Kind::notConnected);
  EXPECT_EQ(app.alert(), nullptr);
  EXPECT_FALSE(app.lastToast());
  EXPECT_EQ(calls->replies + calls->unreadable, 0);
}

TEST(FormRequest, ServerThatNeverAnswersKeepsTheOverlayForSixtySecondsThenShowsNothing) {
  AppHarness app;
  app.launchSignedOut();
  auto calls = std::make_shared<Calls>();
  send(app, *app.topController(), "dashboardorders", {{"tech_id", "7"}}, calls);

  // The overlay is still running at 59.9 seconds and stops at 60, matching the request timeout.
  // The timed-out request then no longer counts as unanswered, and nothing is shown.
  app.advance(59.9);
  EXPECT_TRUE(app.overlayRunning());
  app.advance(0.1);
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_EQ(calls->replies + calls->unreadable, 0);
  EXPECT_EQ(app.alert(), nullptr);
  EXPECT_FALSE(app.lastToast());
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
}

TEST(FormRequest, SeveralRequestsInFlightEachGetTheirOwnHandlerAndTheFirstReplyStopsTheOverlay) {
  AppHarness app;
  app.launchSignedOut();
  auto screen = app.topController();
  auto order = std::make_shared<std::vector<std::string>>();
  for (const char* name : {"first", "second"}) {
    // Both requests share one screen. Each handler records its own name with the reply message, so
    // the order list shows which handler ran for which reply.
    sendFormRequest(*screen, name, {}, [order, screen, name](const ServerReply& reply) {
      order->push_back(std::string(name) + ":" + reply.message().value_or(""));
      handleStatusFirstReply(*screen, reply, {}, [] {});
    });
  }
  app.settle();
  auto first = app.nextRequest("first");
  auto second = app.nextRequest("second");
  second.reply({{"status", "OK"}, {"message", "two"}});
  // Answering the second request stops the overlay even though the first is still pending.
  EXPECT_NE(app.overlay(), kit::ProgressOverlay::State::spinning);  // stopped while "first" is pending
  first.reply({{"status", "OK"}, {"message", "one"}});
  EXPECT_EQ(*order, (std::vector<std::string>{"second:two", "first:one"}));
}

TEST(FormRequest, ScreenLeftBeforeItsReplyStaysAliveAndItsHandlerStillShowsTheToast) {
  AppHarness app;
  app.launchSignedOut();
  auto nav = app.navigation();
  auto client = std::make_shared<testsupport::StandInScreen>("ClientVC");
  nav->pushViewController(client, true);
  std::weak_ptr<kit::ViewController> weakClient = client;
  // The toast goes with the screen's view once the screen is gone, so it is read as it appears.
  std::optional<ToastSeen> shown;
  sendFormRequest(*client, "patientslist", {{"tech_id", "7"}},
                  [client = client.get(), &shown](const ServerReply& reply) {
                    handleMessageFirstReply(*client, reply, {{0.8, kit::ToastPosition::centre}}, [] {});
                    auto toast = kit::Toast::current();
                    if (toast) shown = ToastSeen{toast->message(), toast->duration(), toast->position()};
                  });
  client.reset();
  app.settle();
  nav->popViewController(true);
  app.settle();
  ASSERT_FALSE(weakClient.expired()) << "the pending request keeps its screen alive";

  app.nextRequest("patientslist").reply({{"status", "Fail"}, {"message", "No patients"}});
  EXPECT_EQ(shown, (ToastSeen{"No patients", 0.8, kit::ToastPosition::centre}));
  // Once the reply has been handled the last owner is released, so the screen is freed.
  EXPECT_TRUE(weakClient.expired()) << "the screen goes once its reply has been handled";
}

// onFinished runs once for every way a request can end, after the handler that ending runs and
// with the overlay already stopped where the convention stops it.
TEST(FormRequest, OnFinishedRunsOnceAfterEveryEnding) {
  enum class Ending { reply, unreadableReply, transportFailure, timeOut, offline };
  struct Case {
    Ending ending;
    std::vector<std::string> log;
  };
  // Only a reply or an unreadable reply runs a handler before onFinished. A transport failure, a
  // timeout and the offline alert each log onFinished alone.
  const std::vector<Case> cases = {
      {Ending::reply, {"reply", "finished"}},   {Ending::unreadableReply, {"unreadable", "finished"}},
      {Ending::transportFailure, {"finished"}}, {Ending::timeOut, {"finished"}},
      {Ending::offline, {"finished"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ending));
    AppHarness app;
    app.launchSignedOut();
    if (c.ending == Ending::offline) app.setOnline(false);
    auto log = std::make_shared<std::vector<std::string>>();
    // Records whether the overlay had already stopped when onFinished ran. It is not checked for
    // the plain reply case, whose handler here calls no reply helper.
    bool overlayStoppedFirst = true;
    sendFormRequest(*app.topController(), "dashboardorders", {{"tech_id", "7"}},
                    [log](const ServerReply&) { log->push_back("reply"); },
                    {.onUnreadableReply = [log] { log->push_back("unreadable"); },
                     .onFinished =
                         [log, &app, &overlayStoppedFirst] {
                           log->push_back("finished");
                           overlayStoppedFirst = !app.overlayRunning();
                         }});
    app.settle();
    switch (c.ending) {
      case Ending::reply: app.nextRequest("dashboardorders").reply({{"status", "OK"}}); break;
      case Ending::unreadableReply: app.nextRequest("dashboardorders").replyRaw("<html>"); break;
      case Ending::transportFailure: app.nextRequest("dashboardorders").failTransport(); break;
      case Ending::timeOut: app.advance(60); break;
      // For the offline case, the alert's OK is tapped before the log is read.
      case Ending::offline: app.tapAlertAction("OK"); break;
    }
    app.settle();
    EXPECT_EQ(*log, c.log);
    if (c.ending != Ending::reply) {
      EXPECT_TRUE(overlayStoppedFirst);
    }
  }
}
