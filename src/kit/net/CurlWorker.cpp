#include "kit/net/CurlWorker.h"

#include "kit/net/CurlSupport.h"

namespace kit::curl {

CurlWorker::CurlWorker() {
  ensureGlobalInit();
  multi_ = curl_multi_init();
  // As the phone's session does: at most six connections to one host, the rest of a burst
  // waits for one and reuses it. A burst of dozens of new connections (the route map's legs)
  // would otherwise overrun a small server's accept queue and wait out SYN retries.
  curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
  thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  for (auto& [easy, transfer] : active_) curl_multi_remove_handle(multi_, easy);
  active_.clear();
  incoming_.clear();
  curl_multi_cleanup(multi_);
}

void CurlWorker::start(std::unique_ptr<Transfer> transfer) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    incoming_.push_back(std::move(transfer));
  }
  curl_multi_wakeup(multi_);
}

void CurlWorker::run() {
  for (;;) {
    std::vector<std::unique_ptr<Transfer>> arrived;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      arrived.swap(incoming_);
    }
    for (auto& transfer : arrived) add(std::move(transfer));
    int running = 0;
    curl_multi_perform(multi_, &running);
    collectFinished();
    // Wakes for socket activity, curl's own timers (time-outs) or start()/~CurlWorker.
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
}

void CurlWorker::add(std::unique_ptr<Transfer> transfer) {
  while (transfer) {
    CURL* easy = transfer->easy();
    if (curl_multi_add_handle(multi_, easy) == CURLM_OK) {
      active_[easy] = std::move(transfer);
      return;
    }
    transfer = transfer->finished(CURLE_FAILED_INIT);
  }
}

void CurlWorker::collectFinished() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    curl_multi_remove_handle(multi_, easy);
    auto found = active_.find(easy);
    if (found == active_.end()) continue;
    auto transfer = std::move(found->second);
    active_.erase(found);
    auto next = transfer->finished(result);
    transfer.reset();
    add(std::move(next));
  }
}

}  // namespace kit::curl
