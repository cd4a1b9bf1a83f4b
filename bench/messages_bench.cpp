// The message screen's list reply at the size of a very busy office: 500 general conversations
// of 20 records each, every body HTML. Handling it means parsing the bytes into a ServerReply,
// keeping the conversations, reloading the table and laying out the rows on the first screen,
// all on the main thread. The bare JSON parse of the same bytes runs beside it.
//
// The screen makes the reply's console text, and lets the list it replaces go, on the global
// background queue. Here that queue posts to the main queue, whose tasks are dropped between
// iterations outside the timing, so the figures are the technician's wait: the parse (the
// session's queue) and the main thread's part.
//
//   build/bench/messages_bench --benchmark_repetitions=15

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "BareJsonParse.h"
#include "MessageListOnTheMainThread.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/Reachability.h"
#include "kit/net/URLSession.h"
#include "messaging/MessageVC.h"
#include "net/ServerReply.h"

namespace {

constexpr int kConversations = 500;
constexpr int kRecords = 20;

std::string messagesReply() {
  nlohmann::json conversations = nlohmann::json::array();
  for (int c = 0; c < kConversations; ++c) {
    const std::string id = std::to_string(5000 + c);
    nlohmann::json records = nlohmann::json::array();
    for (int r = 0; r < kRecords; ++r) {
      const bool fromTech = r % 2 == 0;
      records.push_back(
          {{"message_id", id},
           {"subject", "Supplies for the week of route " + id},
           {"message", "<p>Running low on <b>lavender tops</b> &amp; butterfly needles at stop " + std::to_string(r) +
                           ".</p><p>Can I pick up a box at the <i>Downtown</i> hub before 11:00?<br>Thanks, Dana</p>"},
           {"sender_id", fromTech ? 101 : 3},
           {"sender_name", fromTech ? "Dana Whitfield" : "Office Admin"},
           {"receiver_id", fromTech ? "3" : "101"},
           {"receiver_name", fromTech ? "Office Admin" : "Dana Whitfield"},
           {"datetime", "2026-01-0" + std::to_string(1 + r % 9) + " 1" + std::to_string(r % 10) + ":42:10"},
           {"filelink", r % 7 == 0 ? "https://lab.example.test/files/" + id + "-" + std::to_string(r) : ""},
           {"filename", r % 7 == 0 ? "checklist-" + std::to_string(r) + ".pdf" : ""}});
    }
    conversations.push_back(std::move(records));
  }
  nlohmann::json reply = {
      {"status", "OK"}, {"message", "Messages found"}, {"message_details", std::move(conversations)}};
  return reply.dump();
}

const std::string& replyBytes() {
  static const std::string bytes = messagesReply();
  return bytes;
}

// The screen's own list requests go nowhere and are never answered.
class UnansweredSession : public kit::URLSession {
 public:
  void dataTask(kit::URLRequest, DataCompletion) override {}
  std::shared_ptr<kit::URLSessionTask> downloadTask(kit::URLRequest, kit::DownloadDelegate) override { return nullptr; }
};

class Online : public kit::Reachability {
 public:
  bool isConnected() override { return true; }
};

// A general message screen with its view loaded, off any window, as it is while its list
// request runs.
std::shared_ptr<MessageVC> makeMessageScreen() {
  auto screen = std::make_shared<MessageVC>();
  screen->loadViewIfNeeded();
  screen->tblMessageList->layoutIfNeeded();
  return screen;
}

void BM_BareJsonParse(benchmark::State& state) { bareJsonParse(state, replyBytes()); }
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

void BM_MessagesReplyHandled(benchmark::State& state) {
  const std::string& bytes = replyBytes();
  auto screen = makeMessageScreen();
  int visible = 0;
  for (auto _ : state) {
    auto reply = ServerReply::parse(bytes);
    screen->handleMessagesReply(*reply);
    screen->tblMessageList->layoutIfNeeded();
    visible = static_cast<int>(screen->tblMessageList->visibleCells().size());
    benchmark::DoNotOptimize(visible);
    state.PauseTiming();
    kit::MainQueue::main().clear();
    state.ResumeTiming();
  }
  if (screen->dataArray.size() != static_cast<size_t>(kConversations) || visible == 0) {
    state.SkipWithError("the reply was not shown");
  }
  state.counters["visible_rows"] = visible;
  state.counters["reply_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  kit::MainQueue::main().clear();
}
BENCHMARK(BM_MessagesReplyHandled)->Unit(benchmark::kMillisecond);

// The main thread's part alone: the session's queue has parsed the reply already.
void BM_MessagesReplyOnMainThread(benchmark::State& state) {
  auto reply = ServerReply::parse(replyBytes());
  auto screen = makeMessageScreen();
  handleListOnTheMainThread(state, *screen, *reply);
}
BENCHMARK(BM_MessagesReplyOnMainThread)->Unit(benchmark::kMillisecond);

// What the background queue spends on the reply's console text.
void BM_ReplyPrinted(benchmark::State& state) {
  auto reply = ServerReply::parse(replyBytes());
  for (auto _ : state) benchmark::DoNotOptimize(reply->description());
}
BENCHMARK(BM_ReplyPrinted)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Handlers print the whole reply; the console goes nowhere here.
  kit::setConsoleSink([](std::string_view) {});
  auto backgroundOnMain = kit::DispatchQueue::installFactory(kit::DispatchQueue::mainQueueBackedFactory());
  auto network = kit::URLSession::install(std::make_shared<UnansweredSession>());
  auto online = kit::Reachability::install(std::make_shared<Online>());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
