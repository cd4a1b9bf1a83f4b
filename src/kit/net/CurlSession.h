#pragma once

// The URL session on libcurl: what the application runs with. One worker thread carries every
// transfer; callbacks run on the session's serial delegate queue.
//
// Safety: certificates and host names are always verified; only http and https are fetched,
// plain http only to a loopback host (URLPolicy.h), and a refused URL fails before any
// connection. Exactly the request's headers go out (curl adds none of its own beyond Host and
// Content-Length). Data tasks must finish within the request's time-out and hold no more than
// their bound; downloads fail when they stall for that long (URLSession.h). Redirects are
// followed only when the request asks, each hop checked like the first, at most ten.

#include <memory>

#include "kit/foundation/DispatchQueue.h"
#include "kit/net/CurlOptions.h"
#include "kit/net/URLSession.h"

namespace kit {

namespace curl {
class CurlWorker;
}

class CurlSession : public URLSession {
 public:
  explicit CurlSession(CurlOptions options = {});
  // Tasks still in flight are abandoned without a callback.
  ~CurlSession() override;

  void dataTask(URLRequest request, DataCompletion completion) override;
  std::shared_ptr<URLSessionTask> downloadTask(URLRequest request, DownloadDelegate delegate) override;

  // The serial queue every callback of this session runs on.
  const std::shared_ptr<DispatchQueue>& delegateQueue() const { return queue_; }

 private:
  std::shared_ptr<const CurlOptions> options_;
  std::shared_ptr<DispatchQueue> queue_;
  std::unique_ptr<curl::CurlWorker> worker_;  // last: stops before the queue goes
};

}  // namespace kit
