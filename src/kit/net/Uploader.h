#pragma once

// Multipart form uploads with files. The application uses the shared uploader; tests install
// a RecordingUploader and answer each upload when and how they like.
//
// The form goes out as a multipart/form-data POST with the parts in order. Progress reports and
// the one completion run on the main queue, the completion after the last progress report.
// The HTTP status is not judged: any reply body is the result.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "kit/foundation/Data.h"
#include "kit/foundation/ServiceSlot.h"
#include "kit/net/MultipartFormData.h"
#include "kit/net/URLRequest.h"

namespace kit {

// Bodies larger than this are written to a temporary file and sent from there.
inline constexpr uint64_t kUploadMemoryThreshold = 10'000'000;

struct UploadRequest {
  std::string url;
  MultipartFormData form;
  // Sent as given ("Accept: application/json"), except that a Content-Type here gives way to
  // the multipart type with the body's boundary.
  HTTPHeaders headers;
  uint64_t memoryThreshold = kUploadMemoryThreshold;
  // Seconds: how long nothing may move while the body goes out, and how long the reply may
  // take once the body is sent.
  double timeoutInterval = 60.0;
  // The longest reply body taken, as a data task's maximumBodyLength (URLRequest.h); past it
  // the upload ends with dataLengthExceedsMaximum.
  int64_t maximumReplyLength = kDefaultMaximumBodyLength;
};

// The body could not be prepared (no temporary file could be written): nothing was sent.
struct UploadEncodingError {
  std::string description;
  friend bool operator==(const UploadEncodingError&, const UploadEncodingError&) = default;
};

// The reply body, the transport error, or the encoding error.
using UploadResult = std::variant<Data, URLError, UploadEncodingError>;

class Uploader {
 public:
  using Progress = std::function<void(double fractionCompleted)>;
  using Completion = std::function<void(UploadResult result)>;

  virtual ~Uploader() = default;
  // `progress` may be empty.
  virtual void upload(UploadRequest request, Progress progress, Completion completion) = 0;

  // The uploader in force: the libcurl uploader until something else is installed.
  static std::shared_ptr<Uploader> shared();
  // Until the guard goes; nullptr brings back the libcurl uploader.
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<Uploader> uploader);
};

}  // namespace kit
