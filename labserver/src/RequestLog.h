#pragma once

// The server's record of every request it receives: one JSON object a line, in the file before
// the request's reply is sent, so a test or a person can follow along with tail -f. Each line
// is one append to the file, whole (the system keeps appends to one file apart), so workers
// log side by side with no lock of ours and nothing buffered to flush. Secrets (the sign-in
// password, the map-service key) are written as "[redacted]".

#include <filesystem>
#include <string>
#include <vector>

#include "ApiTypes.h"

namespace labserver {

struct LogEntry {
  std::string method;
  std::string endpoint;  // the API endpoint name, or the path for other requests
  std::string path;
  std::vector<FormField> query;
  std::vector<FormField> fields;
  std::vector<FilePart> files;  // logged by name, file name, content type and size
  std::string contentType;
  size_t bodyBytes = 0;
  int httpStatus = 200;
  std::string replyStatus;  // the reply's "status", when it has one
  std::string error;        // why the request was refused before reaching an endpoint
};

class RequestLog {
 public:
  RequestLog() = default;
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // Opens the file for appending, before any request is served; false with a reason when it
  // cannot be opened. A log that was never opened writes nothing.
  bool open(const std::filesystem::path& path, std::string& error);

  void write(const LogEntry& entry);

  // The line as written, for tests.
  static Json toJson(const LogEntry& entry, const std::string& time);

 private:
  int fd_ = -1;
};

}  // namespace labserver
