#pragma once

// The deterministic URL session for tests: it records every request and sends nothing. The
// test answers a recorded request when and how it likes (a reply, a transport error, or never);
// answers may come in any order. A request still unanswered when the test clock passes its
// time-out ends with a timedOut error, as the real session's would.
//
// A download the application cancels ends at once with a cancelled error, as the real
// session's does, and is recorded as cancelled. A reply whose body is longer than its request's
// maximumBodyLength ends the task with dataLengthExceedsMaximum, said on the console, as the real
// session's does (as declared by a Content-Length among the reply's header fields, else as a body
// that went past the bound).
//
// Callbacks run on the session's delegate queue (made by DispatchQueue::makeSerial, so with
// DispatchQueue::mainQueueBackedFactory() installed they run when the test turns the main
// queue). Time-outs are main-queue tasks at the deadline; one stays pending until its deadline
// even after its request was answered, and then does nothing.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kit/foundation/DispatchQueue.h"
#include "kit/net/URLSession.h"

namespace kit {

// How RecordingSession feeds a download's reply to its delegate.
struct RecordedDownloadReply {
  size_t chunkSize = 64 * 1024;  // bytes per didWriteData
  bool announcesLength = true;   // false: totalBytesExpectedToWrite is -1
};

class RecordingSession : public URLSession {
 public:
  enum class State { pending, answered, timedOut, cancelled };

  struct Recorded {
    size_t id = 0;  // the order of sending, from 0
    URLRequest request;
    bool isDownload = false;
    double sentAt = 0;  // clock time when the task was made
    State state = State::pending;
  };

  using DownloadReply = RecordedDownloadReply;

  explicit RecordingSession(std::shared_ptr<DispatchQueue> delegateQueue = nullptr);
  ~RecordingSession() override;

  void dataTask(URLRequest request, DataCompletion completion) override;
  std::shared_ptr<URLSessionTask> downloadTask(URLRequest request, DownloadDelegate delegate) override;

  // Every request so far, in the order sent.
  std::vector<Recorded> requests() const;
  size_t count() const;
  std::optional<Recorded> request(size_t id) const;
  // The ids still waiting for an answer, in the order sent.
  std::vector<size_t> pending() const;
  // Drops the records of the requests answered (or timed out) before the first one still
  // waiting, for a long run that must not be measured growing by its own records: requests()
  // no longer lists them, request() no longer finds them, ids and count() go on.
  void forgetAnswered();

  // Answers. Each returns false, and does nothing, when `id` is unknown or already over.
  // A reply: the body (any bytes) with a status and header fields.
  bool respond(size_t id, Data body, int statusCode = 200, HTTPHeaders headers = {}, DownloadReply download = {});
  // A transport error.
  bool fail(size_t id, URLError error);

  const std::shared_ptr<DispatchQueue>& delegateQueue() const { return queue_; }

 private:
  struct Book;
  class Task;  // a download's handle
  size_t record(URLRequest request, DataCompletion completion, std::shared_ptr<DownloadDelegate> delegate);

  std::shared_ptr<DispatchQueue> queue_;
  std::shared_ptr<Book> book_;
};

}  // namespace kit
