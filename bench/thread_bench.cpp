// A very long conversation in the thread screen: 2,000 messages whose HTML bodies run from a
// word to several paragraphs, half of them the technician's own, every ninth with a file.
//
// Opening it means parsing the list reply that holds it, handing the conversation to a new
// thread screen and loading its view: every row's height is measured (the table needs them all
// for its content size), the table scrolls to the last message and the rows on the first screen
// are configured. Scrolling then moves the table by a wheel step per frame, up through the
// whole thread and back; a frame is the move and the layout it asks for (cells coming into view
// dequeued and configured). The bare JSON parse of the same bytes runs beside it.
//
//   build/bench/thread_bench --benchmark_repetitions=9

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BareJsonParse.h"
#include "LongThread.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/TableView.h"
#include "messaging/MessageListVC.h"
#include "model/SessionKeys.h"
#include "net/ServerReply.h"

namespace {

constexpr double kWheelStep = 48;  // points a wheel notch moves a list

const std::string& replyBytes() {
  static const std::string bytes = longThreadReply();
  return bytes;
}

// What the message screen hands over: the conversation of the reply, as received.
std::shared_ptr<MessageListVC> openThread(const ServerReply& reply) {
  auto screen = std::make_shared<MessageListVC>();
  screen->messageDataArray = reply.json()["message_details"][0];
  screen->loadViewIfNeeded();
  screen->messagesTableView->layoutIfNeeded();
  return screen;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

void BM_BareJsonParse(benchmark::State& state) { bareJsonParse(state, replyBytes()); }
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

void BM_ThreadOpened(benchmark::State& state) {
  const std::string& bytes = replyBytes();
  size_t visible = 0;
  for (auto _ : state) {
    auto reply = ServerReply::parse(bytes);
    auto screen = openThread(*reply);
    visible = screen->messagesTableView->visibleCells().size();
    benchmark::DoNotOptimize(visible);
    state.PauseTiming();
    screen.reset();
    kit::MainQueue::main().clear();
    state.ResumeTiming();
  }
  if (visible == 0) state.SkipWithError("the thread was not shown");
  state.counters["visible_rows"] = static_cast<double>(visible);
  state.counters["reply_MB"] = static_cast<double>(bytes.size()) / 1e6;
  kit::MainQueue::main().clear();
}
BENCHMARK(BM_ThreadOpened)->Unit(benchmark::kMillisecond);

void BM_ThreadScrollFrame(benchmark::State& state) {
  auto reply = ServerReply::parse(replyBytes());
  auto screen = openThread(*reply);
  auto& table = *screen->messagesTableView;
  const double bottom = table.maximumContentOffset().y;
  double direction = -1;  // from the last message up, as the thread opens at its end
  std::vector<double> frames;
  for (auto _ : state) {
    double y = table.contentOffset().y;
    if (y <= 0) direction = 1;
    if (y >= bottom) direction = -1;
    const auto start = std::chrono::steady_clock::now();
    table.setContentOffset({0, std::clamp(y + direction * kWheelStep, 0.0, bottom)});
    table.layoutIfNeeded();
    benchmark::DoNotOptimize(table.visibleCells().size());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames.push_back(seconds * 1000);
    state.SetIterationTime(seconds);
  }
  state.counters["median_ms"] = percentile(frames, 0.5);
  state.counters["p95_ms"] = percentile(frames, 0.95);
  state.counters["max_ms"] = percentile(frames, 1.0);
  kit::MainQueue::main().clear();
}
// Enough frames to cross the whole thread (about 200,000 points) once.
BENCHMARK(BM_ThreadScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5000);

}  // namespace

int main(int argc, char** argv) {
  kit::setConsoleSink([](std::string_view) {});
  auto backgroundOnMain = kit::DispatchQueue::installFactory(kit::DispatchQueue::mainQueueBackedFactory());
  auto defaults = kit::UserDefaults::install(kit::UserDefaults::inMemory());
  kit::UserDefaults::standard().setString(SessionKey::techUserId, "101");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
