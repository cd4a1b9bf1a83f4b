// One request at a time in the two roads: while a request that changes the server's state is on
// its way from a screen, the same request from that screen goes nowhere; however it ends, it
// can go again. Reads are never held back.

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
  int finished = 0;
};

void send(AppHarness& app, kit::ViewController& screen, Road road, const std::string& endpoint,
          const std::shared_ptr<Sent>& sent) {
  if (road == Road::form) {
    sendFormRequest(screen, endpoint, {{"tech_id", "7"}}, [sent](const ServerReply&) { ++sent->handled; },
                    {.onFinished = [sent] { ++sent->finished; }});
  } else {
    MultipartUpload upload;
    upload.endpoint = endpoint;
    upload.parameters = {{"tech_id", "7"}};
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

}  // namespace

TEST(RequestInFlight, TheSameRequestFromTheSameScreenWaitsForTheFirstHoweverItEnds) {
  for (Road road : {Road::form, Road::upload}) {
    for (Ending ending : {Ending::okReply, Ending::refusedReply, Ending::unreadableReply, Ending::transportFailure,
                          Ending::timeOut, Ending::offline}) {
      SCOPED_TRACE(testing::Message() << "road " << static_cast<int>(road) << ", ending " << static_cast<int>(ending));
      AppHarness app;
      app.launchSignedOut();
      auto& screen = *app.topController();
      const std::string endpoint = "addpatientdata";
      auto first = std::make_shared<Sent>();
      auto second = std::make_shared<Sent>();
      if (ending == Ending::offline) {
        app.setOnline(false);
        send(app, screen, road, endpoint, first);
        app.tapAlertAction("OK");
        app.setOnline(true);
      } else {
        send(app, screen, road, endpoint, first);
        send(app, screen, road, endpoint, second);
        EXPECT_EQ(sentCount(app, road, endpoint), 1u) << "the second went out while the first was on its way";
        EXPECT_EQ(second->finished, 0) << "a refused send does nothing at all";
        EXPECT_TRUE(RequestClaim::onItsWay(screen, endpoint));
        end(app, road, endpoint, ending);
      }
      EXPECT_FALSE(RequestClaim::onItsWay(screen, endpoint));
      EXPECT_EQ(first->finished, 1);
      const size_t before = sentCount(app, road, endpoint);
      send(app, screen, road, endpoint, second);
      EXPECT_EQ(sentCount(app, road, endpoint), before + 1) << "once the first has ended it goes again";
      end(app, road, endpoint, Ending::okReply);
    }
  }
}

// What counts as the same request: the endpoint before any "?", from the same screen object;
// a read is never held back.
TEST(RequestInFlight, OnlyTheSameStateChangeFromTheSameScreenIsHeldBack) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    bool otherScreen;
    size_t sent;
  };
  const Case cases[] = {
      {"same change, same screen", "transferclients?", "transferclients?", false, 1},
      {"the text after \"?\" does not matter", "transferclients?", "transferclients?tech_id=7", false, 1},
      {"another change from the same screen", "transferclients?", "atservicehubupdate?", false, 2},
      {"the same change from another screen", "delivertolab", "delivertolab", true, 2},
      {"a list read again", "dashboardorders", "dashboardorders", false, 2},
      {"the position report again", "track_location", "track_location", false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.launchSignedOut();
    auto one = std::make_shared<testsupport::StandInScreen>("One");
    auto other = std::make_shared<testsupport::StandInScreen>("Other");
    auto sent = std::make_shared<Sent>();
    send(app, *one, Road::form, c.first, sent);
    send(app, c.otherScreen ? *other : *one, Road::form, c.second, sent);
    EXPECT_EQ(app.requests().size(), c.sent);
    app.allowUnansweredRequests();
  }
}

TEST(RequestInFlight, AClaimTakenAheadHoldsTheRequestBackUntilTheRoadHasEndedIt) {
  AppHarness app;
  app.launchSignedOut();
  auto& screen = *app.topController();
  auto claim = RequestClaim::take(screen, "collectnewpatientsdata");
  ASSERT_FALSE(claim->refused());
  EXPECT_TRUE(RequestClaim::take(screen, "collectnewpatientsdata")->refused()) << "while the photos are prepared";
  auto sent = std::make_shared<Sent>();
  MultipartUpload upload;
  upload.endpoint = "collectnewpatientsdata";
  upload.claim = claim;
  claim.reset();
  uploadMultipart(screen, std::move(upload), [sent](const UploadReply&) { ++sent->handled; });
  app.settle();
  EXPECT_TRUE(RequestClaim::onItsWay(screen, "collectnewpatientsdata"));
  app.nextUpload("collectnewpatientsdata").reply({{"status", "OK"}});
  EXPECT_EQ(sent->handled, 1);
  EXPECT_FALSE(RequestClaim::onItsWay(screen, "collectnewpatientsdata"));
}
