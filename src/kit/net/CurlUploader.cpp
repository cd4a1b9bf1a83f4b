/*
 * Sends a multipart form over HTTP through libcurl's MIME API on a shared worker thread. upload()
 * hands the request to a serial queue, where an UploadTransfer prepares the easy handle and either
 * leaves each part in memory or copies all parts into one unlinked temporary file. Each part is
 * then given to curl as a FileSlice that readSlice and seekSlice serve. The worker runs the
 * transfer and calls finished() on its own thread, which posts one completion to the main queue.
 * Progress reaches the main queue in steps of at least a percent, and onProgress stops a reply
 * that is late once the body is out.
 */
#include "kit/net/CurlUploader.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

#include "kit/foundation/MainQueue.h"
#include "kit/net/CurlSupport.h"
#include "kit/net/CurlWorker.h"

namespace kit {

// Only a weak pointer to this reaches the queued job, so a job that runs after the uploader is
// gone builds nothing and never calls back.
struct CurlUploader::Shared {
  explicit Shared(CurlOptions o) : options(std::move(o)) {}
  const CurlOptions options;
  curl::CurlWorker worker;
};

namespace {

// One part's bytes: in memory (the part's own buffer, which the transfer keeps), or inside the
// temporary file of a file-backed body. Either way curl reads them as it sends, so the body is
// never copied whole.
struct FileSlice {
  int fd = -1;
  const char* bytes = nullptr;  // in memory when set
  curl_off_t offset = 0;
  curl_off_t size = 0;
  curl_off_t position = 0;
};

// Gives curl at most size*count bytes from the slice's current position. For example, a 10-byte
// slice at position 8 with a 16-byte buffer yields 2 bytes, and the next call returns 0 to end the
// part. A file read that fails or returns nothing early aborts the transfer.
size_t readSlice(char* buffer, size_t size, size_t count, void* context) {
  auto& slice = *static_cast<FileSlice*>(context);
  const curl_off_t left = slice.size - slice.position;
  const size_t wanted = size_t(std::min<curl_off_t>(left, curl_off_t(size * count)));
  if (wanted == 0) return 0;
  if (slice.bytes) {
    std::memcpy(buffer, slice.bytes + slice.position, wanted);
    slice.position += curl_off_t(wanted);
    return wanted;
  }
  for (;;) {
    const ssize_t n = pread(slice.fd, buffer, wanted, off_t(slice.offset + slice.position));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return CURL_READFUNC_ABORT;
    slice.position += n;
    return size_t(n);
  }
}

// Only absolute positions within the slice are accepted, such as the rewind to 0 that curl asks
// for when it has to send the body again.
int seekSlice(void* context, curl_off_t offset, int origin) {
  auto& slice = *static_cast<FileSlice*>(context);
  if (origin != SEEK_SET || offset < 0 || offset > slice.size) return CURL_SEEKFUNC_CANTSEEK;
  slice.position = offset;
  return CURL_SEEKFUNC_OK;
}

struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

class UploadTransfer : public curl::CurlWorker::Transfer {
 public:
  using Clock = std::chrono::steady_clock;

  UploadTransfer(Uploader::Progress progress, Uploader::Completion completion)
      : progress_(progress ? std::make_shared<Uploader::Progress>(std::move(progress)) : nullptr),
        completion_(std::move(completion)) {}

  // Closing fd_ gives up the only handle on the unlinked file that writeToFile filled.
  ~UploadTransfer() override {
    state_.easy.reset();  // before the MIME structure it points into
    mime_.reset();
    if (fd_ >= 0) close(fd_);
  }

  CURL* easy() const override { return state_.easy.get(); }

