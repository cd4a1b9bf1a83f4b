/*
 * Runs a loopback HTTP server with one thread that accepts connections and one thread per
 * connection. Each connection thread reads the request head and any declared body, takes the
 * target from the request line, and hands it to the writer with a Connection wrapping the socket.
 * All threads share the stopping flag and the sent and ended counters. Destruction stops the
 * acceptor, shuts every socket to wake the connection threads, joins them, and only then closes
 * the descriptors.
 */
#include "support/StreamingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

// The Content-Length of a request head (at most 64 MB), 0 when it has none.
size_t declaredLength(const std::string& head) {
  std::string lower(head);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  // Searching with the leading CRLF keeps the request line from matching; 17 is the length of
  // "\r\ncontent-length:", and strtoull skips the spaces after it. A value that is not a number
  // gives 0.
  const size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  const size_t length = std::strtoull(lower.c_str() + at + 17, nullptr, 10);
  return std::min<size_t>(length, 64 * 1024 * 1024);
}

}  // namespace

struct StreamingServer::Impl {
  Writer writer;
  int listenFd = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::atomic<size_t> sent{0};
  std::atomic<size_t> ended{0};
  std::mutex mutex;
  std::vector<int> connections;
  std::vector<std::thread> threads;
  std::thread acceptor;

  void serve(int fd) {
    // The request head, up to its blank line; the target is the second word of its first line.
    std::string head;
    char buffer[4096];
    // The 100 ms poll lets the loop notice stopping; a head over 64 KB, a closed peer or a read
    // error also ends it.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !stopping) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, size_t(n));
    }
    // A declared body is read whole before the writer answers, as a server does.
    const size_t headEnd = head.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      size_t bodyLeft = declaredLength(head.substr(0, headEnd));
      const size_t already = head.size() - (headEnd + 4);
      // E.g. Content-Length 10 with 4 body bytes already read along with the head leaves 6 to
      // read.
      bodyLeft = bodyLeft > already ? bodyLeft - already : 0;
      while (bodyLeft > 0 && !stopping) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, bodyLeft), 0);
        if (n <= 0) break;
        bodyLeft -= size_t(n);
      }
    }
    const size_t start = head.find(' ');
    const size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    // E.g. "GET /a.pdf HTTP/1.1" gives "/a.pdf"; with no target the writer is skipped, but the
    // socket is still shut and counted as ended.
    const std::string target = end == std::string::npos ? "" : head.substr(start + 1, end - start - 1);
    if (!target.empty()) {
      Connection connection(fd, stopping, sent);
      writer(target, connection);
    }
    shutdown(fd, SHUT_RDWR);
    ++ended;
  }
};

bool StreamingServer::Connection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (stopping_) return false;
    // MSG_NOSIGNAL makes a write to a departed peer fail with an error instead of raising SIGPIPE;
    // partial writes loop, and only bytes actually written are counted.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
    sent_ += size_t(n);
  }
  return true;
}

StreamingServer::StreamingServer(Writer writer) : impl_(std::make_unique<Impl>()) {
  impl_->writer = std::move(writer);
  impl_->listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed port asks the kernel for a free one, which getsockname then reads back.
  bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  impl_->port = ntohs(address.sin_port);
  listen(impl_->listenFd, 16);
  impl_->acceptor = std::thread([impl = impl_.get()] {
    while (!impl->stopping) {
      pollfd p{impl->listenFd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int fd = accept4(impl->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(impl->mutex);
      impl->connections.push_back(fd);
      impl->threads.emplace_back([impl, fd] { impl->serve(fd); });
    }
  });
}

StreamingServer::~StreamingServer() {
  impl_->stopping = true;
  // Joining the acceptor first means no connection or thread can be added during teardown;
  // descriptors are closed only after every thread has ended, so none is closed under a running
  // writer.
  impl_->acceptor.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(impl_->mutex);
    for (int fd : impl_->connections) shutdown(fd, SHUT_RDWR);
    threads.swap(impl_->threads);
  }
  for (auto& t : threads) t.join();
  for (int fd : impl_->connections) close(fd);
  close(impl_->listenFd);
}

std::string StreamingServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

size_t StreamingServer::bytesSent() const { return impl_->sent; }
size_t StreamingServer::connectionsEnded() const { return impl_->ended; }

}  // namespace testsupport
