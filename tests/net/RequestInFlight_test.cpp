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

// A send that prepares its parts first is on its way from the tap: what asks for the same
// upload meanwhile joins it, and hears its reply once the road has sent it. Dropped before it
// was sent (the session shutting down), it lets the request go again.
TEST(RequestInFlight, AFlightDepartedAheadIsJoinedWhileItPrepares) {
  AppHarness app;
  app.launchSignedOut();
  auto& screen = *app.topController();
  auto other = std::make_shared<testsupport::StandInScreen>("Other");
  const auto content = RequestContent("collectnewpatientsdata").withFields({{"tech_id", "7"}});
  auto flight = RequestFlight::depart(content);
  auto joined = RequestFlight::onItsWay(content);
  ASSERT_EQ(joined, flight) << "while the photos are prepared";
  auto sent = std::make_shared<Sent>();
  auto waited = std::make_shared<Sent>();
  MultipartUpload waiting;
  waiting.onJoined = [waited] { ++waited->joined; };
  joinUpload(*other, *joined, std::move(waiting), [waited](const UploadReply&) { ++waited->handled; });
  joined.reset();
  EXPECT_EQ(waited->joined, 1);
  MultipartUpload upload;
  upload.endpoint = "collectnewpatientsdata";
  upload.parameters = {{"tech_id", "7"}};
  upload.flight = flight;
  flight.reset();
  uploadMultipart(screen, std::move(upload), [sent](const UploadReply&) { ++sent->handled; });
  app.settle();
  EXPECT_TRUE(onItsWay(content));
  app.nextUpload("collectnewpatientsdata").reply({{"status", "OK"}});
  EXPECT_EQ(sent->handled, 1);
  EXPECT_EQ(waited->handled, 1);
  EXPECT_FALSE(onItsWay(content));

  RequestFlight::depart(content).reset();
  EXPECT_FALSE(onItsWay(content)) << "a flight dropped unsent lets the request go";
}
