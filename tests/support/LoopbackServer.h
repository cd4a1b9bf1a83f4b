#pragma once

// HTTP servers on this machine's loopback address for end-to-end tests of the network code.
//
// LoopbackServer is a small HTTP/1.1 server of its own that captures each request exactly as
// it arrived (method, target, header fields in order, body bytes) and answers with whatever the
// test's handler says, or never. TlsLoopbackServer serves https with a certificate made at test
// time (cpp-httplib over OpenSSL). Both bind 127.0.0.1 on a free port, run on their own threads
// and stop when destroyed.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/TempFolder.h"

namespace testsupport {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct CapturedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string version;
  HeaderList headers;  // in the order received
  std::string body;    // the bytes, de-chunked when sent chunked
  bool chunked = false;

  std::optional<std::string> header(std::string_view name) const;
  // The header names in order, as sent.
  std::vector<std::string> headerNames() const;
};

struct CannedResponse {
  int status = 200;
  HeaderList headers;
  std::string body;
  // Keep the connection open and never answer (until the server stops).
  bool neverAnswer = false;
  // Send the body chunked, with no Content-Length.
  bool chunked = false;
};

class LoopbackServer {
 public:
  using Handler = std::function<CannedResponse(const CapturedRequest&)>;

  // Without a handler every request gets 200 and the body "ok".
  explicit LoopbackServer(Handler handler = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port><path>"
  std::string url(std::string_view path = "/") const;
  std::vector<CapturedRequest> requests() const;
  // Connections accepted so far (whether or not a request followed).
  size_t connectionCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A self-signed certificate and its key in a fresh temporary folder, removed on destruction.
class TestCertificate {
 public:
  // For `hostName` (common name and subjectAltName DNS entry).
  explicit TestCertificate(const std::string& hostName);
  ~TestCertificate();
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  const std::string& certificatePath() const { return certificatePath_; }
  const std::string& keyPath() const { return keyPath_; }
  bool valid() const { return valid_; }

 private:
  TempFolder directory_{"corvane-cert"};
  std::string certificatePath_;
  std::string keyPath_;
  bool valid_ = false;
};

class TlsLoopbackServer {
 public:
  // Answers every GET with 200 and `body`.
  explicit TlsLoopbackServer(const TestCertificate& certificate, std::string body = "secret");
  ~TlsLoopbackServer();
  TlsLoopbackServer(const TlsLoopbackServer&) = delete;
  TlsLoopbackServer& operator=(const TlsLoopbackServer&) = delete;

  int port() const;
  // "https://<host>:<port><path>"
  std::string url(std::string_view host, std::string_view path = "/") const;
  // Requests that got past the handshake and were answered.
  size_t requestCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
