// One request at a time in the two roads, as a single flight: while a request that changes the
// server's state is on its way, the same request (endpoint and content), from whichever screen,
// goes nowhere but joins it, and its handlers run with the first one's outcome; however the
// first ends, it can go again. A different request always goes. Reads are never joined.

#include <gtest/gtest.h>

#include "net/MultipartUpload.h"
#include "net/RequestInFlight.h"
#include "net/ServerRequest.h"
#include "support/AppHarness.h"
#include "support/StandInScreen.h"

using testsupport::AppHarness;

namespace {

enum class Road { form, upload };
enum class Ending { okReply, refusedReply, unreadableReply, transportFailure, timeOut, offline };

struct Sent {
  int handled = 0;
  int unreadable = 0;
  int finished = 0;
  int joined = 0;
};

struct File {
  std::string fileName;
  std::string bytes;
};

struct Request {
  std::string endpoint;
  FormFields fields = {{"tech_id", "7"}};
  std::vector<File> files = {};
};

void send(AppHarness& app, kit::ViewController& screen, Road road, const Request& request,
          const std::shared_ptr<Sent>& sent) {
  if (road == Road::form) {
    sendFormRequest(screen, request.endpoint, request.fields, [sent](const ServerReply&) { ++sent->handled; },
                    {.onUnreadableReply = [sent] { ++sent->unreadable; },
                     .onFinished = [sent] { ++sent->finished; },
                     .onJoined = [sent] { ++sent->joined; }});
  } else {
    MultipartUpload upload;
    upload.endpoint = request.endpoint;
    upload.parameters = request.fields;
    for (const auto& file : request.files) upload.files.push_back({file.bytes, "image", file.fileName, "image/jpeg"});
    upload.onFinished = [sent] { ++sent->finished; };
    upload.onJoined = [sent] { ++sent->joined; };
    uploadMultipart(screen, std::move(upload), [sent](const UploadReply&) { ++sent->handled; });
  }
  app.settle();
}

size_t sentCount(AppHarness& app, Road road, const std::string& endpoint) {
  return road == Road::form ? app.requests(endpoint).size() : [&] {
    size_t n = 0;
    for (const auto& upload : app.uploads()) n += upload.endpoint() == endpoint;
    return n;
  }();
}

void end(AppHarness& app, Road road, const std::string& endpoint, Ending ending) {
  if (ending == Ending::timeOut) {
    app.advance(60);
    return;
  }
  if (road == Road::form) {
    auto request = app.nextRequest(endpoint);
    switch (ending) {
      case Ending::okReply: request.reply({{"status", "OK"}}); break;
      case Ending::refusedReply: request.reply({{"status", "Failed"}, {"message", "No"}}); break;
      case Ending::unreadableReply: request.replyRaw("<html>502</html>"); break;
      default: request.failTransport(); break;
    }
    return;
  }
  auto upload = app.nextUpload(endpoint);
  switch (ending) {
    case Ending::okReply: upload.reply({{"status", "OK"}}); break;
    case Ending::refusedReply: upload.reply({{"status", "Failed"}, {"message", "No"}}); break;
    case Ending::unreadableReply: upload.replyRaw("<html>502</html>"); break;
    default: upload.failTransport(); break;
  }
}

bool onItsWay(const RequestContent& content) { return RequestFlight::onItsWay(content) != nullptr; }

}  // namespace

