#include "RequestLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace labserver {
namespace {

constexpr const char* kRedacted = "[redacted]";

// Whatever case the client wrote the name in: "PASSWORD" is as secret as "password".
bool isSecret(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "password" || lower == "key";
}

Json pairs(const std::vector<FormField>& fields) {
  Json list = Json::array();
  for (const FormField& field : fields) {
    list.push_back(Json::array({field.name, isSecret(field.name) ? std::string(kRedacted) : field.value}));
  }
  return list;
}

std::string utcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
  return text;
}

void writeAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk loses log lines, not requests
    written += static_cast<size_t>(n);
  }
}

}  // namespace

bool RequestLog::open(const std::filesystem::path& path, std::string& error) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = "cannot open the log file " + path.string();
    return false;
  }
  return true;
}

RequestLog::~RequestLog() {
  if (fd_ >= 0) ::close(fd_);
}

Json RequestLog::toJson(const LogEntry& entry, const std::string& time) {
  Json files = Json::array();
  for (const FilePart& file : entry.files) {
    files.push_back(
        {{"name", file.name}, {"filename", file.fileName}, {"content_type", file.contentType}, {"size", file.size}});
  }
  Json line{{"time", time},
            {"method", entry.method},
            {"endpoint", entry.endpoint},
            {"path", entry.path},
            {"query", pairs(entry.query)},
            {"fields", pairs(entry.fields)},
            {"files", std::move(files)},
            {"content_type", entry.contentType},
            {"body_bytes", entry.bodyBytes},
            {"http_status", entry.httpStatus},
            {"reply_status", entry.replyStatus}};
  if (!entry.error.empty()) line["error"] = entry.error;
  return line;
}

void RequestLog::write(const LogEntry& entry) {
  if (fd_ < 0) return;
  // Text that is not valid UTF-8 (a raw query, a file name) is written with replacements
  // rather than failing the whole line.
  std::string text = toJson(entry, utcNow()).dump(-1, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  writeAll(fd_, text);
}

}  // namespace labserver
