#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testsupport {
namespace {

// Header names are matched case-insensitively through this, and so is the "chunked" test on
// Transfer-Encoding.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Strips only spaces and tabs, so a header line "Host:  a.test " is stored with the value
// "a.test".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Any status not listed still gets a reason phrase: 418 goes out as "HTTP/1.1 418 Status".
const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
  }
}

}  // namespace

// Linear scan; when a name appears more than once the first value received wins, and an absent
// name gives nullopt.
std::optional<std::string> CapturedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> CapturedRequest::headerNames() const {
  std::vector<std::string> names;
  for (const auto& [key, value] : headers) names.push_back(key);
  return names;
}

// `mutex` guards `stopping`, `connections`, `requests` and `accepted`, which the acceptor, the
// connection threads and the test thread all touch.
struct LoopbackServer::Impl {
  Handler handler;
  int listenFd = -1;
  // The destructor writes one byte to wake[1]; acceptLoop polls wake[0], so that byte ends its
  // otherwise unbounded poll.
  int wake[2] = {-1, -1};
  int port = 0;
  std::thread acceptor;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::vector<std::thread> connections;
  std::vector<CapturedRequest> requests;
  size_t accepted = 0;

  bool isStopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  // Reads more bytes into `buffer`; false at the end of the stream or when stopping.
  bool readMore(int fd, std::string& buffer) {
    for (;;) {
      if (isStopping()) return false;
      pollfd p{fd, POLLIN, 0};
      // Polling in 50 ms slices lets a silent client's thread notice `stopping` within about that
      // long; a timeout or EINTR just loops.
      const int ready = poll(&p, 1, 50);
      if (ready < 0 && errno != EINTR) return false;
      if (ready <= 0) continue;
      char chunk[16384];
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      // recv returning 0 means the peer closed, which ends the request as incomplete.
      if (n <= 0) return false;
      buffer.append(chunk, size_t(n));
      return true;
    }
  }

  // Hands back the next CRLF-terminated line at `at` without its CRLF and moves `at` past it;
  // bytes after it stay in `buffer` for later calls.
  bool readLine(int fd, std::string& buffer, size_t& at, std::string& line) {
    for (;;) {
      const size_t end = buffer.find("\r\n", at);
      if (end != std::string::npos) {
        line = buffer.substr(at, end - at);
        at = end + 2;
        return true;
      }
      if (!readMore(fd, buffer)) return false;
    }
  }

  // Appends rather than assigns, so successive chunks accumulate in the same body string.
  bool readExactly(int fd, std::string& buffer, size_t& at, size_t count, std::string& out) {
    while (buffer.size() - at < count) {
      if (!readMore(fd, buffer)) return false;
    }
    out.append(buffer, at, count);
    at += count;
    return true;
  }

  // The request line splits at its first two spaces: "GET /a?b=1 HTTP/1.1" gives method "GET",
  // target "/a?b=1", version "HTTP/1.1"; fewer than two spaces yields nullopt.
  std::optional<CapturedRequest> readRequest(int fd) {
    std::string buffer;
    size_t at = 0;
    std::string line;
    CapturedRequest request;
    if (!readLine(fd, buffer, at, line)) return std::nullopt;
    const auto firstSpace = line.find(' ');
    const auto secondSpace = line.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return std::nullopt;
    request.method = line.substr(0, firstSpace);
    request.target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.version = line.substr(secondSpace + 1);
    // Header lines run until the empty line; one without a colon rejects the whole request.
    for (;;) {
      if (!readLine(fd, buffer, at, line)) return std::nullopt;
      if (line.empty()) break;
      const auto colon = line.find(':');
      if (colon == std::string::npos) return std::nullopt;
      request.headers.emplace_back(line.substr(0, colon), std::string(trim(std::string_view(line).substr(colon + 1))));
    }
    // Chunked framing is checked first and wins over Content-Length; the word may appear anywhere
    // in the field value.
    if (auto coding = request.header("Transfer-Encoding");
        coding && lower(*coding).find("chunked") != std::string::npos) {
      request.chunked = true;
      for (;;) {
        if (!readLine(fd, buffer, at, line)) return std::nullopt;
        // Chunk sizes are hexadecimal, so a size line "1a" means 26 bytes.
        const size_t size = std::stoul(line, nullptr, 16);
        if (size == 0) {
          // The zero-size chunk ends the body; trailer lines are read and dropped up to the blank
          // line.
          while (readLine(fd, buffer, at, line) && !line.empty()) {
          }
          break;
        }
        if (!readExactly(fd, buffer, at, size, request.body)) return std::nullopt;
        // Consumes the CRLF that follows each chunk's data.
        if (!readLine(fd, buffer, at, line)) return std::nullopt;
      }
    } else if (auto length = request.header("Content-Length")) {
      // With neither header the body stays empty.
      if (!readExactly(fd, buffer, at, std::stoul(*length), request.body)) return std::nullopt;
    }
    return request;
  }

