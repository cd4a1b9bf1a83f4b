// The office's message list of a technician with years of messages: "fetchmessages" answered
// with every message, threads of 20, each record as the stand-in server writes it (about 300
// bytes). One run is the technician's wait on the message screen: the request over loopback
// through the libcurl session, the reply held and parsed on the session's queue, handled on the
// main thread, the first screen of rows laid out. Each run is a child process of its own, so
// the memory it counts is its own and not what an earlier run left free:
//
//   seconds         from the request to the rows on screen
//   peak_MB         how far resident memory rose at its peak (VmHWM, reset before the run), the
//                   reply's console text, made on a background queue, included
//   held_MB         what the list holds once shown (VmRSS after, less before)
//   reply_MB        the reply's size
//
// The server is a process of its own that answers with bytes made before the runs, so its time
// to write a long history is not counted.
//
// BM_MessageHistoryOnTheMainThread is the main thread's part alone: the reply parsed already,
// handled and the first screen laid out; what the handler hands to the background queue (the
// console text, the list it replaces) is dropped outside the timing.
//
// 60,000 messages passed the 16 MB that bounded every reply before the load had a bound of its
// own; 180,000 are three times as many.
//
//   build-bench/bench/message_history_bench --benchmark_repetitions=3

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "MessageListOnTheMainThread.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/Reachability.h"
#include "messaging/MessageRecords.h"
#include "messaging/MessageVC.h"
#include "net/ServerReply.h"
#include "net/ServerRequest.h"
#include "support/ResidentMemory.h"

namespace {

constexpr int kRecordsPerThread = 20;

// The history of `messages` messages, as the stand-in server writes a technician's threads.
std::string historyReply(int messages) {
  nlohmann::json threads = nlohmann::json::array();
  for (int first = 0; first < messages; first += kRecordsPerThread) {
    const std::string id = std::to_string(100000 + first / kRecordsPerThread);
    nlohmann::json records = nlohmann::json::array();
    for (int r = 0; r < kRecordsPerThread && first + r < messages; ++r) {
      const bool fromTech = r % 2 == 0;
      const int day = 1 + (first + r) % 28;
      records.push_back(
          {{"message_id", id},
           {"subject", "Supplies for the week of route " + id},
           {"message", "<p>Running low on <b>lavender tops</b> at stop " + std::to_string(r) +
                           ". Can I pick up a box at the Downtown hub?</p>"},
           {"sender_id", fromTech ? "101" : "3"},
           {"sender_name", fromTech ? "Dana Whitfield" : "Office Admin"},
           {"receiver_id", fromTech ? "3" : "101"},
           {"receiver_name", fromTech ? "Office Admin" : "Dana Whitfield"},
           {"datetime", "2025-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 15:42:10"},
           {"filelink", ""},
           {"filename", ""}});
    }
    threads.push_back(std::move(records));
  }
  nlohmann::json reply = {{"status", "OK"}, {"message", "Messages found"}, {"message_details", std::move(threads)}};
  return reply.dump();
}

// A loopback server in a child process answering every POST with the history of `messages`
// messages, made there, so that the processes measured share none of its memory.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  int64_t bytes = 0;

  explicit ServerProcess(int messages) {
    int channel[2];
    if (::pipe(channel) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(channel[0]);
      const std::string body = historyReply(messages);
      const int64_t size = int64_t(body.size());
      httplib::Server server;
      server.Post(".*", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/json");
      });
      const int bound = server.bind_to_any_port("127.0.0.1");
      [[maybe_unused]] auto written = ::write(channel[1], &bound, sizeof bound);
      written = ::write(channel[1], &size, sizeof size);
      server.listen_after_bind();
      ::_exit(0);
    }
    ::close(channel[1]);
    if (pid < 0 || ::read(channel[0], &port, sizeof port) != sizeof port ||
        ::read(channel[0], &bytes, sizeof bytes) != sizeof bytes) {
      port = 0;
    }
    ::close(channel[0]);
  }
  ~ServerProcess() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

