#pragma once

// The uploader on libcurl's MIME API: the parts go out in order, text parts with only their
// name, file parts with their file name and content type. A form larger than the request's
// memory threshold is first written to a temporary file (unlinked at once, so nothing is left
// behind) and streamed from there. The body is prepared on the uploader's own queue and sent
// by its worker thread, with the same URL checks, TLS verification and exact headers as
// CurlSession. While the body goes out, an upload fails when nothing moves for the request's
// time-out (a large body may take longer than that to cross a slow link); once the body is
// sent, the whole reply must come within the time-out, as a data task's must, so a server that
// answers a byte at a time cannot hold the upload. The reply is bounded like a data task's
// body.

#include <memory>

#include "kit/foundation/DispatchQueue.h"
#include "kit/net/CurlOptions.h"
#include "kit/net/Uploader.h"

namespace kit {

namespace curl {
class CurlWorker;
}

class CurlUploader : public Uploader {
 public:
  explicit CurlUploader(CurlOptions options = {});
  // Uploads still in flight are abandoned without a callback.
  ~CurlUploader() override;

  void upload(UploadRequest request, Progress progress, Completion completion) override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<DispatchQueue> encodingQueue_;
};

}  // namespace kit