  static void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE; partial
      // writes are continued, and an error just stops sending.
      const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(size_t(n));
    }
  }

  // A request that fails to parse is not recorded, though connectionCount still counts its
  // connection.
  void serve(int fd) {
    auto request = readRequest(fd);
    if (request) {
      CannedResponse response = handler ? handler(*request) : CannedResponse{200, {}, "ok"};
      {
        std::lock_guard lock(mutex);
        // Recorded before answering, so requests() also lists requests whose response is
        // neverAnswer.
        requests.push_back(*request);
      }
      if (response.neverAnswer) {
        std::unique_lock lock(mutex);
        // The connection stays open and unanswered until the destructor sets `stopping` and
        // notifies.
        stopped.wait(lock, [&] { return stopping; });
      } else {
        // Handler headers come first, then the framing header and "Connection: close", since each
        // connection carries one exchange.
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
        if (response.chunked) {
          head += "Transfer-Encoding: chunked\r\n";
        } else {
          head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        sendAll(fd, head);
        if (response.chunked) {
          // In a few pieces, so the client sees the body arrive in parts.
          const size_t piece = std::max<size_t>(1, response.body.size() / 3);
          for (size_t at = 0; at < response.body.size(); at += piece) {
            const size_t n = std::min(piece, response.body.size() - at);
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", n);
            sendAll(fd, size);
            sendAll(fd, std::string_view(response.body).substr(at, n));
            sendAll(fd, "\r\n");
          }
          sendAll(fd, "0\r\n\r\n");
        } else {
          sendAll(fd, response.body);
        }
      }
    }
    // Shutting down both directions before close lets the client see end of stream.
    shutdown(fd, SHUT_RDWR);
    close(fd);
  }

  void acceptLoop() {
    for (;;) {
      pollfd fds[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Any event on the wake pipe ends the loop, even with connections waiting to be accepted.
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex);
      ++accepted;
      // Connection threads are kept under the mutex and joined only by the destructor.
      connections.emplace_back([this, fd] { serve(fd); });
    }
  }
};

// Binding port 0 on the loopback address lets the kernel pick a free port, read back through
// getsockname.
LoopbackServer::LoopbackServer(Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  setsockopt(impl_->listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // any free port
  bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(impl_->listenFd, 64);
  socklen_t length = sizeof address;
  getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  impl_->port = ntohs(address.sin_port);
  if (pipe2(impl_->wake, O_CLOEXEC) != 0) impl_->wake[0] = impl_->wake[1] = -1;
  // The thread holds the raw Impl pointer; the destructor joins it before impl_ is freed.
  impl_->acceptor = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
}

// The acceptor is joined before the connection threads, so no new thread is added to `connections`
// while they are being joined.
LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->stopped.notify_all();
  const char byte = 1;
  [[maybe_unused]] auto written = write(impl_->wake[1], &byte, 1);
  impl_->acceptor.join();
  for (auto& connection : impl_->connections) connection.join();
  close(impl_->listenFd);
  close(impl_->wake[0]);
  close(impl_->wake[1]);
}

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

// Returns a copy taken under the lock, so tests can read while connections are still running.
std::vector<CapturedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

size_t LoopbackServer::connectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepted;
}

namespace {

// Issuer and subject are both the certificate itself, which the "hash" subject key identifier is
// computed from.
bool addExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) return false;
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// Builds a self-signed certificate with a random 8-byte serial, version value 2 (X.509 v3, needed
// for extensions), valid from one hour ago to 24 hours ahead, CN and subjectAltName both
// `hostName`, and CA:TRUE so it can serve as its own root; the key is written as unencrypted PEM,
// and false comes back if any step fails.
bool writeCertificate(const std::string& hostName, const std::string& certificatePath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  bool ok = key && certificate;
  if (ok) {
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    X509_set_version(certificate, 2);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(hostName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(certificate, name);
    const std::string alternative = "DNS:" + hostName;
    ok = addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
         addExtension(certificate, NID_subject_alt_name, alternative.c_str()) &&
         addExtension(certificate, NID_subject_key_identifier, "hash") && X509_sign(certificate, key, EVP_sha256()) > 0;
  }
  if (ok) {
    FILE* out = std::fopen(certificatePath.c_str(), "w");
    ok = out && PEM_write_X509(out, certificate) == 1;
    if (out) std::fclose(out);
  }
  if (ok) {
    FILE* out = std::fopen(keyPath.c_str(), "w");
    ok = out && PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (out) std::fclose(out);
  }
  X509_free(certificate);
  EVP_PKEY_free(key);
  return ok;
}

}  // namespace

// If the temporary folder has no path, both paths stay empty and valid() is false.
TestCertificate::TestCertificate(const std::string& hostName) {
  if (directory_.path().empty()) return;
  certificatePath_ = directory_ / "certificate.pem";
  keyPath_ = directory_ / "key.pem";
  valid_ = writeCertificate(hostName, certificatePath_, keyPath_);
}

TestCertificate::~TestCertificate() = default;

struct TlsLoopbackServer::Impl {
  Impl(const TestCertificate& certificate, std::string reply)
      : server(certificate.certificatePath().c_str(), certificate.keyPath().c_str()), body(std::move(reply)) {}
  httplib::SSLServer server;
  std::string body;
  std::thread thread;
  int port = 0;
  // Atomic because httplib's threads increment it while requestCount reads it from the test
  // thread.
  std::atomic<size_t> answered = 0;
};

TlsLoopbackServer::TlsLoopbackServer(const TestCertificate& certificate, std::string body)
    : impl_(std::make_unique<Impl>(certificate, std::move(body))) {
  // The ".*" pattern matches every GET path.
  impl_->server.Get(".*", [impl = impl_.get()](const httplib::Request&, httplib::Response& response) {
    ++impl->answered;
    response.set_content(impl->body, "text/plain");
  });
  // The port is bound before the listening thread starts, so port() is known once the constructor
  // returns; the constructor then waits up to about 5000 one-millisecond sleeps for is_running.
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
  // stop() is only heard once the server runs.
  for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsLoopbackServer::~TlsLoopbackServer() {
  impl_->server.stop();
  impl_->thread.join();
}

int TlsLoopbackServer::port() const { return impl_->port; }

// `host` goes into the URL as given, so the test chooses the name the client checks against the
// certificate.
std::string TlsLoopbackServer::url(std::string_view host, std::string_view path) const {
  return "https://" + std::string(host) + ":" + std::to_string(impl_->port) + std::string(path);
}

size_t TlsLoopbackServer::requestCount() const { return impl_->answered; }

}  // namespace testsupport
