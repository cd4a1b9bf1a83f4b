// The laboratory's reply bound against the longest day it is meant for: 10,000 stops, as the
// stand-in server's own model writes them, fit three times over and reach the dashboard whole
// through the request road.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "DemoData.h"
#include "LabState.h"
#include "dashboard/HomeVC.h"
#include "e2e/EndToEnd.h"
#include "kit/foundation/MainQueue.h"
#include "net/ServerRequest.h"
#include "support/LoopbackServer.h"

namespace {

using testsupport::AppHarness;
using testsupport::CannedResponse;
using testsupport::CapturedRequest;

constexpr int kStops = 10'000;

// The dashboard reply of a day of `stops` stops: the first demo technician's stops over and over,
// each with ids of its own.
std::string dashboardOfADay(int stops, const std::string& techId) {
  labserver::LabData data;
  std::string error;
  const auto dir = std::filesystem::path(CORVANE_SOURCE_DIR) / "labserver" / "data";
  if (!labserver::loadDemoData(dir, {"2026-01-05", "2026-01-04"}, data, error)) {
    ADD_FAILURE() << error;
    return "";
  }
  std::vector<labserver::ClientStop> route;
  for (const auto& stop : data.stops) {
    if (stop.techId == techId) route.push_back(stop);
  }
  if (route.empty()) return "";
  data.stops.clear();
  int64_t orderId = 900'000;
  for (int i = 0; i < stops; ++i) {
    labserver::ClientStop stop = route[size_t(i) % route.size()];
    stop.id = std::to_string(20'000 + i);
    for (auto& patient : stop.patients) {
      for (auto& order : patient.orders) order.id = orderId++;
    }
    data.stops.push_back(std::move(stop));
  }
  labserver::LabState state(std::move(data), [] { return std::chrono::system_clock::now(); });
  state.setBaseUrl("http://127.0.0.1:1");
  labserver::ApiRequest request;
  request.method = "POST";
  request.path = "/api/tavu/dashboardorders";
  request.endpoint = "dashboardorders";
  request.fields = {{"tech_id", techId}};
  return state.handle(request).body.dump();
}

TEST(LongDay, TenThousandStopsFitTheLaboratorysReplyBoundThreeTimesOverAndReachTheDashboard) {
  const std::string techId = e2e::demoTechnicians().at(0).id;
  const std::string reply = dashboardOfADay(kStops, techId);
  ASSERT_FALSE(reply.empty());
  EXPECT_LE(3 * int64_t(reply.size()), kMaxServerReplyBytes) << reply.size() << " bytes";

  testsupport::LoopbackServer server([&](const CapturedRequest& r) {
    if (r.target.ends_with("/dashboardorders"))
      return CannedResponse{200, {{"Content-Type", "application/json"}}, reply};
    return CannedResponse{200, {{"Content-Type", "application/json"}}, R"({"status":"OK","message":"Done"})"};
  });
  AppHarness app(AppHarness::Network::real, server.url("/api/tavu/"));
  app.allowPendingTasks();
  app.launchSignedIn(techId);
  auto& home = app.top<HomeVC>();
  kit::MainQueue::main().runUntil([&] { return home.dataArray.size() == size_t(kStops); }, 120);
  EXPECT_EQ(home.dataArray.size(), size_t(kStops));
}

}  // namespace
