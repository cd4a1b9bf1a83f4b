#pragma once

// The server's record of every request it receives: one JSON object a line, in the file before
// the request's reply is sent, so a test or a person can follow along with tail -f. Each line
// is one append to the file, whole (the system keeps appends to one file apart), so workers
// log side by side with no lock of ours and nothing buffered to flush. Secrets (the sign-in
// password, the map-service key) are written as "[redacted]".
//
// A line is bounded whatever the request: each text it shows keeps its first 2 KB (a field or a
// file cut so says how long it was), and the query, the fields and the files of one request
// share 8 KB between them, those past it counted rather than shown. So no request grows the
// log by more than about 120 KB, however large its body, even written escaped.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "ApiTypes.h"

namespace labserver {

// Text as a log line shows it: its first bytes, and how long it was.
struct LoggedText {
  std::string kept;
  size_t bytes = 0;

  bool cut() const { return kept.size() < bytes; }
};

struct LoggedField {
  LoggedText name;
  LoggedText value;
};

struct LoggedFile {
  LoggedText name;
  LoggedText fileName;
  LoggedText contentType;
  size_t size = 0;
};

struct LogEntry {
  std::string method;
  std::string endpoint;  // the API endpoint name, or the path for other requests
  std::string path;
  std::string contentType;
  size_t bodyBytes = 0;
  int httpStatus = 200;
  std::string replyStatus;  // the reply's "status", when it has one
  std::string error;        // why the request was refused before reaching an endpoint

  // What the line shows of the request's query, form fields and files (see above), each in the
  // client's order; secrets are kept as "[redacted]".
  void keepQuery(const std::vector<FormField>& query);
  void keepFields(const std::vector<FormField>& fields);
  void keepFiles(const std::vector<FilePart>& files);

  std::vector<LoggedField> query;
  std::vector<LoggedField> fields;
  std::vector<LoggedFile> files;
  // How many of each did not fit in the line.
  size_t queryLeftOut = 0;
  size_t fieldsLeftOut = 0;
  size_t filesLeftOut = 0;

 private:
  void keepPairs(const std::vector<FormField>& list, std::vector<LoggedField>& into, size_t& leftOut);
  // Takes `cost` bytes of the line's budget for the three lists; false when they do not fit.
  bool spend(size_t cost);
  size_t shown_ = 0;  // of that budget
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
