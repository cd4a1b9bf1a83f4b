// Placing a day's route on the route map: a 40-stop "maproute" reply handled, the own position
// known, 40 leg requests and one for the tapped last stop (41 in all) answered by the stand-in
// server's directions on loopback through the real libcurl session, every leg added to the
// totals, until the tapped stop's route line is drawn. The server runs in-process on a free
// port; the main queue turns on the real clock.
//
// Then one tapped stop's directions reply of a few megabytes (a long route's steps and line),
// answered from a background thread, measuring the main thread's own CPU time until the line
// is on the map; and a reply beyond what directions may hold, which is refused.
//
//   build/bench/route_map_bench --benchmark_repetitions=9

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LabServer.h"
#include "app/AppSettings.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/ServiceSlot.h"
#include "kit/maps/MapServices.h"
#include "kit/maps/Path.h"
#include "kit/net/Reachability.h"
#include "kit/net/URLSession.h"
#include "kit/ui/Storyboard.h"
#include "map/MapScreens.h"
#include "map/MapViewController.h"

namespace {

constexpr int kStops = 40;

// A route of kStops stops around Columbus, as the server sends it.
ServerReply routeReply() {
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < kStops; ++i) {
    rows.push_back({{"client_id", std::to_string(2000 + i)},
                    {"client_name", "Client facility " + std::to_string(i + 1)},
                    {"address", std::to_string(100 + i) + " High St, Columbus, OH"},
                    {"client_latitude", 39.90 + 0.004 * i},
                    {"client_longitude", -83.05 + 0.003 * (i % 9)},
                    {"status", "2"},
                    {"Total_Orders", 3}});
  }
  return *ServerReply::fromJson(
      {{"status", "OK"}, {"message", "Route found"}, {"total_stops", kStops}, {"Client_Details", std::move(rows)}});
}

// The loopback server is always reachable, whatever the machine's other interfaces say.
class Online : public kit::Reachability {
 public:
  bool isConnected() override { return true; }
};

// The real session, counting the replies whose handlers have run on the main queue.
class CountingSession : public kit::URLSession {
 public:
  explicit CountingSession(std::shared_ptr<kit::URLSession> real) : real_(std::move(real)) {}
  void dataTask(kit::URLRequest request, DataCompletion completion) override {
    real_->dataTask(std::move(request),
                    [this, completion = std::move(completion)](kit::Result<kit::DataResponse, kit::URLError> result) {
                      completion(std::move(result));                        // posts the handler
                      kit::MainQueue::main().async([this] { ++handled; });  // runs after it
                    });
  }
  std::shared_ptr<kit::URLSessionTask> downloadTask(kit::URLRequest request, kit::DownloadDelegate delegate) override {
    return real_->downloadTask(std::move(request), std::move(delegate));
  }
  int handled = 0;

 private:
  std::shared_ptr<kit::URLSession> real_;
};

