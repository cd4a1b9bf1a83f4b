/*
 * Records every data and download request in a shared Book under a running id and keeps it pending
 * until the test responds or fails it, a timeout fires, or a download is cancelled. Book::take is
 * the single step from pending to an outcome, so whichever comes first delivers and the rest find
 * nothing. Answers are posted to the delegate queue; timers and task handles hold the book and
 * queue weakly and do nothing once the session is gone.
 */
#include "support/fakes/RecordingSession.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"
#include "support/fakes/RecordBook.h"

namespace kit {

struct RecordingSession::Book {
  struct Entry {
    Recorded recorded;
    DataCompletion completion;
    std::shared_ptr<DownloadDelegate> delegate;
  };

  mutable std::mutex mutex;
  // The requests from id `forgotten` on; those before were answered and forgotten.
  std::vector<Entry> entries;
  // This count only grows, so ids stay stable after forgetAnswered drops entries from the front.
  size_t forgotten = 0;

  Entry* find(size_t id) { return recordbook::find(entries, forgotten, id); }

  // Ends request `id` with `outcome` and hands back its callbacks; nothing when it is unknown
  // or already over.
  std::optional<Entry> take(size_t id, State outcome) {
    std::lock_guard lock(mutex);
    Entry* found = find(id);
    if (!found || found->recorded.state != State::pending) return std::nullopt;
    auto& entry = *found;
    entry.recorded.state = outcome;
    // The recorded copy stays in the book for requests(), while the callbacks move out so they can
    // run only once.
    Entry taken{entry.recorded, std::move(entry.completion), std::move(entry.delegate)};
    return taken;
  }
};

namespace {

void runDownload(DispatchQueue& queue, std::shared_ptr<DownloadDelegate> delegate, Data body, HTTPURLResponse response,
                 RecordingSession::DownloadReply reply) {
  // -1 marks an unknown total when the reply does not announce the length.
  const int64_t expected = reply.announcesLength ? int64_t(body.size()) : -1;
  // A chunk size of zero sends the body as one piece; an empty body gets no progress calls at all,
  // only the file and the completion.
  const size_t chunk = reply.chunkSize > 0 ? reply.chunkSize : body.size();
  int64_t total = 0;
  for (size_t at = 0; at < body.size(); at += chunk) {
    // Example: 2500 bytes with chunk 1000 report pieces of 1000, 1000 and 500 with totals 1000,
    // 2000 and 2500, against an expected 2500 or -1.
    const int64_t piece = int64_t(std::min(chunk, body.size() - at));
    total += piece;
    queue.async([delegate, piece, total, expected] {
      if (delegate->didWriteData) delegate->didWriteData(piece, total, expected);
    });
  }
  queue.async([delegate, body = std::move(body), response = std::move(response)] {
    std::error_code ec;
    // The process id plus a counter shared by every download in the process keep file names apart
    // across concurrent runs and repeated downloads.
    static std::atomic<int> serial = 0;
    const auto path = std::filesystem::temp_directory_path(ec) /
                      ("kit-recorded-download-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    {
      std::ofstream out(path, std::ios::binary);
      out.write(body.data(), std::streamsize(body.size()));
      if (!out) {
        if (delegate->didCompleteWithError) {
          delegate->didCompleteWithError(URLError{URLError::Kind::other, "cannot write the downloaded file"});
        }
        return;
      }
    }
    if (delegate->didFinishDownloadingTo) delegate->didFinishDownloadingTo(path.string(), response);
    // The file exists only during didFinishDownloadingTo and is removed before the success
    // completion, so a delegate that reads the path later finds nothing.
    std::filesystem::remove(path, ec);
    if (delegate->didCompleteWithError) delegate->didCompleteWithError(std::nullopt);
  });
}

// Hands an answer to a data task's completion or a download's delegate, on the delegate queue.
void deliver(DispatchQueue& queue, URLSession::DataCompletion completion, std::shared_ptr<DownloadDelegate> delegate,
             Result<DataResponse, URLError> result, RecordingSession::DownloadReply download) {
  // A failed download gets only didCompleteWithError, with no progress and no file.
  if (delegate) {
    if (!result.ok()) {
      queue.async([delegate, error = result.error()] {
        if (delegate->didCompleteWithError) delegate->didCompleteWithError(error);
      });
      return;
    }
    runDownload(queue, std::move(delegate), std::move(result->data), std::move(result->response), download);
    return;
  }
  queue.async([completion = std::move(completion), result = std::move(result)]() mutable {
    if (completion) completion(std::move(result));
  });
}

}  // namespace

// A recorded download's handle: cancelling ends the request if it is still waiting.
class RecordingSession::Task : public URLSessionTask {
 public:
  Task(std::weak_ptr<Book> book, std::weak_ptr<DispatchQueue> queue, size_t id)
      : book_(std::move(book)), queue_(std::move(queue)), id_(id) {}
  void cancel() override;

