// A one-megabyte server reply read into a ServerReply, beside the bare JSON parse of the same
// bytes. The reply is parsed once and its tree is shared, never copied, so the two should take
// about the same time; the ratio is reported as a counter of the ServerReply run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "net/ServerReply.h"

namespace {

// A dashboard-like reply: status, message and a long list of client stops, about 1 MB.
const std::string& oneMegabyteReply() {
  static const std::string body = [] {
    nlohmann::json stops = nlohmann::json::array();
    int i = 0;
    std::string text;
    while (text.size() < 1'000'000) {
      stops.push_back({{"client_id", std::to_string(1000 + i)},
                       {"client_name", "Harbour View Medical Centre " + std::to_string(i)},
                       {"client_address", "12 Example Street, Sydney NSW 2000, Australia"},
                       {"client_phone", "+61 2 5550 " + std::to_string(1000 + i % 9000)},
                       {"order_count", i % 17},
                       {"status", std::to_string(i % 6)},
                       {"latitude", -33.8688 + i * 1e-5},
                       {"longitude", 151.2093 - i * 1e-5},
                       {"order_ids", "5512,5513,5514"},
                       {"priority", i % 3 == 0}});
      ++i;
      if (i % 64 == 0) text = nlohmann::json({{"Client_Details", stops}}).dump();
    }
    return nlohmann::json{
        {"status", "OK"}, {"message", "Dashboard"}, {"shift_tracking", "1"}, {"Client_Details", stops}}
        .dump();
  }();
  return body;
}

double secondsPerBarParse = 0;

void BM_BareJsonParse(benchmark::State& state) {
  const std::string& body = oneMegabyteReply();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto value = nlohmann::json::parse(body);
    benchmark::DoNotOptimize(value);
  }
  secondsPerBarParse = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                       static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

void BM_ServerReplyParse(benchmark::State& state) {
  const std::string& body = oneMegabyteReply();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto reply = ServerReply::parse(body);
    benchmark::DoNotOptimize(reply);
    if (!reply || !reply->isOK()) state.SkipWithError("the reply did not parse");
  }
  double perReply = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
  state.counters["bytes"] = static_cast<double>(body.size());
  if (secondsPerBarParse > 0) state.counters["ratio_to_bare_parse"] = perReply / secondsPerBarParse;
}
BENCHMARK(BM_ServerReplyParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
