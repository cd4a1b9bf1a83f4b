#include "HttpServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace labserver {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits are cut into slices so that a stopping server is noticed within one of them.
constexpr std::chrono::milliseconds kWaitSlice{50};
// Writes are gathered up to this much before they are sent.
constexpr size_t kWriteBuffer = 64 * 1024;

// One connection's socket as httplib reads and writes it, buffered both ways (httplib reads
// request lines a byte at a time, and writes a reply's headers and body apart: sent together
// they are one segment and one wake-up of the client instead of two) and bounded by the
// current request's deadline as well as by the per-read and per-write time-outs.
class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, const ConnectionLimits& limits, std::function<bool()> stopping,
                 std::function<bool()> crowded)
      : sock_(sock), limits_(limits), stopping_(std::move(stopping)), crowded_(std::move(crowded)) {}

  void startRequest() {
    phaseStart_ = SteadyClock::now();
    deadline_ = phaseStart_ + limits_.requestDeadline;
    crowdedGrace_ = limits_.crowdedRequestGrace;
  }

  // Waits, between requests, for the next one to begin; false when the connection should end.
  // While other connections wait for a worker, an idle one gives its worker up at once.
  bool waitForNextRequest() {
    if (buffered() > 0) return true;
    phaseStart_ = SteadyClock::now();
    deadline_ = phaseStart_ + limits_.keepAliveTimeout;
    crowdedGrace_ = std::chrono::milliseconds(0);
    return wait(POLLIN, limits_.keepAliveTimeout);
  }

  // Whether bytes beyond what has been read have arrived, here or in the socket.
  bool moreArrived() const {
    char byte;
    return buffered() > 0 || ::recv(sock_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }

  bool is_readable() const override { return buffered() > 0 || wait(POLLIN, limits_.readTimeout); }
  bool is_writable() const override { return wait(POLLOUT, limits_.writeTimeout); }

  ssize_t read(char* ptr, size_t size) override {
    // What was written goes out before waiting on the client (an interim "100 Continue").
    if (!flush()) return -1;
    if (buffered() == 0) {
      // Try first: on a busy connection the bytes are usually there, and a wait costs a call.
      ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!wait(POLLIN, limits_.readTimeout)) return -1;
        n = ::recv(sock_, buffer_, sizeof buffer_, MSG_DONTWAIT);
      }
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    size_t count = std::min(size, buffered());
    std::memcpy(ptr, buffer_ + begin_, count);
    begin_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (pending_.size() + size > kWriteBuffer && !flush()) return -1;
    if (size > kWriteBuffer) return send(ptr, size);
    pending_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }

  // Sends what the writes have gathered; false when the client cannot take it.
  bool flush() {
    size_t sent = 0;
    while (sent < pending_.size()) {
      ssize_t n = send(pending_.data() + sent, pending_.size() - sent);
      if (n <= 0) {
        pending_.clear();
        return false;
      }
      sent += static_cast<size_t>(n);
    }
    pending_.clear();
    return true;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  size_t buffered() const { return end_ - begin_; }

  ssize_t send(const char* ptr, size_t size) const {
    ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return n;
    if (!wait(POLLOUT, limits_.writeTimeout)) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  // Whether the socket becomes ready for `events` before the time-out and the deadline, and,
  // while other connections wait for a worker, before the current phase's grace runs out.
  bool wait(short events, std::chrono::milliseconds timeout) const {
    auto until = std::min(SteadyClock::now() + timeout, deadline_);
    while (!stopping_()) {
      auto now = SteadyClock::now();
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
      if (left.count() <= 0) return false;
      pollfd fd{sock_, events, 0};
      int ready = ::poll(&fd, 1, static_cast<int>(std::min(left, kWaitSlice).count()));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
      if (crowded_() && SteadyClock::now() - phaseStart_ >= crowdedGrace_) return false;
    }
    return false;
  }

  template <typename Query>
  void address(Query query, std::string& ip, int& port) const {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (query(sock_, reinterpret_cast<sockaddr*>(&storage), &length) != 0 || storage.ss_family != AF_INET) return;
    const auto& in = reinterpret_cast<const sockaddr_in&>(storage);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in.sin_port);
  }

  socket_t sock_;
  const ConnectionLimits& limits_;
  std::function<bool()> stopping_;
  std::function<bool()> crowded_;
  SteadyClock::time_point deadline_ = SteadyClock::time_point::max();
  SteadyClock::time_point phaseStart_ = SteadyClock::now();
  std::chrono::milliseconds crowdedGrace_{0};
  char buffer_[16 * 1024];
  size_t begin_ = 0;
  size_t end_ = 0;
  std::string pending_;  // written, not yet sent
};

// httplib's pool, counting the connections accepted but not yet taken by a worker.
class CountingPool : public httplib::TaskQueue {
 public:
  CountingPool(size_t workers, std::atomic<size_t>& waiting) : pool_(workers), waiting_(waiting) {}

  void enqueue(std::function<void()> task) override {
    waiting_.fetch_add(1, std::memory_order_relaxed);
    pool_.enqueue([this, task = std::move(task)] {
      waiting_.fetch_sub(1, std::memory_order_relaxed);
      task();
    });
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::atomic<size_t>& waiting_;
};

// The connection the current worker thread is serving, for the handlers of its request.
struct Serving {
  const DeadlineStream* stream = nullptr;
  bool closeAfterReply = false;
};
thread_local Serving tServing;

}  // namespace

HttpServer::HttpServer(const ConnectionLimits& limits) : limits_(limits) {
  // httplib announces these in each reply's Keep-Alive header.
  set_keep_alive_max_count(limits_.keepAliveMaxCount);
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveTimeout).count());
  size_t workers = limits_.workers;
  new_task_queue = [this, workers] { return new CountingPool(workers, waiting_); };
}

void HttpServer::closeAfterReply() { tServing.closeAfterReply = true; }

bool HttpServer::bytesPastRequest() { return tServing.stream != nullptr && tServing.stream->moreArrived(); }

void HttpServer::deepenBacklog() {
  socket_t sock = svr_sock_;
  if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
}

bool HttpServer::stopping() const { return svr_sock_ == INVALID_SOCKET; }

bool HttpServer::process_and_close_socket(socket_t sock) {
  // A reply goes out as headers and body in two writes; with Nagle's algorithm the body waits
  // for the client's delayed acknowledgement of the headers, some 40 ms a request.
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  DeadlineStream stream(
      sock, limits_, [this] { return stopping(); }, [this] { return crowded(); });
  bool ok = true;
  for (size_t left = limits_.keepAliveMaxCount; left > 0 && !stopping(); --left) {
    if (!stream.waitForNextRequest()) break;
    stream.startRequest();
    bool closed = false;
    tServing = Serving{&stream, false};
    ok = process_request(stream, /*close_connection=*/left == 1, closed, nullptr);
    ok = stream.flush() && ok;
    bool refused = tServing.closeAfterReply;
    tServing = Serving{};
    if (!ok || closed || refused) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace labserver