class Online : public kit::Reachability {
 public:
  bool isConnected() override { return true; }
};

struct Run {
  double seconds = 0;
  double peakMB = 0;
  double heldMB = 0;
  int rows = 0;
};

// One load of the list in a child process of its own.
Run loadInChild(int port, size_t threads) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // The reply is printed as the application prints it; here the line goes nowhere.
    std::atomic<bool> printed{false};
    kit::setConsoleSink([&printed](std::string_view line) {
      if (line.size() > 1024 * 1024) printed = true;
    });
    kit::MainQueue::main().adoptCurrentThreadAsMain();
    auto online = kit::Reachability::install(std::make_shared<Online>());
    setApiBaseURL("http://127.0.0.1:" + std::to_string(port) + "/api/tavu/");
    auto screen = std::make_shared<MessageVC>();
    screen->loadViewIfNeeded();
    screen->tblMessageList->layoutIfNeeded();
    malloc_trim(0);
    const testsupport::PeakResidentGrowth peak;  // the peak starts again from here
    const int64_t before = testsupport::residentBytes();
    const auto start = std::chrono::steady_clock::now();
    screen->postFetchMessages("101");
    kit::MainQueue::main().runUntil([&] { return screen->dataArray.size() == threads; }, 600);
    screen->tblMessageList->layoutIfNeeded();
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.rows = int(screen->tblMessageList->visibleCells().size());
    kit::MainQueue::main().runUntil([&] { return printed.load(); }, 600);
    run.peakMB = double(peak.bytes()) / (1024 * 1024);
    malloc_trim(0);
    run.heldMB = double(testsupport::residentBytes() - before) / (1024 * 1024);
    if (screen->dataArray.size() != threads) run.rows = 0;
    [[maybe_unused]] auto written = ::write(channel[1], &run, sizeof run);
    ::_exit(0);
  }
  ::close(channel[1]);
  Run run;
  if (child < 0 || ::read(channel[0], &run, sizeof run) != sizeof run) run = Run{};
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);
  return run;
}

void BM_MessageHistoryLoaded(benchmark::State& state) {
  const int messages = int(state.range(0));
  const size_t threads = size_t((messages + kRecordsPerThread - 1) / kRecordsPerThread);
  const ServerProcess server(messages);
  if (server.port <= 0) {
    state.SkipWithError("the server did not start");
    return;
  }
  Run last;
  for (auto _ : state) {
    last = loadInChild(server.port, threads);
    if (last.rows == 0) {
      state.SkipWithError("the list was not shown");
      return;
    }
    state.SetIterationTime(last.seconds);
  }
  state.counters["seconds"] = last.seconds;
  state.counters["peak_MB"] = last.peakMB;
  state.counters["held_MB"] = last.heldMB;
  state.counters["reply_MB"] = double(server.bytes) / (1024 * 1024);
  state.counters["bytes_per_message"] = double(server.bytes) / messages;
}
BENCHMARK(BM_MessageHistoryLoaded)
    ->Arg(60'000)
    ->Arg(180'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MessageHistoryOnTheMainThread(benchmark::State& state) {
  const int messages = int(state.range(0));
  auto reply = ServerReply::parse(historyReply(messages));
  if (!reply.ok()) {
    state.SkipWithError("the reply was not read");
    return;
  }
  kit::setConsoleSink([](std::string_view) {});
  auto backgroundOnMain = kit::DispatchQueue::installFactory(kit::DispatchQueue::mainQueueBackedFactory());
  auto online = kit::Reachability::install(std::make_shared<Online>());
  auto screen = std::make_shared<MessageVC>();
  screen->loadViewIfNeeded();
  screen->tblMessageList->layoutIfNeeded();
  handleListOnTheMainThread(state, *screen, *reply);
  kit::setConsoleSink({});
}
BENCHMARK(BM_MessageHistoryOnTheMainThread)->Arg(180'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
