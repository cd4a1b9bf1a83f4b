// One request at a time in the two roads: while a request that changes the server's state is on
// its way, the same request (endpoint and content), from whichever screen, goes nowhere and the
// person is told; however the first ends, it can go again. A different request always goes.
// Reads are never held back.

#include <gtest/gtest.h>

#include "net/MultipartUpload.h"
#include "net/RequestInFlight.h"
#include "net/ServerRequest.h"
#include "support/AppHarness.h"
#include "support/StandInScreen.h"

using testsupport::AppHarness;
using testsupport::ToastSeen;

namespace {

enum class Road { form, upload };
enum class Ending { okReply, refusedReply, unreadableReply, transportFailure, timeOut, offline };

struct Sent {
  int handled = 0;
  int finished = 0;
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
                    {.onFinished = [sent] { ++sent->finished; }});
  } else {
    MultipartUpload upload;
    upload.endpoint = request.endpoint;
    upload.parameters = request.fields;
    for (const auto& file : request.files) upload.files.push_back({file.bytes, "image", file.fileName, "image/jpeg"});
    upload.onFinished = [sent] { ++sent->finished; };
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

const ToastSeen kToldStillBeingSent{kStillBeingSentText, 3.0, kit::ToastPosition::centre};

}  // namespace

TEST(RequestInFlight, TheSameRequestWaitsForTheFirstHoweverItEnds) {
  for (Road road : {Road::form, Road::upload}) {
    for (Ending ending : {Ending::okReply, Ending::refusedReply, Ending::unreadableReply, Ending::transportFailure,
                          Ending::timeOut, Ending::offline}) {
      SCOPED_TRACE(testing::Message() << "road " << static_cast<int>(road) << ", ending " << static_cast<int>(ending));
      AppHarness app;
      app.launchSignedOut();
      auto& screen = *app.topController();
      const Request request{"addpatientdata"};
      const auto content = RequestContent(request.endpoint).withFields(request.fields);
      auto first = std::make_shared<Sent>();
      auto second = std::make_shared<Sent>();
      if (ending == Ending::offline) {
        app.setOnline(false);
        send(app, screen, road, request, first);
        app.tapAlertAction("OK");
        app.setOnline(true);
      } else {
        send(app, screen, road, request, first);
        send(app, screen, road, request, second);
        EXPECT_EQ(sentCount(app, road, request.endpoint), 1u) << "the second went out while the first was on its way";
        EXPECT_EQ(app.lastToast(), kToldStillBeingSent);
        EXPECT_EQ(second->finished, 0) << "a refused send does nothing but say so";
        EXPECT_TRUE(RequestClaim::onItsWay(content));
        end(app, road, request.endpoint, ending);
      }
      EXPECT_FALSE(RequestClaim::onItsWay(content));
      EXPECT_EQ(first->finished, 1);
      const size_t before = sentCount(app, road, request.endpoint);
      send(app, screen, road, request, second);
      EXPECT_EQ(sentCount(app, road, request.endpoint), before + 1) << "once the first has ended it goes again";
      end(app, road, request.endpoint, Ending::okReply);
    }
  }
}

// What counts as the same request: the endpoint and the content, from whichever screen; what
// the application fills in by itself (the position, the push id, the moment a form took as it
// opened) is no content. A read is never held back.
TEST(RequestInFlight, OnlyTheSameStateChangeIsHeldBackFromWhicheverScreen) {
  struct Case {
    const char* name;
    Road road;
    Request first;
    Request second;
    bool otherScreen;
    size_t sent;
  };
  const FormFields client20 = {{"tech_id", "7"}, {"client_id", "20"}, {"latitude", "45.07"}, {"longitude", "7.68"}};
  const FormFields client21 = {{"tech_id", "7"}, {"client_id", "21"}, {"latitude", "45.07"}, {"longitude", "7.68"}};
  const FormFields client20Moved = {{"tech_id", "7"}, {"client_id", "20"}, {"latitude", "45.08"}, {"longitude", "7.7"}};
  const FormFields drawnAt = {{"order_id", "55"}, {"drawdate", "2024-03-05 10:00:00"}, {"statusnotes", ""}};
  const FormFields drawnLater = {{"order_id", "55"}, {"drawdate", "2024-03-05 10:00:41"}, {"statusnotes", ""}};
  const FormFields noted = {{"order_id", "55"}, {"drawdate", "2024-03-05 10:00:41"}, {"statusnotes", "Late"}};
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
      {"the same sign-in once the push id came",
       Road::form,
       {"checklogin", {{"email", "a"}, {"player_id", ""}}},
       {"checklogin", {{"email", "a"}, {"player_id", "p-1"}}},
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
    if (c.sent == 1) {
      EXPECT_EQ(app.lastToast(), kToldStillBeingSent);
    } else {
      EXPECT_FALSE(app.lastToast()) << "a request that went out says nothing";
    }
    app.allowUnansweredRequests();
  }
}

TEST(RequestInFlight, AClaimTakenAheadHoldsTheRequestBackUntilTheRoadHasEndedIt) {
  AppHarness app;
  app.launchSignedOut();
  auto& screen = *app.topController();
  auto other = std::make_shared<testsupport::StandInScreen>("Other");
  const auto content = RequestContent("collectnewpatientsdata").withFields({{"tech_id", "7"}});
  auto claim = RequestClaim::take(screen, content);
  ASSERT_FALSE(claim->refused());
  EXPECT_TRUE(RequestClaim::take(screen, content)->refused()) << "while the photos are prepared";
  EXPECT_TRUE(RequestClaim::take(*other, content)->refused()) << "from another screen too";
  EXPECT_EQ(app.lastToast(), kToldStillBeingSent);
  auto sent = std::make_shared<Sent>();
  MultipartUpload upload;
  upload.endpoint = "collectnewpatientsdata";
  upload.parameters = {{"tech_id", "7"}};
  upload.claim = claim;
  claim.reset();
  uploadMultipart(screen, std::move(upload), [sent](const UploadReply&) { ++sent->handled; });
  app.settle();
  EXPECT_TRUE(RequestClaim::onItsWay(content));
  app.nextUpload("collectnewpatientsdata").reply({{"status", "OK"}});
  EXPECT_EQ(sent->handled, 1);
  EXPECT_FALSE(RequestClaim::onItsWay(content));
}
