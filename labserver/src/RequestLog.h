#pragma once

// The server's record of every request it receives: one JSON object a line, appended and
// flushed as each request is answered, so a test or a person can follow along with tail -f.
// Secrets (the sign-in password, the map-service key) are written as "[redacted]".

#include <filesystem>
#include <fstream>
#include <mutex>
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
  // Opens the file for appending; false with a reason when it cannot be opened. A log that
  // was never opened writes nothing.
  bool open(const std::filesystem::path& path, std::string& error);

  void write(const LogEntry& entry);

  // The line as written, for tests.
  static Json toJson(const LogEntry& entry, const std::string& time);

 private:
  std::mutex mutex_;
  std::ofstream out_;
};

}  // namespace labserver