  // Prepares the handle and the body. When that fails, the completion has been posted and
  // false is returned.
  bool build(UploadRequest request, const CurlOptions& options) {
    url_ = request.url;
    if (auto refused = state_.prepare(options, request.url, request.headers, curl::ContentTypeRule::replacedByCurl)) {
      finish(std::move(*refused));
      return false;
    }
    // A form exactly at the threshold stays in memory.
    const bool fileBacked = request.form.contentLength() > request.memoryThreshold;
    parts_ = std::move(request.form).takeParts();
    // Kept as a member because the in-memory slices point into these parts' buffers for the whole
    // transfer.
    auto& parts = parts_;
    if (fileBacked) {
      if (auto written = writeToFile(parts, options.temporaryDirectory); !written.ok()) {
        finish(UploadEncodingError{written.error()});
        return false;
      }
    } else {
      slices_.resize(parts.size());
      for (size_t i = 0; i < parts.size(); ++i) {
        slices_[i] = FileSlice{-1, parts[i].data.data(), 0, curl_off_t(parts[i].data.size()), 0};
      }
    }
    CURL* easy = state_.easy.get();
    mime_.reset(curl_mime_init(easy));
    for (size_t i = 0; i < parts.size(); ++i) {
      curl_mimepart* part = curl_mime_addpart(mime_.get());
      curl_mime_name(part, parts[i].name.c_str());
      // curl keeps &slices_[i] as the callback context, so slices_ must not be resized after this
      // loop.
      curl_mime_data_cb(part, slices_[i].size, readSlice, seekSlice, nullptr, &slices_[i]);
      if (parts[i].fileName) curl_mime_filename(part, parts[i].fileName->c_str());
      if (parts[i].mimeType) curl_mime_type(part, parts[i].mimeType->c_str());
    }
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime_.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &UploadTransfer::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Asked about once a second even while nothing arrives, so the reply's deadline is kept.
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &UploadTransfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    timeout_ = request.timeoutInterval;
    // A negative maximum means the default applies.
    body_ = curl::BoundedBody(request.maximumReplyLength >= 0 ? request.maximumReplyLength : kDefaultMaximumBodyLength);
    curl::applyMaximumBodyLength(easy, body_.maximum());
    curl::applyIdleTimeout(easy, timeout_);
    return true;
  }

  std::unique_ptr<Transfer> finished(CURLcode result) override {
    // A body that grew too long shows up as a write error, and a declared length that is too large
    // shows up as CURLE_FILESIZE_EXCEEDED. Checking both before `result` gives either case the
    // body-too-long error.
    if (body_.tooLong() || result == CURLE_FILESIZE_EXCEEDED) {
      finish(refuseBodyTooLong(url_, body_.maximum(), state_.declaredLength()));
      return nullptr;
    }
    // An abort by onProgress comes back as a callback error code, so the late reply is checked
    // before the generic mapping.
    if (replyLate_) {
      finish(URLError{
          URLError::Kind::timedOut,
          "no whole reply within " + std::to_string(int64_t(std::ceil(timeout_))) + " s of the body being sent"});
      return nullptr;
    }
    if (result != CURLE_OK) {
      finish(state_.error(result));
      return nullptr;
    }
    curl_off_t sent = 0;
    curl_easy_getinfo(easy(), CURLINFO_SIZE_UPLOAD_T, &sent);
    // Ensures the final 1.0 is posted when the last progress call fell just short of the whole
    // body.
    if (total_ > 0 && sent >= total_) report(1.0);
    finish(body_.take());
    return nullptr;
  }

  // completion_ is moved into the task, so a second call would post an empty completion, which the
  // null check skips.
  void finish(UploadResult result) {
    MainQueue::main().async([completion = std::move(completion_), result = std::move(result)]() mutable {
      if (completion) completion(std::move(result));
    });
  }

