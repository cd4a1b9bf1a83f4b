// The dashboard's list reply at the size of a very long day: 1,000 client stops. Handling it
// means parsing the bytes into a ServerReply, storing the rows, reloading the table and
// configuring the rows on screen, all on the main thread. The bare JSON parse of the same bytes
// runs beside it, and the run ends with the ratio of the two medians, so the cost the dashboard
// adds to the parse it cannot avoid is visible at a glance.
//
//   build/bench/dashboard_bench --benchmark_repetitions=15

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "BareJsonParse.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "net/ServerReply.h"

namespace {

constexpr int kStops = 1000;

// A reply as the server sends it: every key a row carries, with a realistic mix of statuses,
// flags and counts.
std::string dashboardReply(int stops) {
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < stops; ++i) {
    const std::string id = std::to_string(1000 + i);
    rows.push_back({{"client_id", id},
                    {"client_name", "Client facility number " + id},
                    {"client_phone", "+1 555 01" + std::to_string(i % 100)},
                    {"distance", std::to_string(i % 40) + ".3 mi"},
                    {"address", id + " Long Avenue, Suite " + std::to_string(i % 17) + ", Springfield, IL 62704"},
                    {"status", std::to_string(i % 6)},
                    {"statusname", "Status words " + std::to_string(i % 6)},
                    {"Total_collected", i % 4},
                    {"Total_Orders", 1 + i % 9},
                    {"servicehub_name", i % 3 == 0 ? "North Hub" : ""},
                    {"clienttransfer", i % 2},
                    {"drawtimepicture", i % 5 == 0 ? 1 : 0},
                    {"client_type_status", i % 7 == 0 ? 1 : 0},
                    {"warningstatus", i % 11 == 0 ? 1 : 0},
                    {"visit_client_id", 50000 + i},
                    {"order_ids", id + "1," + id + "2," + id + "3"}});
  }
  nlohmann::json reply = {{"status", "OK"},
                          {"message", "Dashboard orders found"},
                          {"total_stops", stops},
                          {"total_orders", stops * 5},
                          {"total_patients", stops * 2},
                          {"todaydate", "Thursday, January 1, 2026"},
                          {"tech_background_location_status", "0"},
                          {"Client_Details", std::move(rows)}};
  return reply.dump();
}

const std::string& replyBytes() {
  static const std::string bytes = dashboardReply(kStops);
  return bytes;
}

// A dashboard with its view loaded, off any window, as it is while its list request runs.
std::shared_ptr<HomeVC> makeDashboard() {
  auto home = std::make_shared<HomeVC>();
  home->loadViewIfNeeded();
  home->tblListOrders->layoutIfNeeded();
  return home;
}

void BM_BareJsonParse(benchmark::State& state) { bareJsonParse(state, replyBytes()); }
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

void BM_DashboardReplyHandled(benchmark::State& state) {
  const std::string& bytes = replyBytes();
  auto home = makeDashboard();
  int visible = 0;
  for (auto _ : state) {
    auto reply = ServerReply::parse(bytes);
    home->handleDashboardReply(*reply);
    visible = static_cast<int>(home->tblListOrders->visibleCells().size());
    benchmark::DoNotOptimize(visible);
  }
  if (home->dataArray.size() != static_cast<size_t>(kStops) || visible == 0) {
    state.SkipWithError("the reply was not shown");
  }
  state.counters["visible_rows"] = visible;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  kit::MainQueue::main().clear();
}
BENCHMARK(BM_DashboardReplyHandled)->Unit(benchmark::kMillisecond);

// Prints what the console reporter prints, then the two medians side by side and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // With repetitions, the median aggregate; without, the single run.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || run.run_type == Run::RT_Iteration) {
        const std::string name = run.run_name.function_name;
        if (median || !medians_.count(name)) medians_[name] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto parse = medians_.find("BM_BareJsonParse");
    auto handled = medians_.find("BM_DashboardReplyHandled");
    if (parse == medians_.end() || handled == medians_.end() || parse->second <= 0) return;
    std::printf("\n%d stops: bare JSON parse %.3f ms, reply handled %.3f ms (median), ratio %.2f\n", kStops,
                parse->second, handled->second, handled->second / parse->second);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  // Handlers log the reply and every configured row; the console goes nowhere here.
  kit::setConsoleSink([](std::string_view) {});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
