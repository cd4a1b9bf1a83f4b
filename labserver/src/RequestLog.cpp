/*
 * Writes one bounded JSON line per request to a file opened for appending. LogEntry's keep methods
 * copy the query, fields and files through kept, which cuts each text to 2 KB on a character
 * boundary. Each kept item charges its bytes plus a fixed overhead against one 8 KB budget shared
 * by the three lists, and what does not fit is only counted. toJson turns an entry into the line's
 * object, noting the full length of any cut text, and write stamps it with the UTC time and
 * appends it, going on after partial writes.
 */
#include "RequestLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace labserver {
namespace {

constexpr const char* kRedacted = "[redacted]";
// What a line keeps of any one text, and of its query, fields and files together.
constexpr size_t kKeptText = 2048;
constexpr size_t kKeptLists = 8192;
// What a field or a file costs the line besides its texts.
constexpr size_t kFieldOverhead = 8;
constexpr size_t kFileOverhead = 64;

// Whatever case the client wrote the name in: "PASSWORD" is as secret as "password".
bool isSecret(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "password" || lower == "key";
}

// The first bytes of the text, cut where a character begins.
LoggedText kept(const std::string& text) {
  // Steps back over at most three UTF-8 continuation bytes (10xxxxxx) so the cut never splits a
  // character. With a two-byte character at bytes 2047 and 2048, the cut at 2048 moves to 2047, so
  // kept holds 2047 bytes while bytes records the full size.
  size_t cut = std::min(text.size(), kKeptText);
  for (size_t back = 0;
       back < 3 && cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) {
    --cut;
  }
  return {text.substr(0, cut), text.size()};
}

std::string cutText(const std::string& text) { return kept(text).kept; }

// The text, and in `lengths` its full length under `key` when it was cut.
const std::string& shown(const LoggedText& text, const char* key, Json& lengths) {
  // The full length is recorded only for cut text, so uncut texts add no key.
  if (text.cut()) lengths[key] = text.bytes;
  return text.kept;
}

Json pairs(const std::vector<LoggedField>& fields) {
  Json list = Json::array();
  for (const LoggedField& field : fields) {
    Json lengths = Json::object();
    Json pair = Json::array({shown(field.name, "name_bytes", lengths), shown(field.value, "value_bytes", lengths)});
    if (!lengths.empty()) pair.push_back(std::move(lengths));
    list.push_back(std::move(pair));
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

// Goes on after a partial write and retries after a signal. Any other failure, or a zero-byte
// write, drops the rest of the line.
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
  // With O_APPEND, every write lands at the file's current end, whichever worker makes it, and an
  // existing log is extended rather than truncated.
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

// A refused cost leaves the budget as it was, so a later, smaller item may still fit; a list's
// shown items need not be its first ones.
bool LogEntry::spend(size_t cost) {
  if (shown_ + cost > kKeptLists) return false;
  shown_ += cost;
  return true;
}

void LogEntry::keepPairs(const std::vector<FormField>& list, std::vector<LoggedField>& into, size_t& leftOut) {
  for (const FormField& field : list) {
    // A secret's value is replaced before it is measured, so the line shows and charges the
    // redacted marker, not the secret.
    LoggedField logged{kept(field.name), kept(isSecret(field.name) ? std::string(kRedacted) : field.value)};
    if (spend(logged.name.kept.size() + logged.value.kept.size() + kFieldOverhead)) {
      into.push_back(std::move(logged));
    } else {
      ++leftOut;
    }
  }
}

void LogEntry::keepQuery(const std::vector<FormField>& list) { keepPairs(list, query, queryLeftOut); }

void LogEntry::keepFields(const std::vector<FormField>& list) { keepPairs(list, fields, fieldsLeftOut); }

void LogEntry::keepFiles(const std::vector<FilePart>& list) {
  for (const FilePart& file : list) {
    LoggedFile logged{kept(file.name), kept(file.fileName), kept(file.contentType), file.size};
    if (spend(logged.name.kept.size() + logged.fileName.kept.size() + logged.contentType.kept.size() + kFileOverhead)) {
      files.push_back(std::move(logged));
    } else {
      ++filesLeftOut;
    }
  }
}

Json RequestLog::toJson(const LogEntry& entry, const std::string& time) {
  Json files = Json::array();
  for (const LoggedFile& file : entry.files) {
    Json lengths = Json::object();
    Json logged{{"name", shown(file.name, "name_bytes", lengths)},
                {"filename", shown(file.fileName, "filename_bytes", lengths)},
                {"content_type", shown(file.contentType, "content_type_bytes", lengths)},
                {"size", file.size}};
    // Length keys of a cut file text go on the file's own object. Fields are different: they carry
    // theirs as a third array element.
    for (auto& [key, value] : lengths.items()) logged[key] = value;
    files.push_back(std::move(logged));
  }
  Json line{{"time", time},
            {"method", cutText(entry.method)},
            {"endpoint", cutText(entry.endpoint)},
            {"path", cutText(entry.path)},
            {"query", pairs(entry.query)},
            {"fields", pairs(entry.fields)},
            {"files", std::move(files)},
            {"content_type", cutText(entry.contentType)},
            {"body_bytes", entry.bodyBytes},
            {"http_status", entry.httpStatus},
            {"reply_status", cutText(entry.replyStatus)}};
  Json leftOut = Json::object();
  if (entry.queryLeftOut > 0) leftOut["query"] = entry.queryLeftOut;
  if (entry.fieldsLeftOut > 0) leftOut["fields"] = entry.fieldsLeftOut;
  if (entry.filesLeftOut > 0) leftOut["files"] = entry.filesLeftOut;
  if (!leftOut.empty()) line["left_out"] = std::move(leftOut);
  if (!entry.error.empty()) line["error"] = cutText(entry.error);
  return line;
}

// The output is compact and on one line, with non-ASCII text written as is. The newline is added
// before writing so the line and its terminator go out together.
void RequestLog::write(const LogEntry& entry) {
  if (fd_ < 0) return;
  // Text that is not valid UTF-8 (a raw query, a file name) is written with replacements
  // rather than failing the whole line.
  std::string text = toJson(entry, utcNow()).dump(-1, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  writeAll(fd_, text);
}

}  // namespace labserver