// Whoever asked for the same request while it was on its way hears how it ended, through its
// own handlers, as the one that sent it does; once it has ended, it goes again.
TEST(RequestInFlight, TheSameRequestJoinsTheFirstAndHearsHowItEnded) {
  for (Road road : {Road::form, Road::upload}) {
    for (Ending ending : {Ending::okReply, Ending::refusedReply, Ending::unreadableReply, Ending::transportFailure,
                          Ending::timeOut, Ending::offline}) {
      SCOPED_TRACE(testing::Message() << "road " << static_cast<int>(road) << ", ending " << static_cast<int>(ending));
      AppHarness app;
      app.launchSignedOut();
      auto& screen = *app.topController();
      auto other = std::make_shared<testsupport::StandInScreen>("Other");
      const Request request{"addpatientdata"};
      const auto content = RequestContent(request.endpoint).withFields(request.fields);
      auto first = std::make_shared<Sent>();
      auto second = std::make_shared<Sent>();
      if (ending == Ending::offline) {
        app.setOnline(false);
        send(app, screen, road, request, first);
        app.tapAlertAction("OK");
        app.setOnline(true);
        EXPECT_EQ(first->finished, 1);
      } else {
        send(app, screen, road, request, first);
        send(app, *other, road, request, second);
        send(app, screen, road, request, first);
        EXPECT_EQ(sentCount(app, road, request.endpoint), 1u) << "the same request went out while it was on its way";
        EXPECT_EQ(second->joined, 1);
        EXPECT_EQ(first->joined, 1) << "the screen that sent it asked again";
        EXPECT_EQ(second->finished, 0) << "nothing is heard before the first ends";
        EXPECT_FALSE(app.lastToast()) << "the road tells nobody: the form above it does";
        EXPECT_TRUE(onItsWay(content));
        end(app, road, request.endpoint, ending);
        EXPECT_EQ(second->handled, first->handled) << "the one that joined hears what the first heard";
        EXPECT_EQ(second->unreadable, first->unreadable);
        EXPECT_EQ(first->finished, 1) << "a screen that asked twice hears it once";
        EXPECT_EQ(second->finished, 1);
        EXPECT_EQ(first->handled,
                  (ending == Ending::okReply || (road == Road::form && ending == Ending::refusedReply)));
      }
      EXPECT_FALSE(onItsWay(content));
      const size_t before = sentCount(app, road, request.endpoint);
      auto again = std::make_shared<Sent>();
      send(app, *other, road, request, again);
      EXPECT_EQ(sentCount(app, road, request.endpoint), before + 1) << "once the first has ended it goes again";
      EXPECT_EQ(again->joined, 0);
      end(app, road, request.endpoint, Ending::okReply);
    }
  }
}