 private:
  // Parts go into the file back to back. For parts of 3 and 5 bytes, the slices are (offset 0,
  // size 3) and (offset 3, size 5). Each part's buffer is released once written. On failure, fd_
  // stays set for the destructor to close.
  Result<void> writeToFile(std::vector<MultipartFormData::Part>& parts, const std::string& directory) {
    auto file = curl::openAnonymousTemporaryFile(directory);
    if (!file.ok()) return failure(file.error());
    fd_ = *file;
    slices_.resize(parts.size());
    curl_off_t offset = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      const Data& bytes = parts[i].data;
      for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + curl_off_t(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          return failure(std::string("cannot write the upload body to a temporary file: ") + std::strerror(errno));
        }
        done += size_t(n);
      }
      slices_[i] = FileSlice{fd_, nullptr, offset, curl_off_t(bytes.size()), 0};
      offset += curl_off_t(bytes.size());
      Data().swap(parts[i].data);  // the file holds it now
    }
    return {};
  }

  static size_t write(char* bytes, size_t size, size_t count, void* context) {
    auto* self = static_cast<UploadTransfer*>(context);
    const size_t length = size * count;
    // Past the maximum, curl ends the transfer with a write error.
    return self->body_.append(bytes, length, self->state_.declaredLength()) ? length : 0;
  }

  // The download totals are not used. Only the upload side drives progress and the reply deadline.
  static int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded) {
    auto* self = static_cast<UploadTransfer*>(context);
    if (uploadTotal > 0) {
      self->total_ = uploadTotal;
      self->report(double(uploaded) / double(uploadTotal));
      // The body is out: from here the reply has the time-out, as a data task's reply has.
      if (uploaded >= uploadTotal && !self->bodySentAt_) self->bodySentAt_ = Clock::now();
    }
    if (self->bodySentAt_ && self->timeout_ > 0 &&
        Clock::now() - *self->bodySentAt_ > std::chrono::duration<double>(self->timeout_)) {
      self->replyLate_ = true;
      return 1;  // curl ends the transfer as aborted by this callback
    }
    return 0;
  }

  // Posts a fraction when it has grown by a percent, or reached the whole body.
  void report(double fraction) {
    if (!progress_) return;
    fraction = std::min(fraction, 1.0);
    const bool whole = fraction >= 1.0 && reported_ < 1.0;
    // With 0.42 already reported, 0.425 is skipped and 0.43 is posted. The `whole` case lets 1.0
    // through exactly once, even from 0.995.
    if (!whole && fraction < reported_ + 0.01) return;
    reported_ = fraction;
    MainQueue::main().async([progress = progress_, fraction] { (*progress)(fraction); });
  }

  std::shared_ptr<Uploader::Progress> progress_;
  Uploader::Completion completion_;
  std::unique_ptr<curl_mime, MimeDeleter> mime_;
  std::vector<MultipartFormData::Part> parts_;  // read by the in-memory slices while sending
  curl::EasyState state_;
  std::string url_;
  std::vector<FileSlice> slices_;
  int fd_ = -1;
  curl::BoundedBody body_{kDefaultMaximumBodyLength};
  curl_off_t total_ = 0;
  double reported_ = 0;
  double timeout_ = 0;
  std::optional<Clock::time_point> bodySentAt_;
  bool replyLate_ = false;
};

}  // namespace

// The serial queue builds the transfers one at a time, in the order they were asked for, away from
// the caller's thread.
CurlUploader::CurlUploader(CurlOptions options)
    : shared_(std::make_shared<Shared>(std::move(options))),
      encodingQueue_(DispatchQueue::makeSerial("kit.net.Uploader")) {}

CurlUploader::~CurlUploader() = default;

void CurlUploader::upload(UploadRequest request, Progress progress, Completion completion) {
  std::weak_ptr<Shared> weak = shared_;
  encodingQueue_->async([weak, request = std::move(request), progress = std::move(progress),
                         completion = std::move(completion)]() mutable {
    auto shared = weak.lock();
    if (!shared) return;
    auto transfer = std::make_unique<UploadTransfer>(std::move(progress), std::move(completion));
    // When build() fails, it has already posted the completion, so nothing is started.
    if (transfer->build(std::move(request), shared->options)) shared->worker.start(std::move(transfer));
  });
}

}  // namespace kit
