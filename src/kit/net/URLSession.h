#pragma once

// HTTP data and download tasks. The application talks to one shared session, on libcurl
// (CurlSession.h); tests install a RecordingSession and answer each request when and how they
// like, or a CurlSession of their own pointed at a loopback server.
//
// Every callback of a session runs on the session's own serial delegate queue, never on the
// main thread directly: a caller that touches views hands over with MainQueue::main().async.
// A task starts when it is made. Several run at once (the libcurl session opens at most six
// connections to one host; a burst waits for one of them and reuses it), and their callbacks run
// in the order the transfers finish. A data task cannot be ended early: it ends
// with its reply or its error. A download can be cancelled. A task still running when its
// session goes is abandoned without a callback.
//
// A data task holds its body in memory, so it is always bounded: it fails, holding no more than
// the bound meanwhile, when its body is longer than the request's maximumBodyLength
// (kDefaultMaximumBodyLength when that is negative), and when the whole exchange takes longer
// than the request's time-out.
//
// A download goes to a temporary file. It fails when its body is longer than the request's
// maximumBodyLength (none when that is negative), when its body ends before the length its
// server declared, when it cannot connect within the request's time-out, and when it stalls:
// less than kStallBytesPerSecond arriving on average over any stretch as long as the time-out.
// The stretch slides with the clock (StallWatch.h), so neither a server sending a byte a second
// nor one sending a burst now and then holds a download for ever.
//
// A body past its bound is refused when its declared length arrives, or as soon as the bytes
// that arrived pass the bound; the transfer is aborted, and the console says which request it
// was and how long its body is (refuseBodyTooLong, URLRequest.h), so no reply is refused in
// silence.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Data.h"
#include "kit/foundation/Result.h"
#include "kit/foundation/ServiceSlot.h"
#include "kit/net/URLRequest.h"

namespace kit {

// A download slower than this on average over any stretch of its request's time-out has stalled.
inline constexpr int64_t kStallBytesPerSecond = 1024;

// What a download task reports, in this order: progress as bytes arrive, then (on success)
// the finished file, then the end of the task. Any member may be left empty. Progress comes at
// most about four times a second however small the pieces on the wire, and once more with the
// last bytes before the finished file.
struct DownloadDelegate {
  // Bytes since the last report, bytes so far, and the announced length or -1 when the server
  // gave none.
  std::function<void(int64_t bytesWritten, int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite)> didWriteData;
  // The whole body sits in a temporary file at `location` until this returns; move it (or copy
  // it) before returning, because the file is deleted afterwards.
  std::function<void(const std::string& location, const HTTPURLResponse& response)> didFinishDownloadingTo;
  // The task is over: no error after a finished download, else why it failed.
  std::function<void(std::optional<URLError> error)> didCompleteWithError;
};

// What a data task got back: the body and the response head.
struct DataResponse {
  Data data;
  HTTPURLResponse response;
};

// A running download, held by whoever may want to end it early.
class URLSessionTask {
 public:
  virtual ~URLSessionTask() = default;
  // Ends the download: its delegate hears didCompleteWithError(cancelled) next and nothing after
  // it; the transfer and its temporary file go soon after. Nothing once the task has ended.
  virtual void cancel() = 0;
};

class URLSession {
 public:
  // The reply (a reply with an empty body has empty data), or why the transfer failed.
  using DataCompletion = std::function<void(Result<DataResponse, URLError> result)>;

  virtual ~URLSession() = default;

  virtual void dataTask(URLRequest request, DataCompletion completion) = 0;
  virtual std::shared_ptr<URLSessionTask> downloadTask(URLRequest request, DownloadDelegate delegate) = 0;

  // The session in force: the libcurl session until something else is installed. It lives for
  // the process.
  static std::shared_ptr<URLSession> shared();
  // Installs `session` as the shared one until the guard goes; nullptr brings back the libcurl
  // session.
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<URLSession> session);
};

}  // namespace kit