 private:
  std::weak_ptr<Book> book_;
  std::weak_ptr<DispatchQueue> queue_;
  size_t id_;
};

void RecordingSession::Task::cancel() {
  auto book = book_.lock();
  auto queue = queue_.lock();
  // Once the session is gone, cancel does nothing.
  if (!book || !queue) return;
  // take returns nothing if the request was already answered, failed or timed out, so a late
  // cancel delivers no second callback.
  if (auto entry = book->take(id_, RecordingSession::State::cancelled)) {
    // The completion is null because only downloads get Task handles, so only the delegate is
    // told.
    deliver(*queue, nullptr, std::move(entry->delegate), failure(URLError{URLError::Kind::cancelled, "cancelled"}), {});
  }
}

RecordingSession::RecordingSession(std::shared_ptr<DispatchQueue> delegateQueue)
    : queue_(delegateQueue ? std::move(delegateQueue) : DispatchQueue::makeSerial("kit.net.RecordingSession")),
      book_(std::make_shared<Book>()) {}

RecordingSession::~RecordingSession() = default;

void RecordingSession::dataTask(URLRequest request, DataCompletion completion) {
  record(std::move(request), std::move(completion), nullptr);
}

std::shared_ptr<URLSessionTask> RecordingSession::downloadTask(URLRequest request, DownloadDelegate delegate) {
  const size_t id = record(std::move(request), nullptr, std::make_shared<DownloadDelegate>(std::move(delegate)));
  return std::make_shared<Task>(book_, queue_, id);
}

size_t RecordingSession::record(URLRequest request, DataCompletion completion,
                                std::shared_ptr<DownloadDelegate> delegate) {
  const double timeout = request.timeoutInterval;
  size_t id;
  {
    std::lock_guard lock(book_->mutex);
    // Ids continue past forgotten entries: with 3 forgotten and 2 kept, the next id is 5.
    id = book_->forgotten + book_->entries.size();
    Recorded recorded{id, std::move(request), delegate != nullptr, Clock::current().now(), State::pending};
    book_->entries.push_back(Book::Entry{std::move(recorded), std::move(completion), std::move(delegate)});
  }
  // A zero or negative timeout sets no timer; a positive one ends the request as timedOut from the
  // main queue unless something answered it first.
  if (timeout > 0) {
    std::weak_ptr<Book> weakBook = book_;
    std::weak_ptr<DispatchQueue> weakQueue = queue_;
    MainQueue::main().asyncAfter(timeout, [weakBook, weakQueue, id] {
      auto book = weakBook.lock();
      auto queue = weakQueue.lock();
      if (!book || !queue) return;
      if (auto entry = book->take(id, State::timedOut)) {
        deliver(*queue, std::move(entry->completion), std::move(entry->delegate),
                failure(URLError{URLError::Kind::timedOut, "The request timed out."}), {});
      }
    });
  }
  return id;
}

std::vector<RecordingSession::Recorded> RecordingSession::requests() const {
  std::lock_guard lock(book_->mutex);
  std::vector<Recorded> all;
  // Only entries not yet forgotten are listed, so after forgetAnswered the first id may be above
  // 0.
  for (const auto& entry : book_->entries) all.push_back(entry.recorded);
  return all;
}

size_t RecordingSession::count() const {
  std::lock_guard lock(book_->mutex);
  return book_->forgotten + book_->entries.size();
}

std::optional<RecordingSession::Recorded> RecordingSession::request(size_t id) const {
  std::lock_guard lock(book_->mutex);
  auto* entry = book_->find(id);
  if (!entry) return std::nullopt;
  return entry->recorded;
}

void RecordingSession::forgetAnswered() {
  std::lock_guard lock(book_->mutex);
  // Only the answered prefix is dropped: with states answered, pending, answered, one entry goes
  // and the later answered one stays until everything before it is over.
  book_->forgotten += recordbook::forgetOver(
      book_->entries, [](const Book::Entry& entry) { return entry.recorded.state == State::pending; });
}

std::vector<size_t> RecordingSession::pending() const {
  std::lock_guard lock(book_->mutex);
  std::vector<size_t> ids;
  for (const auto& entry : book_->entries) {
    if (entry.recorded.state == State::pending) ids.push_back(entry.recorded.id);
  }
  return ids;
}

bool RecordingSession::respond(size_t id, Data body, int statusCode, HTTPHeaders headers, DownloadReply download) {
  // The request is marked answered before the body is checked, so even a body that is too long
  // ends it; false means the id is unknown, forgotten or already over.
  auto entry = book_->take(id, State::answered);
  if (!entry) return false;
  // A body past the request's bound ends the task as the real session's does (a data task is
  // always bounded).
  int64_t maximum = entry->recorded.request.maximumBodyLength;
  // A negative bound means no limit for downloads, while data tasks fall back to the default.
  if (maximum < 0 && !entry->recorded.isDownload) maximum = kDefaultMaximumBodyLength;
  // Example: a bound of 100 fails a 150-byte body, while exactly 100 bytes pass.
  if (maximum >= 0 && int64_t(body.size()) > maximum) {
    const int64_t declared = declaredContentLength(headers);
    deliver(*queue_, std::move(entry->completion), std::move(entry->delegate),
            failure(refuseBodyTooLong(entry->recorded.request.url, maximum, declared)), {});
    return true;
  }
  HTTPURLResponse response{entry->recorded.request.url, statusCode, std::move(headers)};
  deliver(*queue_, std::move(entry->completion), std::move(entry->delegate),
          DataResponse{std::move(body), std::move(response)}, download);
  return true;
}

bool RecordingSession::fail(size_t id, URLError error) {
  auto entry = book_->take(id, State::answered);
  if (!entry) return false;
  deliver(*queue_, std::move(entry->completion), std::move(entry->delegate), failure(std::move(error)), {});
  return true;
}

}  // namespace kit
