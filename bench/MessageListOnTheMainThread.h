#pragma once

// The message screen's main-thread part of a list reply, as the list benchmarks measure it: the
// reply, parsed already on the session's queue, handled and the first screen of rows laid out,
// once per iteration. What the handler hands to the background queue (the console text, the list
// it replaces) goes to the main queue here, which is emptied outside the timing: the
// kit::DispatchQueue::mainQueueBackedFactory() is to be installed.

#include <benchmark/benchmark.h>

#include "kit/foundation/MainQueue.h"
#include "messaging/MessageVC.h"
#include "net/ServerReply.h"

inline void handleListOnTheMainThread(benchmark::State& state, MessageVC& screen, const ServerReply& reply) {
  for (auto _ : state) {
    screen.handleMessagesReply(reply);
    screen.tblMessageList->layoutIfNeeded();
    benchmark::DoNotOptimize(screen.tblMessageList->visibleCells().size());
    state.PauseTiming();
    kit::MainQueue::main().clear();
    state.ResumeTiming();
  }
  kit::MainQueue::main().clear();
}
