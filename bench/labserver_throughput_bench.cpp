// Requests a second that the stand-in laboratory server answers on loopback, with 1, 8 and 64
// clients each on its own kept-alive connection. Every request is a real one, answered from the demo data and written
// to a request log, as a running server does. The server runs in-process on a free 127.0.0.1 port; nothing leaves the
// machine, and each run is bounded by Google Benchmark's time limit.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "LabServer.h"

namespace {

std::filesystem::path logFile() {
  return std::filesystem::temp_directory_path() / ("labserver-bench-" + std::to_string(::getpid()) + ".log");
}

labserver::LabServer& server() {
  static std::unique_ptr<labserver::LabServer> instance = [] {
    labserver::LabServerOptions options;
    options.dataDir = CORVANE_LABSERVER_DEFAULT_DATA;
    options.logFile = logFile();
    std::string error;
    auto created = labserver::LabServer::create(options, error);
    if (!created || created->start(0) < 0) std::abort();
    std::atexit([] { std::filesystem::remove(logFile()); });
    return created;
  }();
  return *instance;
}

// `endpoint` with the demo technician's id, over and over on one kept-alive connection.
void requests(benchmark::State& state, const char* endpoint) {
  httplib::Client client("127.0.0.1", server().port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);  // the client's own Nagle would otherwise hold its bodies back
  int64_t failed = 0;
  const std::string path = std::string("/api/tavu/") + endpoint;
  for (auto _ : state) {
    auto result = client.Post(path.c_str(), "tech_id=101", "application/x-www-form-urlencoded");
    if (!result || result->status != 200) ++failed;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["failed"] = benchmark::Counter(static_cast<double>(failed), benchmark::Counter::kAvgThreads);
}
// The dashboard (nine stops, about 6 KB of JSON) is the application's heaviest frequent
// request; the service hubs (a short list) show what the server costs around a small reply.
void BM_DashboardRequests(benchmark::State& state) { requests(state, "dashboardorders"); }
void BM_ServiceHubRequests(benchmark::State& state) { requests(state, "servicehub"); }
BENCHMARK(BM_DashboardRequests)->Threads(1)->Threads(8)->Threads(64)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ServiceHubRequests)->Threads(1)->Threads(8)->Threads(64)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
