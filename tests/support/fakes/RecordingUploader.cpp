/*
 * Keeps a record of each upload, answers none by itself, and lets the test finish each one later.
 * upload() adds an entry to a shared Book under its mutex and, when a time-out is set, queues a
 * main-queue task that holds only a weak pointer to the Book. Every way an upload can end
 * (respond, fail, failEncoding, the time-out) goes through Book::finish. Book::finish moves the
 * completion out while the mutex is held and posts it to the main queue, so the first one to run
 * wins and the rest get false. Progress reports are recorded the same way and posted the same way,
 * and only while the upload is pending.
 */
#include "support/fakes/RecordingUploader.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainQueue.h"
#include "support/fakes/RecordBook.h"

namespace kit {

// The Book is held through a shared_ptr, so a queued time-out can outlive the uploader and find
// the Book gone.
struct RecordingUploader::Book {
  struct Entry {
    Recorded recorded;
    // This is shared, so each posted report can keep its own copy while the entry keeps the
    // callback for later reports.
    std::shared_ptr<Progress> progress;
    Completion completion;
  };
  // It is mutable because the const accessors lock it too.
  mutable std::mutex mutex;
  // The uploads from id `forgotten` on; those before were answered and forgotten.
  std::vector<Entry> entries;
  // ids are handed out as forgotten + entries.size(), so entries[i] has id forgotten + i.
  // forgetAnswered adds the number of entries it drops.
  size_t forgotten = 0;

  // The caller must hold the mutex. The pointer is only good until the next change to entries.
  Entry* find(size_t id) { return recordbook::find(entries, forgotten, id); }

  // Ends upload `id` and posts its completion; false when it is unknown or already over.
  bool finish(size_t id, State outcome, UploadResult result) {
    // Moving the completion out leaves the entry unable to call it a second time.
    Completion completion;
    {
      std::lock_guard lock(mutex);
      Entry* entry = find(id);
      // A time-out that fires after the reply, or a second answer, stops here.
      if (!entry || entry->recorded.state != State::pending) return false;
      entry->recorded.state = outcome;
      completion = std::move(entry->completion);
    }
    // The completion is posted after the lock is released. It runs only when the test turns the
    // main queue.
    MainQueue::main().async([completion = std::move(completion), result = std::move(result)]() mutable {
      if (completion) completion(std::move(result));
    });
    return true;
  }
};

// A timeoutSeconds of 0 or less schedules no time-outs at all.
RecordingUploader::RecordingUploader(double timeoutSeconds)
    : timeout_(timeoutSeconds), book_(std::make_shared<Book>()) {}

RecordingUploader::~RecordingUploader() = default;

void RecordingUploader::upload(UploadRequest request, Progress progress, Completion completion) {
  size_t id;
  {
    std::lock_guard lock(book_->mutex);
    // ids keep counting across forgotten records. For example, 3 forgotten and 2 kept gives the
    // next upload id 5.
    id = book_->forgotten + book_->entries.size();
    Recorded recorded{id, std::move(request), Clock::current().now(), State::pending, {}};
    // An empty Progress is stored as null, so reportProgress only records the fraction.
    book_->entries.push_back(Book::Entry{std::move(recorded),
                                         progress ? std::make_shared<Progress>(std::move(progress)) : nullptr,
                                         std::move(completion)});
  }
  if (timeout_ > 0) {
    // The pointer is weak so the queued task does not keep the Book alive. The task stays queued
    // until its deadline, even after the upload has been answered.
    std::weak_ptr<Book> weak = book_;
    MainQueue::main().asyncAfter(timeout_, [weak, id] {
      if (auto book = weak.lock()) {
        // This uses the shared finish, so it does nothing to an upload that is already over. It is
        // the only path that leaves the state timedOut.
        book->finish(id, State::timedOut, URLError{URLError::Kind::timedOut, "The request timed out."});
      }
    });
  }
}

// The result holds copies, and only of the records not yet forgotten.
std::vector<RecordingUploader::Recorded> RecordingUploader::uploads() const {
  std::lock_guard lock(book_->mutex);
  std::vector<Recorded> all;
  for (const auto& entry : book_->entries) all.push_back(entry.recorded);
  return all;
}

size_t RecordingUploader::count() const {
  std::lock_guard lock(book_->mutex);
  return book_->forgotten + book_->entries.size();
}

// Returns nullopt both for forgotten ids and for ids not yet sent.
std::optional<RecordingUploader::Recorded> RecordingUploader::recorded(size_t id) const {
  std::lock_guard lock(book_->mutex);
  auto* entry = book_->find(id);
  if (!entry) return std::nullopt;
  return entry->recorded;
}

void RecordingUploader::forgetAnswered() {
  std::lock_guard lock(book_->mutex);
  book_->forgotten += recordbook::forgetOver(
      book_->entries, [](const Book::Entry& entry) { return entry.recorded.state == State::pending; });
}

std::vector<size_t> RecordingUploader::pending() const {
  std::lock_guard lock(book_->mutex);
  std::vector<size_t> ids;
  for (const auto& entry : book_->entries) {
    if (entry.recorded.state == State::pending) ids.push_back(entry.recorded.id);
  }
  return ids;
}

// Any fraction is recorded exactly as given. It is not checked against a range.
bool RecordingUploader::reportProgress(size_t id, double fraction) {
  std::shared_ptr<Progress> progress;
  {
    std::lock_guard lock(book_->mutex);
    auto* entry = book_->find(id);
    if (!entry || entry->recorded.state != State::pending) return false;
    entry->recorded.progressReported.push_back(fraction);
    progress = entry->progress;
  }
  if (progress) MainQueue::main().async([progress, fraction] { (*progress)(fraction); });
  return true;
}

// The length is checked under one lock and the finish happens under another. finish checks the
// state again, so a time-out in between still wins.
bool RecordingUploader::respond(size_t id, Data body) {
  // A reply past the upload's bound ends it as the real uploader's does.
  if (auto upload = recorded(id); upload && upload->state == State::pending) {
    const int64_t limit = upload->request.maximumReplyLength;
    // A negative bound means the default bound. A bound of 0 refuses any body that is not empty.
    const int64_t maximum = limit >= 0 ? limit : kDefaultMaximumBodyLength;
    // The upload still ends as answered, with the refusal as its result, and the body is dropped.
    if (int64_t(body.size()) > maximum) return finish(id, refuseBodyTooLong(upload->request.url, maximum, -1));
  }
  return finish(id, std::move(body));
}

bool RecordingUploader::fail(size_t id, URLError error) { return finish(id, std::move(error)); }

bool RecordingUploader::failEncoding(size_t id, std::string description) {
  return finish(id, UploadEncodingError{std::move(description)});
}

// Every answer, an error reply included, leaves the state answered.
bool RecordingUploader::finish(size_t id, UploadResult result) {
  return book_->finish(id, State::answered, std::move(result));
}

}  // namespace kit
