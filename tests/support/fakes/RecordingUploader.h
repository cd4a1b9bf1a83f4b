#pragma once

// The deterministic uploader for tests: it records every upload (URL, headers, the parts in
// order) and sends nothing. The test reports progress and answers each upload when and how it
// likes: a reply body, a transport error, an encoding error, or never. An upload still
// unanswered when the test clock passes its time-out (60 s unless told otherwise) ends with a
// timedOut error. A reply longer than the upload's maximumReplyLength ends it with
// dataLengthExceedsMaximum, said on the console, as the real uploader's does. Progress and
// completions run on the main queue, as the real uploader's do.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kit/net/Uploader.h"

namespace kit {

class RecordingUploader : public Uploader {
 public:
  enum class State { pending, answered, timedOut };

  struct Recorded {
    size_t id = 0;  // the order of sending, from 0
    UploadRequest request;
    double sentAt = 0;
    State state = State::pending;
    std::vector<double> progressReported;
  };

  explicit RecordingUploader(double timeoutSeconds = 60.0);
  ~RecordingUploader() override;

  void upload(UploadRequest request, Progress progress, Completion completion) override;

  std::vector<Recorded> uploads() const;
  size_t count() const;
  std::optional<Recorded> recorded(size_t id) const;
  std::vector<size_t> pending() const;
  // Drops the records of the uploads over before the first one still waiting (as
  // RecordingSession::forgetAnswered).
  void forgetAnswered();

  // Each returns false, and does nothing, when `id` is unknown or already over.
  bool reportProgress(size_t id, double fraction);
  bool respond(size_t id, Data body);
  bool fail(size_t id, URLError error);
  bool failEncoding(size_t id, std::string description);

 private:
  struct Book;
  bool finish(size_t id, UploadResult result);

  double timeout_;
  std::shared_ptr<Book> book_;
};

}  // namespace kit
