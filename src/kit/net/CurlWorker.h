#pragma once

// One thread that drives every transfer of its owner on one libcurl multi handle, so a burst
// of requests costs sockets, not threads. Transfers are handed over ready to run; when curl is
// done with one, its finished() runs on this thread and may hand back the next hop of a
// redirect. Internal to kit/net.

#include <curl/curl.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kit::curl {

class CurlWorker {
 public:
  static constexpr long kMaxConnectionsPerHost = 6;

  class Transfer {
   public:
    virtual ~Transfer() = default;
    virtual CURL* easy() const = 0;
    // On the worker thread, once the handle is out of the multi handle. A transfer returned
    // here starts next.
    virtual std::unique_ptr<Transfer> finished(CURLcode result) = 0;
  };

  CurlWorker();
  // Transfers still in flight are dropped without a callback.
  ~CurlWorker();
  CurlWorker(const CurlWorker&) = delete;
  CurlWorker& operator=(const CurlWorker&) = delete;

  // From any thread.
  void start(std::unique_ptr<Transfer> transfer);

 private:
  void run();
  void add(std::unique_ptr<Transfer> transfer);
  void collectFinished();

  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  bool stopping_ = false;
  std::map<CURL*, std::unique_ptr<Transfer>> active_;  // touched by the worker thread only
  std::thread thread_;
};

}  // namespace kit::curl
