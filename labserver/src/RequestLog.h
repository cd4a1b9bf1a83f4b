#pragma once

// The server's record of every request it receives: one JSON object a line, in the file before
// the request's reply is sent, so a test or a person can follow along with tail -f. Lines that
// come in together are written together: one worker writes what has gathered while the others
// wait for it, instead of a write each under one lock. Secrets (the sign-in password, the
// map-service key) are written as "[redacted]".

#include <condition_variable>
#include <cstdint>
#include <filesystem>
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
  ~RequestLog();

  void write(const LogEntry& entry);

  // The line as written, for tests.
  static Json toJson(const LogEntry& entry, const std::string& time);

 private:
  std::mutex mutex_;
  std::condition_variable written_;
  int fd_ = -1;
  std::string pending_;   // lines not yet handed to the file
  uint64_t queued_ = 0;   // lines ever queued
  uint64_t done_ = 0;     // of those, lines written
  bool writing_ = false;  // a worker is writing a batch
};

}  // namespace labserver