void BM_PlaceRouteOf40Stops(benchmark::State& state) {
  labserver::LabServerOptions options;
  options.dataDir = CORVANE_SOURCE_DIR "/labserver/data";
  std::string error;
  auto server = labserver::LabServer::create(options, error);
  if (!server || server->start(0) <= 0) return state.SkipWithError("the stand-in server did not start");

  AppSettings settings;
  settings.apiBaseURL = server->baseUrl() + "/api/tavu/";
  settings.directionsURL = server->baseUrl() + "/maps/api/directions/json";
  settings.mapServiceApiKey = "bench-key";
  kit::ServiceInstalls installs;
  installs.add(AppSettings::install(settings));
  kit::MapServices::provideAPIKey(settings.mapServiceApiKey);
  installs.add(kit::Reachability::install(std::make_shared<Online>()));
  auto session = std::make_shared<CountingSession>(kit::URLSession::shared());
  installs.add(kit::URLSession::install(session));
  kit::ConsoleCapture quiet;  // the replies are printed; keep them off the terminal
  registerMapScreens(kit::Storyboard::named("Main"));
  const ServerReply reply = routeReply();

  for (auto _ : state) {
    state.PauseTiming();
    auto map = kit::Storyboard::named("Main").instantiate<MapViewController>("MapViewController");
    map->loadView();  // the outlets, without the route request of viewDidLoad
    map->mapView->setDelegate(map);
    map->locationManagerDidUpdateLocations(*map->locationManager, {kit::Location{{39.9612, -82.9988}}});
    session->handled = 0;
    state.ResumeTiming();

    map->handleMapRouteReply(reply);
    map->mapView->tapMarker(map->mapView->markers().back());
    const bool done = kit::MainQueue::main().runUntil(
        [&] { return session->handled == kStops + 1 && !map->mapView->polylines().empty(); }, 10.0);

    state.PauseTiming();
    if (!done) {
      std::fprintf(stderr, "%d of %d replies handled\n", session->handled, kStops + 1);
      return state.SkipWithError("not every leg came back");
    }
    state.counters["total_km"] = map->totalDistance;
    kit::MainQueue::main().runUntil([] { return false; }, 0.01);  // let the overlay's timers go
    state.ResumeTiming();
  }
  installs.restoreAll();
  server->stop();
}
BENCHMARK(BM_PlaceRouteOf40Stops)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// A directions reply of about `bytes`: one leg, its steps, and an overview line of many points.
std::string largeDirectionsReply(size_t bytes) {
  kit::Path path;
  const size_t points = bytes / 16;
  for (size_t i = 0; i < points; ++i) {
    const double t = double(i) / double(points);
    path.add({39.9 + 2 * t + 0.001 * std::sin(double(i)), -83.0 + 3 * t + 0.001 * std::cos(double(i))});
  }
  nlohmann::json steps = nlohmann::json::array();
  const std::string encoded = *path.encodedPath();
  while (steps.size() * 200 + encoded.size() < bytes) {
    steps.push_back({{"html_instructions", "Turn <b>left</b> onto <b>High St</b> and go on past the clinic's car park"},
                     {"distance", {{"text", "0.3 km"}, {"value", 300}}},
                     {"duration", {{"text", "1 min"}, {"value", 40}}}});
  }
  nlohmann::json leg = {{"distance", {{"text", "412 km"}, {"value", 412000}}},
                        {"duration", {{"text", "4 hours 5 mins"}, {"value", 14700}}},
                        {"steps", std::move(steps)}};
  return nlohmann::json{{"status", "OK"}, {"routes", {{{"legs", {leg}}, {"overview_polyline", {{"points", encoded}}}}}}}
      .dump();
}

// Answers every data task with one body from a background thread, as libcurl's queue does.
class BackgroundReplies : public kit::URLSession {
 public:
  explicit BackgroundReplies(std::string body) : body_(std::move(body)) {}
  void dataTask(kit::URLRequest, DataCompletion completion) override {
    kit::DispatchQueue::global().async([this, completion = std::move(completion)] {
      kit::HTTPURLResponse response;
      response.statusCode = 200;
      completion(kit::DataResponse{body_, std::move(response)});
      kit::MainQueue::main().async([this] { ++handled; });  // runs after the reply's handler
    });
  }
  std::shared_ptr<kit::URLSessionTask> downloadTask(kit::URLRequest, kit::DownloadDelegate) override { return nullptr; }
  std::atomic<int> handled = 0;

 private:
  std::string body_;
};

double mainThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_LargeDirectionsReplyOnTheMainThread(benchmark::State& state) {
  const std::string body = largeDirectionsReply(size_t(state.range(0)) * 1024);
  AppSettings settings;
  settings.directionsURL = "http://127.0.0.1:9/maps/api/directions/json";
  kit::ServiceInstalls installs;
  installs.add(AppSettings::install(settings));
  installs.add(kit::Reachability::install(std::make_shared<Online>()));
  auto session = std::make_shared<BackgroundReplies>(body);
  installs.add(kit::URLSession::install(session));
  kit::ConsoleCapture quiet;
  registerMapScreens(kit::Storyboard::named("Main"));
  auto map = kit::Storyboard::named("Main").instantiate<MapViewController>("MapViewController");
  map->loadView();
  std::vector<double> mainMs;
  for (auto _ : state) {
    const int before = session->handled;
    const double cpu = mainThreadCpuMs();
    map->requestDirections(39.9, -83.0, 41.9, -80.0, &MapViewController::drawMarkerRoute);
    if (!kit::MainQueue::main().runUntil([&] { return session->handled > before; }, 30.0)) {
      return state.SkipWithError("the reply was not handled");
    }
    mainMs.push_back(mainThreadCpuMs() - cpu);
    quiet.clear();
  }
  std::sort(mainMs.begin(), mainMs.end());
  state.counters["reply_MB"] = double(body.size()) / (1024 * 1024);
  state.counters["main_thread_ms"] = mainMs[mainMs.size() / 2];
  state.counters["line_points"] =
      map->mapView->polylines().empty() ? 0 : double(map->mapView->polylines().back()->path().count());
  kit::MainQueue::main().runUntil([] { return false; }, 0.01);
  installs.restoreAll();
}
// 3.5 MB: within what directions may hold; 20 MB: beyond it.
BENCHMARK(BM_LargeDirectionsReplyOnTheMainThread)
    ->Arg(3584)
    ->Arg(20480)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
