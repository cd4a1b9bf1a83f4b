#pragma once

// Helpers for the network tests that run real transfers on real threads: each runs one task to
// its end while turning the main queue, the way the application hands results over.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/URLSession.h"
#include "kit/net/Uploader.h"

namespace nettest {

// Real clock, real queues, this thread as the main thread.
class RealThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installs_.add(kit::Clock::install(nullptr));
    installs_.add(kit::DispatchQueue::installFactory(nullptr));
    kit::MainQueue::adoptCurrentThreadAsMain();
    kit::MainQueue::main().clear();
  }
  void TearDown() override {
    kit::MainQueue::main().clear();
    installs_.restoreAll();
  }

 private:
  kit::ServiceInstalls installs_;
};

// A data task's result spread out for assertions: data and response on success, error on failure.
struct DataResult {
  std::optional<kit::Data> data;
  std::optional<kit::HTTPURLResponse> response;
  std::optional<kit::URLError> error;
  bool ranOnMainThread = true;
};

// Sends one data task and waits (turning the main queue) for its completion.
inline std::optional<DataResult> runDataTask(kit::URLSession& session, kit::URLRequest request,
                                             double waitSeconds = 20) {
  auto result = std::make_shared<std::optional<DataResult>>();
  session.dataTask(std::move(request), [result](kit::Result<kit::DataResponse, kit::URLError> answer) {
    DataResult r;
    r.ranOnMainThread = kit::MainQueue::isMainThread();
    if (answer.ok()) {
      r.data = std::move(answer->data);
      r.response = std::move(answer->response);
    } else {
      r.error = answer.error();
    }
    kit::MainQueue::main().async([result, r] { *result = r; });
  });
  kit::MainQueue::main().runUntil([&] { return result->has_value(); }, waitSeconds);
  return *result;
}

// A head announcing `length` bytes (none: the body runs until the connection closes), for the
// replies a test server writes by hand.
inline std::string head(std::optional<int64_t> length) {
  std::string h = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
  if (length) h += "Content-Length: " + std::to_string(*length) + "\r\n";
  return h + "\r\n";
}

// Holds a test server's writing thread back between pieces.
inline void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

struct UploadRun {
  std::optional<kit::UploadResult> result;
  std::vector<double> progress;  // in the order reported
  bool everythingOnMainThread = true;
  size_t progressAfterCompletion = 0;  // reports that came after the completion (should be none)
};

inline UploadRun runUpload(kit::Uploader& uploader, kit::UploadRequest request, double waitSeconds = 30) {
  auto run = std::make_shared<UploadRun>();
  uploader.upload(
      std::move(request),
      [run](double fraction) {
        run->everythingOnMainThread = run->everythingOnMainThread && kit::MainQueue::isMainThread();
        if (run->result) ++run->progressAfterCompletion;
        run->progress.push_back(fraction);
      },
      [run](kit::UploadResult result) {
        run->everythingOnMainThread = run->everythingOnMainThread && kit::MainQueue::isMainThread();
        run->result = std::move(result);
      });
  kit::MainQueue::main().runUntil([&] { return run->result.has_value(); }, waitSeconds);
  // Anything still queued behind the completion would show up now.
  kit::MainQueue::main().runUntil([] { return false; }, 0.05);
  return *run;
}

}  // namespace nettest
