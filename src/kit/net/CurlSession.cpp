#include "kit/net/CurlSession.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "kit/net/CurlSupport.h"
#include "kit/net/CurlWorker.h"
#include "kit/net/StallWatch.h"

namespace kit {
namespace {

constexpr int kMaxRedirects = 10;

void setMethodAndBody(CURL* easy, const URLRequest& request) {
  if (request.method == "GET" && request.body.empty()) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (request.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    return;
  }
  // The body is sent from the request itself, which the transfer keeps alive.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
  if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

// What a data task and a download share: the request, the options, the queue its callbacks go
// to, and how many redirect hops led here.
class SessionTransfer : public curl::CurlWorker::Transfer {
 public:
  SessionTransfer(std::shared_ptr<const CurlOptions> options, std::shared_ptr<DispatchQueue> queue, URLRequest request,
                  int hop)
      : options_(std::move(options)), queue_(std::move(queue)), request_(std::move(request)), hop_(hop) {}

  CURL* easy() const override { return state_.easy.get(); }

 protected:
  std::optional<URLError> prepareCommon() {
    if (auto refused = state_.prepare(*options_, request_.url, request_.headers, curl::ContentTypeRule::asGiven)) {
      return refused;
    }
    setMethodAndBody(state_.easy.get(), request_);
    return std::nullopt;
  }
  // Sets the handle up; the error when the URL is refused (nothing was called back).
  virtual std::optional<URLError> prepare() = 0;
  // Ends the road with an error through the transfer's own callbacks.
  virtual void fail(URLError error) = 0;
  // The same kind of transfer for the next hop, taking over this one's callbacks.
  virtual std::unique_ptr<SessionTransfer> nextHop(URLRequest request) = 0;

  // When the reply is a redirect to follow: the next hop's transfer, or nullptr when the road
  // ended there (too many hops, a refused URL), which has been reported. Nothing when the
  // reply is the answer.
  std::optional<std::unique_ptr<Transfer>> followRedirect(int statusCode) {
    std::optional<URLRequest> next = curl::nextHop(easy(), request_, statusCode);
    if (!next) return std::nullopt;
    if (hop_ >= kMaxRedirects) {
      fail(URLError{URLError::Kind::other, "too many redirects"});
      return nullptr;
    }
    std::unique_ptr<SessionTransfer> transfer = nextHop(std::move(*next));
    if (auto refused = transfer->prepare()) {
      transfer->fail(std::move(*refused));
      return nullptr;
    }
    return std::unique_ptr<Transfer>(std::move(transfer));
  }

  int64_t declaredLength() const { return state_.declaredLength(); }

  // Whether the reply now arriving is a redirect that will be followed rather than the answer.
  bool redirectsFollowed() const {
    if (!request_.followsRedirects) return false;
    long status = 0;
    curl_easy_getinfo(state_.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  }

  std::shared_ptr<const CurlOptions> options_;
  std::shared_ptr<DispatchQueue> queue_;
  URLRequest request_;
  int hop_;
  curl::EasyState state_;
};

// The body is held in memory, so it is bounded: by the request's maximumBodyLength, or the
// default when the request sets none.
class DataTransfer : public SessionTransfer {
 public:
  DataTransfer(std::shared_ptr<const CurlOptions> options, std::shared_ptr<DispatchQueue> queue, URLRequest request,
               URLSession::DataCompletion completion, int hop)
      : SessionTransfer(std::move(options), std::move(queue), std::move(request), hop),
        completion_(std::move(completion)),
        body_(request_.maximumBodyLength >= 0 ? request_.maximumBodyLength : kDefaultMaximumBodyLength) {}

  std::optional<URLError> prepare() override {
    if (auto refused = prepareCommon()) return refused;
    CURL* easy = state_.easy.get();
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DataTransfer::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl::applyMaximumBodyLength(easy, body_.maximum());
    curl::applyTotalTimeout(easy, request_.timeoutInterval);
    return std::nullopt;
  }

  std::unique_ptr<Transfer> finished(CURLcode result) override {
    if (body_.tooLong() || result == CURLE_FILESIZE_EXCEEDED) {
      fail(refuseBodyTooLong(request_.url, body_.maximum(), declaredLength()));
      return nullptr;
    }
    if (result != CURLE_OK) {
      fail(state_.error(result));
      return nullptr;
    }
    HTTPURLResponse response = state_.response();
    if (auto next = followRedirect(response.statusCode)) return std::move(*next);
    deliver(DataResponse{body_.take(), std::move(response)});
    return nullptr;
  }

  void fail(URLError error) override { deliver(failure(std::move(error))); }

  std::unique_ptr<SessionTransfer> nextHop(URLRequest request) override {
    return std::make_unique<DataTransfer>(options_, queue_, std::move(request), std::move(completion_), hop_ + 1);
  }

  void deliver(Result<DataResponse, URLError> result) {
    queue_->async([completion = std::move(completion_), result = std::move(result)]() mutable {
      if (completion) completion(std::move(result));
    });
  }

 private:
  static size_t write(char* bytes, size_t size, size_t count, void* context) {
    auto* self = static_cast<DataTransfer*>(context);
    const size_t length = size * count;
    // Past the maximum, curl ends the transfer with a write error.
    return self->body_.append(bytes, length, self->declaredLength()) ? length : 0;
  }

  URLSession::DataCompletion completion_;
  curl::BoundedBody body_;
};

// What a download's delegate hears, in order, on the session's queue: the channel is shared by
// the transfer (every hop of it) and the task handle, and whichever ends the task first (the
// finished file, a failure, a cancel) is the last thing the delegate hears. The delegate, which
// may hold its caller, is let go once the task has ended.
class DownloadChannel : public std::enable_shared_from_this<DownloadChannel> {
 public:
  DownloadChannel(std::shared_ptr<DispatchQueue> queue, DownloadDelegate delegate)
      : queue_(std::move(queue)), delegate_(std::move(delegate)) {}

  void progress(int64_t piece, int64_t total, int64_t expected) {
    queue_->async([self = shared_from_this(), piece, total, expected] {
      if (!self->ended_ && self->delegate_.didWriteData) self->delegate_.didWriteData(piece, total, expected);
    });
  }
  // The file now belongs to the delegate's turn on the queue, which deletes it afterwards.
  void finish(std::string path, HTTPURLResponse response) {
    queue_->async([self = shared_from_this(), path = std::move(path), response = std::move(response)] {
      if (!self->ended_) {
        self->ended_ = true;
        auto delegate = std::move(self->delegate_);
        if (delegate.didFinishDownloadingTo) delegate.didFinishDownloadingTo(path, response);
        std::remove(path.c_str());
        if (delegate.didCompleteWithError) delegate.didCompleteWithError(std::nullopt);
      } else {
        std::remove(path.c_str());
      }
    });
  }
  void end(URLError error) {
    queue_->async([self = shared_from_this(), error = std::move(error)] {
      if (self->ended_) return;
      self->ended_ = true;
      auto delegate = std::move(self->delegate_);
      if (delegate.didCompleteWithError) delegate.didCompleteWithError(error);
    });
  }

  // Set by cancel(), from any thread; the transfer stops at its next progress check.
  std::atomic<bool> cancelled{false};

 private:
  std::shared_ptr<DispatchQueue> queue_;
  DownloadDelegate delegate_;  // on the queue only
  bool ended_ = false;         // on the queue only
};

class CurlDownloadTask : public URLSessionTask {
 public:
  explicit CurlDownloadTask(std::shared_ptr<DownloadChannel> channel) : channel_(std::move(channel)) {}
  void cancel() override {
    if (channel_->cancelled.exchange(true)) return;
    channel_->end(URLError{URLError::Kind::cancelled, "cancelled"});
  }

 private:
  std::shared_ptr<DownloadChannel> channel_;
};

class DownloadTransfer : public SessionTransfer {
 public:
  // Progress goes to the delegate at most this often (the last bytes always).
  static constexpr std::chrono::milliseconds kProgressInterval{250};

  DownloadTransfer(std::shared_ptr<const CurlOptions> options, std::shared_ptr<DispatchQueue> queue, URLRequest request,
                   std::shared_ptr<DownloadChannel> channel, int hop, std::optional<curl::StallWatch> stallWatch = {})
      : SessionTransfer(std::move(options), std::move(queue), std::move(request), hop),
        channel_(std::move(channel)),
        // The watch runs on across redirect hops: a chain of slow hops is one slow download.
        stallWatch_(stallWatch ? std::move(*stallWatch)
                               : curl::StallWatch(std::chrono::duration_cast<curl::StallWatch::Clock::duration>(
                                                      std::chrono::duration<double>(request_.timeoutInterval)),
                                                  kStallBytesPerSecond)) {}

  ~DownloadTransfer() override {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) std::remove(path_.c_str());
  }

  std::optional<URLError> prepare() override {
    if (auto refused = prepareCommon()) return refused;
    if (!options_->temporaryDirectory.empty()) {
      std::error_code ec;  // a folder that cannot be made fails as its temporary file does
      std::filesystem::create_directories(options_->temporaryDirectory, ec);
    }
    auto file = curl::makeTemporaryFile(options_->temporaryDirectory);
    if (!file.ok()) return URLError{URLError::Kind::other, file.error()};
    path_ = std::move(file->path);
    fd_ = file->fd;
    CURL* easy = state_.easy.get();
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadTransfer::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Asked about once a second even while nothing arrives, so a cancel and a stall are seen on
    // a link where nothing moves.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &DownloadTransfer::keepGoing);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // A declared length beyond the limit ends the transfer before its body; what arrives is
    // counted in write().
    curl::applyMaximumBodyLength(easy, request_.maximumBodyLength);
    curl::applyConnectTimeout(easy, request_.timeoutInterval);
    return std::nullopt;
  }

  std::unique_ptr<Transfer> finished(CURLcode result) override {
    if (tooLong_ || result == CURLE_FILESIZE_EXCEEDED) {
      fail(refuseBodyTooLong(request_.url, request_.maximumBodyLength, declaredLength()));
      return nullptr;
    }
    if (stalled_) {
      const double seconds = std::chrono::duration<double>(stallWatch_.window()).count();
      fail(URLError{URLError::Kind::timedOut, "the download stalled: " + std::to_string(stallWatch_.bytesInWindow()) +
                                                  " bytes in the last " + std::to_string(int64_t(std::ceil(seconds))) +
                                                  " s, under " + std::to_string(kStallBytesPerSecond) +
                                                  " bytes a second"});
      return nullptr;
    }
    if (result != CURLE_OK) {
      fail(state_.error(result));
      return nullptr;
    }
    HTTPURLResponse response = state_.response();
    if (auto next = followRedirect(response.statusCode)) return std::move(*next);
    // A body cut off before its declared length is no download of the file.
    if (const int64_t declared = declaredLength(); declared >= 0 && written_ != declared) {
      fail(URLError{URLError::Kind::other, "the body ended after " + std::to_string(written_) + " of its " +
                                               std::to_string(declared) + " bytes"});
      return nullptr;
    }
    if (written_ > reported_) report();
    close(fd_);
    fd_ = -1;
    channel_->finish(std::move(path_), std::move(response));
    path_.clear();
    return nullptr;
  }

  std::unique_ptr<SessionTransfer> nextHop(URLRequest request) override {
    return std::make_unique<DownloadTransfer>(options_, queue_, std::move(request), channel_, hop_ + 1,
                                              std::move(stallWatch_));
  }

  void fail(URLError error) override { channel_->end(std::move(error)); }

 private:
  void report() {
    channel_->progress(written_ - reported_, written_, declaredLength());
    reported_ = written_;
    lastReport_ = std::chrono::steady_clock::now();
  }

  static int keepGoing(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<DownloadTransfer*>(context);
    if (self->channel_->cancelled.load()) return 1;
    if (self->stallWatch_.stalled(curl::StallWatch::Clock::now())) {
      self->stalled_ = true;
      return 1;  // curl ends the transfer as aborted by this callback
    }
    return 0;
  }

  static size_t write(char* bytes, size_t size, size_t count, void* context) {
    auto* self = static_cast<DownloadTransfer*>(context);
    const size_t length = size * count;
    if (self->channel_->cancelled.load()) return 0;
    const int64_t limit = self->request_.maximumBodyLength;
    if (limit >= 0 && self->written_ + int64_t(length) > limit) {
      self->tooLong_ = true;
      return 0;  // curl ends the transfer with a write error
    }
    for (size_t done = 0; done < length;) {
      const ssize_t n = ::write(self->fd_, bytes + done, length - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 0;
      done += size_t(n);
    }
    self->written_ += int64_t(length);
    self->stallWatch_.arrived(int64_t(length));
    // The body of a redirect that is about to be followed is no progress of this download.
    if (!self->redirectsFollowed() && std::chrono::steady_clock::now() - self->lastReport_ >= kProgressInterval) {
      self->report();
    }
    return length;
  }

  std::shared_ptr<DownloadChannel> channel_;
  std::string path_;
  int fd_ = -1;
  int64_t written_ = 0;
  int64_t reported_ = 0;
  std::chrono::steady_clock::time_point lastReport_{};
  bool tooLong_ = false;
  curl::StallWatch stallWatch_;
  bool stalled_ = false;
};

}  // namespace

CurlSession::CurlSession(CurlOptions options)
    : options_(std::make_shared<const CurlOptions>(std::move(options))),
      queue_(DispatchQueue::makeSerial("kit.net.URLSession")),
      worker_(std::make_unique<curl::CurlWorker>()) {}

CurlSession::~CurlSession() = default;

void CurlSession::dataTask(URLRequest request, DataCompletion completion) {
  auto transfer = std::make_unique<DataTransfer>(options_, queue_, std::move(request), std::move(completion), 0);
  if (auto refused = transfer->prepare()) {
    transfer->fail(std::move(*refused));
    return;
  }
  worker_->start(std::move(transfer));
}

std::shared_ptr<URLSessionTask> CurlSession::downloadTask(URLRequest request, DownloadDelegate delegate) {
  auto channel = std::make_shared<DownloadChannel>(queue_, std::move(delegate));
  auto task = std::make_shared<CurlDownloadTask>(channel);
  auto transfer = std::make_unique<DownloadTransfer>(options_, queue_, std::move(request), channel, 0);
  if (auto refused = transfer->prepare()) {
    transfer->fail(std::move(*refused));
    return task;
  }
  worker_->start(std::move(transfer));
  return task;
}

}  // namespace kit