// What counts as the same request: the endpoint and the content, from whichever screen; the
// fields a form marks as filled in by itself (the position, the push id, the moment it took as
// it opened) are no content, and the same field set by the person is. A read is never joined.
TEST(RequestInFlight, OnlyTheSameStateChangeIsJoinedFromWhicheverScreen) {
  struct Case {
    const char* name;
    Road road;
    Request first;
    Request second;
    bool otherScreen;
    size_t sent;
  };
  auto at = [](const char* clientId, const char* lat, const char* lng) {
    return FormFields{{"tech_id", "7"}, {"client_id", clientId}, filledIn("latitude", lat), filledIn("longitude", lng)};
  };
  const FormFields client20 = at("20", "45.07", "7.68");
  const FormFields client21 = at("21", "45.07", "7.68");
  const FormFields client20Moved = at("20", "45.08", "7.7");
  auto drawn = [](const char* moment, bool opening, const char* notes) {
    return FormFields{{"order_id", "55"}, {"drawdate", moment, opening}, {"statusnotes", notes}};
  };
  const FormFields drawnAt = drawn("2024-03-05 10:00:00", true, "");
  const FormFields drawnLater = drawn("2024-03-05 10:00:41", true, "");
  const FormFields noted = drawn("2024-03-05 10:00:41", true, "Late");
  const FormFields setTo11 = drawn("2024-03-05 11:00:00", false, "");
  const FormFields setTo11Again = drawn("2024-03-05 11:00:00", false, "");
  const Case cases[] = {
      {"same change, same screen",
       Road::form,
       {"transferclients?", client20},
       {"transferclients?", client20},
       false,
       1},
      {"the same change from another screen (a pop-up opened again)",
       Road::form,
       {"transferclients?", client20},
       {"transferclients?", client20},
       true,
       1},
      {"another client's transfer from the same screen",
       Road::form,
       {"transferclients?", client20},
       {"transferclients?", client21},
       false,
       2},
      {"another client's transfer from another screen",
       Road::form,
       {"transferclients?", client20},
       {"transferclients?", client21},
       true,
       2},
      {"the same change from a little further on",
       Road::form,
       {"transferclients?", client20},
       {"transferclients?", client20Moved},
       true,
       1},
      {"the same change from a form opened a little later",
       Road::form,
       {"collectedstatus", drawnAt},
       {"collectedstatus", drawnLater},
       true,
       1},
      {"notes typed since", Road::form, {"collectedstatus", drawnAt}, {"collectedstatus", noted}, true, 2},
      {"a time the person set on the wheel",
       Road::form,
       {"collectedstatus", drawnAt},
       {"collectedstatus", setTo11},
       false,
       2},
      {"the same time set in a form opened again",
       Road::form,
       {"collectedstatus", setTo11},
       {"collectedstatus", setTo11Again},
       true,
       1},
      {"the same sign-in once the push id came",
       Road::form,
       {"checklogin", {{"email", "a"}, filledIn("player_id", "")}},
       {"checklogin", {{"email", "a"}, filledIn("player_id", "p-1")}},
       false,
       1},
      {"the same text split otherwise between the fields",
       Road::form,
       {"storemessage", {{"subject", "ab"}, {"message", "c"}}},
       {"storemessage", {{"subject", "a"}, {"message", "bc"}}},
       false,
       2},
      {"the text after \"?\" is content",
       Road::form,
       {"transferclients?", client20},
       {"transferclients?tech_id=7", client20},
       false,
       2},
      {"another change from the same screen",
       Road::form,
       {"transferclients?", client20},
       {"atservicehubupdate?", client20},
       false,
       2},
      {"a list read again", Road::form, {"dashboardorders"}, {"dashboardorders"}, false, 2},
      {"the position report again", Road::form, {"track_location"}, {"track_location"}, false, 2},
      {"the same upload from another screen",
       Road::upload,
       {"storemessage", {}, {{"image.jpeg", "\xFF\xD8one"}}},
       {"storemessage", {}, {{"image.jpeg", "\xFF\xD8one"}}},
       true,
       1},
      {"another photo with the same text",
       Road::upload,
       {"storemessage", {}, {{"image.jpeg", "\xFF\xD8one"}}},
       {"storemessage", {}, {{"image.jpeg", "\xFF\xD8two"}}},
       false,
       2},
      {"the same bytes under another file name",
       Road::upload,
       {"storemessage", {}, {{"a.pdf", "%PDF"}}},
       {"storemessage", {}, {{"b.pdf", "%PDF"}}},
       false,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.launchSignedOut();
    auto one = std::make_shared<testsupport::StandInScreen>("One");
    auto other = std::make_shared<testsupport::StandInScreen>("Other");
    auto sent = std::make_shared<Sent>();
    send(app, *one, c.road, c.first, sent);
    send(app, c.otherScreen ? *other : *one, c.road, c.second, sent);
    EXPECT_EQ(c.road == Road::form ? app.requests().size() : app.uploads().size(), c.sent);
    EXPECT_EQ(sent->joined, c.sent == 1 ? 1 : 0);
    app.allowUnansweredRequests();
  }
}

// A send that prepares its parts first is asked for at the tap: what asks for the same upload
// meanwhile joins it, and hears its reply once the road has sent it. Dropped before it was sent
// (the session shutting down), it lets the request go again.
TEST(RequestInFlight, AFlightAskedForAheadIsJoinedWhileItPrepares) {
  AppHarness app;
  app.launchSignedOut();
  auto& screen = *app.topController();
  auto other = std::make_shared<testsupport::StandInScreen>("Other");
  const auto content = RequestContent("collectnewpatientsdata").withFields({{"tech_id", "7"}});
  std::shared_ptr<RequestFlight> preparing;
  auto sent = std::make_shared<Sent>();
  auto waited = std::make_shared<Sent>();
  askForUpload(
      screen, content, [&](const std::shared_ptr<RequestFlight>& flight) { preparing = flight; },
      [sent](const RequestOutcome& outcome) { sent->handled += outcome.ending == RequestOutcome::Ending::reply; }, {});
  ASSERT_TRUE(preparing) << "it goes at once, to prepare";
  EXPECT_TRUE(onItsWay(content)) << "while the photos are prepared";
  askForUpload(
      *other, content, [](const std::shared_ptr<RequestFlight>&) { ADD_FAILURE() << "the same upload went twice"; },
      [waited](const RequestOutcome& outcome) { waited->handled += outcome.ending == RequestOutcome::Ending::reply; },
      {.onJoined = [waited] { ++waited->joined; }});
  EXPECT_EQ(waited->joined, 1);
  MultipartUpload upload;
  upload.endpoint = "collectnewpatientsdata";
  upload.parameters = {{"tech_id", "7"}};
  sendUploadAs(preparing, screen.weak_from_this(), std::move(upload));
  preparing.reset();
  app.settle();
  EXPECT_TRUE(onItsWay(content));
  app.nextUpload("collectnewpatientsdata").reply({{"status", "OK"}});
  EXPECT_EQ(sent->handled, 1);
  EXPECT_EQ(waited->handled, 1);
  EXPECT_FALSE(onItsWay(content));

  RequestFlight::ask(content, {}).reset();
  EXPECT_FALSE(onItsWay(content)) << "a flight dropped unsent lets the request go";
}

// ---- Lanes: the requests of one record take turns

namespace {

// A batch collection of order 55 at `time`, as a form names it.
FormFields batchAt(const char* time) {
  return {naming("order_id", "55"), {"drawdate", time}, filledIn("latitude", "45.07")};
}

struct Asked {
  std::string turns;  // one letter an ask: g goes, j joins, w waits its turn
  std::string heard;  // one entry an outcome heard: the draw time it answered, then "+" when followed
  std::vector<std::string> answered;
};

void ask(AppHarness& app, kit::ViewController& screen, const FormFields& fields, const std::shared_ptr<Asked>& asked) {
  const auto content = RequestContent("batchcollectdata").withFields(fields);
  sendFormRequestHearing(
      screen, "batchcollectdata", fields,
      [asked](const RequestOutcome& outcome) {
        asked->heard += outcome.reply ? outcome.reply->text("drawdate").value_or("?") : "-";
        asked->heard += outcome.followed ? "+ " : " ";
        asked->answered.push_back(outcome.answers);
      },
      {.onJoined = [asked] { asked->turns += 'j'; }, .onWaitsItsTurn = [asked] { asked->turns += 'w'; }});
  if (asked->turns.empty() || asked->turns.back() == ' ') asked->turns += 'g';
  asked->turns += ' ';
  app.settle();
}

// Answers the oldest batch request with the time it carried.
std::string answer(AppHarness& app) {
  auto request = app.nextRequest("batchcollectdata");
  const std::string time = request.field("drawdate").value_or("?");
  request.reply({{"status", "OK"}, {"drawdate", time}});
  return time;
}

}  // namespace

// The requests of one record reach the server in the order they were asked for, one at a time:
// a different one waits its turn, the latest waiting takes an earlier one's place, one equal to
// what is on its way with nothing waiting (or after a change turned back) joins it, and each that
// asked hears the outcome of the request that answers what it last asked for, told when a later
// one follows.
TEST(RequestInFlight, TheRequestsOfOneRecordTakeTurnsAndTheLastAskedIsTheLastSent) {
  struct Case {
    const char* name;
    std::vector<const char*> asks;  // draw times, from screens "1" and "2" alternately when `twoScreens`
    bool twoScreens;
    std::vector<const char*> sent;  // the times the server gets, in order
    const char* turns;
  };
  const Case cases[] = {
      {"the same request again", {"10", "10"}, false, {"10"}, "g j "},
      {"a correction waits its turn", {"10", "11"}, false, {"10", "11"}, "g w "},
      {"a correction turned back joins the first", {"10", "11", "10"}, false, {"10"}, "g w j "},
      {"the latest correction takes the waiting one's place", {"10", "11", "12"}, false, {"10", "12"}, "g w w "},
      {"a correction asked again joins the waiting one", {"10", "11", "11"}, false, {"10", "11"}, "g w j "},
      {"from a pop-up opened again", {"10", "11"}, true, {"10", "11"}, "g w "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.launchSignedOut();
    auto one = std::make_shared<testsupport::StandInScreen>("One");
    auto two = std::make_shared<testsupport::StandInScreen>("Two");
    auto asked = std::make_shared<Asked>();
    for (size_t i = 0; i < c.asks.size(); ++i) {
      ask(app, c.twoScreens && i % 2 ? *two : *one, batchAt(c.asks[i]), asked);
    }
    EXPECT_EQ(asked->turns, c.turns);
    EXPECT_EQ(app.requests("batchcollectdata").size(), 1u) << "only one at a time goes";
    std::vector<std::string> sent;
    while (app.unansweredRequestCount() > 0) sent.push_back(answer(app));
    EXPECT_EQ(sent, std::vector<std::string>(c.sent.begin(), c.sent.end()));
    // Whoever asked hears the last request once, and an earlier one as followed.
    ASSERT_FALSE(asked->answered.empty());
    EXPECT_EQ(asked->heard.substr(asked->heard.size() - 3), std::string(c.sent.back()) + " ");
    if (c.sent.size() > 1) EXPECT_EQ(asked->heard.substr(0, 4), std::string(c.sent.front()) + "+ ");
  }
}

// Records are lanes of their own: another order's collection, and a request that names no record
// (a message, a new patient), go at once beside one on its way. However the one on its way ends,
// the waiting one goes; dropped unsent, it takes the waiting one with it.
TEST(RequestInFlight, OtherRecordsGoAtOnceAndTheWaitingOneGoesHoweverTheFirstEnded) {
  for (Ending ending : {Ending::okReply, Ending::refusedReply, Ending::unreadableReply, Ending::transportFailure}) {
    SCOPED_TRACE(static_cast<int>(ending));
    AppHarness app;
    app.launchSignedOut();
    auto& screen = *app.topController();
    auto asked = std::make_shared<Asked>();
    ask(app, screen, batchAt("10"), asked);
    ask(app, screen, batchAt("11"), asked);
    ask(app, screen, {naming("order_id", "56"), {"drawdate", "12"}}, asked);
    auto sent = std::make_shared<Sent>();
    send(app, screen, Road::form, {"storemessage", {{"message", "a"}}}, sent);
    send(app, screen, Road::form, {"storemessage", {{"message", "b"}}}, sent);
    EXPECT_EQ(asked->turns, "g w g ");
    EXPECT_EQ(app.requests("batchcollectdata").size(), 2u);
    EXPECT_EQ(app.requests("storemessage").size(), 2u);
    end(app, Road::form, "batchcollectdata", ending);
    ASSERT_EQ(app.requests("batchcollectdata").size(), 3u) << "the waiting one did not go";
    EXPECT_EQ(app.requests("batchcollectdata").back().field("drawdate"), "11");
    app.allowUnansweredRequests();
  }
  AppHarness app;
  app.launchSignedOut();
  const auto first = RequestContent("batchcollectdata").withFields(batchAt("10"));
  const auto second = RequestContent("batchcollectdata").withFields(batchAt("11"));
  auto flight = RequestFlight::ask(first, {});
  bool wentAfter = false;
  auto waiting = RequestFlight::ask(second, [&](const std::shared_ptr<RequestFlight>&) { wentAfter = true; });
  EXPECT_EQ(waiting->turn(), RequestFlight::Turn::waitsItsTurn);
  waiting.reset();
  flight.reset();
  EXPECT_FALSE(wentAfter);
  EXPECT_FALSE(onItsWay(first));
  EXPECT_FALSE(onItsWay(second)) << "what waited behind a dropped flight is dropped with it";
  EXPECT_EQ(RequestFlight::ask(second, {})->turn(), RequestFlight::Turn::goes);
}
