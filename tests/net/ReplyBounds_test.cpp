// Every road with a bound on its reply, against a hostile server on this machine: a body past
// the road's bound (declared, streamed, or without end) fails the task before more than the
// bound is held (a download's body on disk), never in silence: one console line names the
// request and the body's length, and the screen shows what it shows on a failed reply (a screen
// whose list has a bound of its own says that the list was refused). The
// application runs through the harness over the real libcurl session and uploader. (The desk's
// geocoder, which lives in the desktop shell, has the same table in
// tests/shell/Services_qtest.cpp.)

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dashboard/HomeVC.h"
#include "kit/foundation/BoundedFile.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Storyboard.h"
#include "map/MapViewController.h"
#include "map/RouteLegs.h"
#include "messaging/ConversationsLoad.h"
#include "messaging/MessageListVC.h"
#include "messaging/MessageVC.h"
#include "model/SessionKeys.h"
#include "net/MultipartUpload.h"
#include "net/ServerRequest.h"
#include "printing/LabelRoad.h"
#include "support/AppHarness.h"
#include "support/HostileReplies.h"
#include "support/ResidentMemory.h"
#include "support/StreamingServer.h"

namespace {

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::HostileCase;
using testsupport::StreamingServer;

constexpr double kWait = 60;  // seconds a road may take to end, however slow the machine

// One run of a road against the server: what the steps share.
struct RoadRun {
  AppHarness& app;
  std::string origin;                    // "http://127.0.0.1:PORT"
  const std::atomic<int>& hostileSent;   // hostile replies begun
  const std::atomic<int>& hostileEnded;  // hostile replies the client let go of
  std::shared_ptr<MapViewController> map = {};
  std::shared_ptr<kit::ViewController> screen = {};  // a screen the road pushed
  bool uploadSucceeded = false;
};

struct BoundedRoad {
  const char* name;
  int64_t bound;
  const char* hostileTarget;  // requests to targets starting so get the hostile body
  void (*start)(RoadRun&);
  bool (*over)(RoadRun&);
  void (*expectAsOnAFailedReply)(RoadRun&);
};

HomeVC& dashboard(RoadRun& run) { return run.app.top<HomeVC>(); }

bool spinning(const kit::ImageView& view) {
  for (const auto& subview : view.subviews()) {
    auto spinner = std::dynamic_pointer_cast<kit::ActivityIndicator>(subview);
    if (spinner && spinner->isAnimating()) return true;
  }
  return false;
}

// The overlay starts before a request goes out, so once the server has it, an overlay that is
// off again means the reply has been handled.
bool overlayOverAfterRequest(RoadRun& run) { return run.hostileSent >= 1 && !run.app.overlayRunning(); }

void waitFor(const std::function<bool()>& condition) { kit::MainQueue::main().runUntil(condition, kWait); }

// Pushes the storyboard's screen `identifier` over the dashboard, `configure`d before it loads.
template <typename Screen>
Screen& push(RoadRun& run, const char* identifier, const std::function<void(Screen&)>& configure = {}) {
  auto screen = kit::Storyboard::named("Main").instantiate<Screen>(identifier);
  if (configure) configure(*screen);
  run.screen = screen;
  run.app.navigation()->pushViewController(screen, false);
  run.app.settle();
  return *screen;
}

bool toastSeen(RoadRun& run, const std::string& text) {
  const auto toasts = run.app.toasts();
  return std::any_of(toasts.begin(), toasts.end(), [&](const auto& toast) { return toast.message == text; });
}

bool saidTooLong(RoadRun& run) { return toastSeen(run, kConversationsPastTheirBound) && !run.app.overlayRunning(); }

// A list refused past its bound says so in one toast, and nothing else.
void expectOnlyTooLongSaid(RoadRun& run) {
  const auto toasts = run.app.toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts.front().message, kConversationsPastTheirBound);
  EXPECT_FALSE(run.app.alert());
  EXPECT_FALSE(run.app.consoleContains("Json parse error"));
}

void expectNoConversationsAndTooLongSaid(RoadRun& run) {
  EXPECT_TRUE(std::dynamic_pointer_cast<MessageVC>(run.screen)->dataArray.empty());
  expectOnlyTooLongSaid(run);
}

// Waits for a push and pop of another screen over the dashboard to have asked what an appearance asks.
void appearAgain(RoadRun& run) {
  run.app.navigation()->pushViewController(kit::ViewController::make(), false);
  run.app.navigation()->popViewController(false);
  kit::MainQueue::main().runUntil([] { return false; }, 0.5);
}

