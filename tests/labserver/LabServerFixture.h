#pragma once

// A fresh stand-in laboratory server per test, on a free loopback port, with the demo data of
// the source tree and its own log file; requests go through a real HTTP client.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "LabServer.h"

namespace labserver::testing {

using nlohmann::json;
using Fields = std::vector<std::pair<std::string, std::string>>;

inline std::filesystem::path demoDataDir() { return std::filesystem::path(CORVANE_SOURCE_DIR) / "labserver" / "data"; }

// The demo sign-in comes from the data, as the README tells people to use it.
struct Credentials {
  std::string email;
  std::string password;
  std::string techId;
};

inline std::vector<Credentials> demoTechnicians() {
  std::ifstream in(demoDataDir() / "technicians.json");
  json data = json::parse(in);
  std::vector<Credentials> result;
  for (const json& tech : data.at("technicians")) {
    result.push_back({tech.at("email"), tech.at("password"), tech.at("id")});
  }
  return result;
}

// Form encoding as the application does it: every byte but unreserved ones percent-encoded,
// blanks as "+".
inline std::string formEncode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// `piece` written `times` over, gzip-compressed as it goes (so a bomb never sits in memory whole).
inline std::string gzipped(const std::string& piece, size_t times = 1) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  char buffer[64 * 1024];
  for (size_t i = 0; i < times; ++i) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    zs.avail_in = static_cast<uInt>(piece.size());
    int flush = i + 1 == times ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buffer);
      zs.avail_out = sizeof buffer;
      deflate(&zs, flush);
      out.append(buffer, sizeof buffer - zs.avail_out);
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return out;
}

// The log's and the query's form of an ordered field list: [["name", "value"], ...].
inline json pairs(const Fields& fields) {
  json list = json::array();
  for (const auto& [name, value] : fields) list.push_back(json::array({name, value}));
  return list;
}

inline std::string formBody(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += name + "=" + formEncode(value);
  }
  return body;
}

// A socket connected to the server on loopback, or -1.
inline int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// All the server sends until it closes the connection (or `seconds` pass without a byte).
inline std::string receiveAll(int fd, int seconds = 5) {
  timeval wait{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) received.append(buffer, static_cast<size_t>(n));
  return received;
}

// Sends `bytes` on a fresh loopback connection and returns all the server sends until it
// closes the connection (or 5 s pass). With `hangUp`, the client says it sends no more.
inline std::string exchangeRaw(int port, const std::string& bytes, bool hangUp = false) {
  int fd = connectTo(port);
  if (fd < 0) return {};
  std::string received;
  if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    if (hangUp) ::shutdown(fd, SHUT_WR);
    received = receiveAll(fd);
  }
  ::close(fd);
  return received;
}

// How many replies (status lines) came.
inline size_t repliesIn(const std::string& received) {
  size_t count = 0;
  for (size_t at = received.find("HTTP/1.1 "); at != std::string::npos; at = received.find("HTTP/1.1 ", at + 1)) {
    ++count;
  }
  return count;
}

// One reply as it came on the wire: header names in lower case, the body as sent.
struct RawReply {
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;

  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

inline RawReply parseRawReply(const std::string& received) {
  RawReply reply;
  size_t end = received.find("\r\n\r\n");
  if (received.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return reply;
  reply.status = std::atoi(received.c_str() + 9);
  for (size_t line = received.find("\r\n") + 2; line < end;) {
    size_t next = received.find("\r\n", line);
    std::string text = received.substr(line, next - line);
    size_t colon = text.find(':');
    std::string name = text.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t value = text.find_first_not_of(' ', colon + 1);
    reply.headers[name] = value == std::string::npos ? std::string() : text.substr(value);
    line = next + 2;
  }
  reply.body = received.substr(end + 4);
  return reply;
}

// A GET on a connection of its own that closes after the reply, with extra header lines.
inline RawReply rawGet(int port, const std::string& path, const std::string& headerLines = {}) {
  return parseRawReply(exchangeRaw(
      port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headerLines + "Connection: close\r\n\r\n"));
}

// A loopback connection driven a few bytes at a time.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(connectTo(port)) {
    timeval wait{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  int fd() const { return fd_; }
  bool send(const std::string& bytes) {
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // What arrives until `end` has (10 s at most).
  std::string receiveUntil(const std::string& end) {
    std::string received;
    char buffer[4096];
    while (received.find(end) == std::string::npos) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    return received;
  }
  // The whole reply of a request sent with "Connection: close".
  RawReply reply() { return parseRawReply(receiveUntil("\x01never")); }

 private:
  int fd_;
};

class LabServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    logPath_ = std::filesystem::temp_directory_path() /
               ("labserver-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".log");
    std::filesystem::remove(logPath_);
    LabServerOptions options;
    options.dataDir = dataDir();
    options.logFile = logPath_;
    std::string error;
    server_ = LabServer::create(options, error);
    ASSERT_NE(server_, nullptr) << error;
    ASSERT_GT(server_->start(0), 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_read_timeout(10, 0);
    client_->set_url_encode(false);  // the tests write their queries encoded already
  }

  void TearDown() override {
    client_.reset();
    if (server_) server_->stop();
    std::filesystem::remove(logPath_);
  }

  // The demo data, unless a test serves data of its own.
  virtual std::filesystem::path dataDir() { return demoDataDir(); }

  // POSTs a form to /api/tavu/<endpoint> and returns the JSON reply (null when none came).
  json post(const std::string& endpoint, const Fields& fields = {}) {
    auto result =
        client_->Post(("/api/tavu/" + endpoint).c_str(), formBody(fields), "application/x-www-form-urlencoded");
    return parse(result);
  }

  json parse(const httplib::Result& result) {
    lastStatus_ = result ? result->status : -1;
    if (!result) return json();
    return json::parse(result->body, nullptr, false);
  }

  json signIn(const Credentials& tech) {
    return post("checklogin", {{"email", tech.email}, {"password", tech.password}, {"player_id", "player-1"}});
  }

  json dashboardRowOf(const std::string& techId, const std::string& clientId) {
    json reply = post("dashboardorders", {{"tech_id", techId}});
    for (const json& row : reply["Client_Details"]) {
      if (row["client_id"] == clientId) return row;
    }
    return json();
  }

  std::vector<json> logLines() const {
    std::ifstream in(logPath_);
    std::vector<json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
    return lines;
  }

  std::string logText() const {
    std::ifstream in(logPath_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::unique_ptr<LabServer> server_;
  std::unique_ptr<httplib::Client> client_;
  std::filesystem::path logPath_;
  int lastStatus_ = 0;
};

}  // namespace labserver::testing
