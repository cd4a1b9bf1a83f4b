// Placing a day's route on the route map: a 40-stop "maproute" reply handled, the own position
// known, 40 leg requests and one for the tapped last stop (41 in all) answered by the stand-in
// server's directions on loopback through the real libcurl session, every leg added to the
// totals, until the tapped stop's route line is drawn. The server runs in-process on a free
// port; the main queue turns on the real clock.
//
//   build/bench/route_map_bench --benchmark_repetitions=9

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "LabServer.h"
#include "app/AppSettings.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/ServiceSlot.h"
#include "kit/maps/MapServices.h"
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

}  // namespace

BENCHMARK_MAIN();