const BoundedRoad kRoads[] = {
    {"laboratory_reply", kMaxServerReplyBytes, "/api/tavu/dashboardorders",
     [](RoadRun& run) { run.app.launchSignedIn(); }, overlayOverAfterRequest,
     [](RoadRun& run) {
       HomeVC& home = dashboard(run);
       EXPECT_TRUE(home.dataArray.empty());
       EXPECT_EQ(home.noDataFound->text(), "") << "an unreadable reply would say \"No Orders Found\"";
       EXPECT_FALSE(home.refreshControl->isRefreshing());
       EXPECT_FALSE(run.app.alert());
       EXPECT_TRUE(run.app.toasts().empty());
       EXPECT_FALSE(run.app.consoleContains("Json parse error"));
     }},
    {"technicians_picture", kMaxPictureBytes, "/files/tech-7.jpg",
     [](RoadRun& run) {
       run.app.defaults().setString(SessionKey::techImage, run.origin + "/files/tech-7.jpg");
       run.app.launchSignedIn();
     },
     [](RoadRun& run) { return run.app.consoleContains("Reply refused") && !spinning(*dashboard(run).imgProfile); },
     [](RoadRun& run) {
       EXPECT_FALSE(dashboard(run).imgProfile->image());
       EXPECT_FALSE(run.app.alert());
       // Not asked for again at each appearance, and once (not in a loop) at the next start.
       appearAgain(run);
       EXPECT_EQ(run.hostileSent, 1);
       run.app.relaunch();
       waitFor([&] { return run.hostileSent == 2 && !spinning(*dashboard(run).imgProfile); });
       appearAgain(run);
       EXPECT_EQ(run.hostileSent, 2);
       EXPECT_FALSE(dashboard(run).imgProfile->image());
     }},
    {"directions_reply", int64_t(routelegs::kMaxDirectionsReplyBytes), "/maps/api/directions/json",
     [](RoadRun& run) {
       run.app.launchSignedOut();
       run.map = kit::Storyboard::named("Main").instantiate<MapViewController>("MapViewController");
       run.map->loadView();  // the views alone: no route is asked for
       run.map->requestDirections(39.96, -83.0, 40.01, -82.9, &MapViewController::drawMarkerRoute);
     },
     overlayOverAfterRequest,
     [](RoadRun& run) {
       EXPECT_FALSE(run.app.consoleContains("test-map-service-key")) << "the key is in the query";
       EXPECT_TRUE(run.map->mapView->polylines().empty());
       EXPECT_EQ(run.map->lblMarkerKM->text(), "");
     }},
    {"label_link", labelRoad::kMaxLabelFileBytes, "/files/label-55.zpl",
     [](RoadRun& run) {
       run.app.launchSignedIn();
       labelRoad::fetchLabelFile(dashboard(run), "55", "");
     },
     [](RoadRun& run) { return run.app.alert() != nullptr; },
     [](RoadRun& run) {
       EXPECT_EQ(run.app.alertSeen(),
                 (AlertSeen{labelRoad::kFileDownloadedTitle, labelRoad::kDownloadFailedMessage, {"Ok"}}));
       EXPECT_TRUE(run.app.printer().received().empty());
     }},
    {"upload_reply", kMaxServerReplyBytes, "/api/tavu/storemessage",
     [](RoadRun& run) {
       run.app.launchSignedIn();
       MultipartUpload upload;
       upload.endpoint = "storemessage";
       upload.files.push_back({kit::Data(2000, 'j'), "image", "someFile.jpg", "image/jpeg"});
       upload.parameters = {{"tech_id", "7"}, {"subject", "Fridge"}};
       uploadMultipart(dashboard(run), std::move(upload), [&run](const UploadReply&) { run.uploadSucceeded = true; });
     },
     [](RoadRun& run) { return run.app.consoleContains("multipart upload error"); },
     [](RoadRun& run) {
       EXPECT_FALSE(run.uploadSucceeded);
       EXPECT_FALSE(run.app.alert());
       EXPECT_TRUE(run.app.toasts().empty());
       EXPECT_FALSE(run.app.consoleContains("Json parse error"));
     }},
    // The conversations' lists: each screen that shows one says that it was refused, as it says
    // a failed load's message, and shows nothing else of it.
    {"message_list", kMaxConversationsReplyBytes, "/api/tavu/fetchmessages",
     [](RoadRun& run) {
       run.app.launchSignedIn();
       push<MessageVC>(run, "MessageVC");
     },
     saidTooLong, expectNoConversationsAndTooLongSaid},
    {"order_conversations", kMaxConversationsReplyBytes, "/api/tavu/fetchorderconversation",
     [](RoadRun& run) {
       run.app.launchSignedIn();
       push<MessageVC>(run, "MessageVC", [](MessageVC& screen) {
         screen.screenType = "order";
         screen.orderID = "808";
       });
     },
     saidTooLong, expectNoConversationsAndTooLongSaid},
    {"thread_refresh", kMaxConversationsReplyBytes, "/api/tavu/fetchmessages",
     [](RoadRun& run) {
       run.app.launchSignedIn();
       push<MessageListVC>(run, "MessageListVC", [](MessageListVC& thread) {
         thread.messageDataArray = nlohmann::json::array({{{"message_id", "12"}, {"message", "Fridge"}}});
       }).fetchConversation();
     },
     saidTooLong,
     [](RoadRun& run) {
       auto thread = std::dynamic_pointer_cast<MessageListVC>(run.screen);
       EXPECT_EQ(thread->messageDataArray.size(), 1u) << "the thread stays";
       expectOnlyTooLongSaid(run);
     }},
    {"attachment", kMaxAttachmentBytes, "/files/attachment-3",
     [](RoadRun& run) {
       run.app.launchSignedIn();
       push<MessageListVC>(run, "MessageListVC").downloadAttachment(run.origin + "/files/attachment-3", "notes.pdf");
     },
     [](RoadRun& run) { return toastSeen(run, "The attachment could not be downloaded"); },
     [](RoadRun& run) {
       EXPECT_FALSE(std::filesystem::exists(run.app.documentsPath() + "/notes.pdf"));
       EXPECT_FALSE(run.app.presented()) << "nothing shared";
       EXPECT_EQ(std::dynamic_pointer_cast<MessageListVC>(run.screen)->progessBackView->alpha(), 0);
     }},
};

// What the server answers on every other target: an empty day, and a label's link.
std::string ordinaryReply(const std::string& target, const std::string& origin) {
  std::string body = R"({"status":"OK","message":"Done"})";
  if (target.starts_with("/api/tavu/dashboardorders")) {
    body = R"({"status":"OK","message":"No client stops on your route today","total_stops":0,"total_orders":0,)"
           R"("total_patients":0,"tech_background_location_status":"0","Client_Details":[]})";
  } else if (target.starts_with("/api/tavu/zplfile")) {
    body = R"({"status":"OK","message":"Label ready","link":")" + origin + R"(/files/label-55.zpl"})";
  }
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

class ReplyBounds : public ::testing::TestWithParam<std::tuple<BoundedRoad, HostileCase>> {};

TEST_P(ReplyBounds, ABodyPastTheRoadsBoundFailsHoldsNoMoreThanTheBoundAndShowsAsAFailedReply) {
  const BoundedRoad& road = std::get<0>(GetParam());
  const HostileCase& body = std::get<1>(GetParam());
  std::atomic<int> hostileSent{0};
  std::atomic<int> hostileEnded{0};
  auto origin = std::make_shared<std::string>();
  StreamingServer server([&, origin](const std::string& target, StreamingServer::Connection& c) {
    if (!target.starts_with(road.hostileTarget)) {
      c.send(ordinaryReply(target, *origin));
      return;
    }
    ++hostileSent;
    testsupport::writeHostileReply(c, body.kind, road.bound);
    ++hostileEnded;
  });
  *origin = server.url("");
  testsupport::PeakResidentGrowth peak;
  AppHarness app(AppHarness::Network::real, server.url("/api/tavu/"));
  app.allowPendingTasks();
  RoadRun run{app, *origin, hostileSent, hostileEnded};

  road.start(run);
  waitFor([&] { return road.over(run); });

  ASSERT_TRUE(road.over(run)) << "the road did not end within " << kWait << " s";
  EXPECT_EQ(hostileSent, 1);
  // The application let go of the connection long before an endless body's own end.
  waitFor([&] { return hostileEnded == hostileSent; });
  EXPECT_EQ(hostileEnded, hostileSent);
  EXPECT_LT(server.bytesSent(), size_t(road.bound + 64 * 1024 * 1024));
  EXPECT_LE(peak.bytes(), testsupport::residentAllowance(road.bound))
      << "a bound of " << road.bound << " bytes; " << server.bytesSent() << " bytes were sent";
  // Never in silence: one line names the request (its address without the query, which may carry
  // a key) and how long the reply was, as declared or as far as it was let come.
  const std::string named = "Reply refused: the reply of " + *origin + road.hostileTarget + " ";
  const std::string length = body.kind == testsupport::HostileBody::declaredPastTheBound
                                 ? "declared " + std::to_string(road.bound + 1) + " bytes, more than the "
                                 : "sent more than the ";
  std::vector<std::string> said;
  for (const auto& line : app.consoleLines()) {
    if (line.starts_with("Reply refused")) said.push_back(line);
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said.front().starts_with(named + length + kit::byteBoundText(road.bound) + " its request allows"))
      << said.front();
  road.expectAsOnAFailedReply(run);
  run.map.reset();
  run.screen.reset();
  if (HasFailure()) {
    for (const auto& line : app.consoleLines()) ADD_FAILURE() << "console: " << line.substr(0, 300);
  }
}

INSTANTIATE_TEST_SUITE_P(EachRoad, ReplyBounds,
                         ::testing::Combine(::testing::ValuesIn(kRoads),
                                            ::testing::ValuesIn(testsupport::kHostileBodies)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

}  // namespace
