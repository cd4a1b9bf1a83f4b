#include "Connection.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace labserver {
namespace {

// Waits are cut into slices so that a stopping server is noticed within one of them.
constexpr std::chrono::milliseconds kWaitSlice{50};
// Writes are gathered up to this much before they are sent.
constexpr size_t kWriteBuffer = 64 * 1024;

}  // namespace

Connection::Connection(int sock, const ConnectionLimits& limits, std::function<bool()> stopping,
                       std::function<bool()> crowded, SteadyClock::time_point acceptedAt)
    : sock_(sock),
      limits_(limits),
      stopping_(std::move(stopping)),
      crowded_(std::move(crowded)),
      idleUntil_(acceptedAt + limits.readTimeout),
      requestsLeft_(limits.keepAliveMaxCount),
      head_(limits.head) {}

Connection::~Connection() {
  ::shutdown(sock_, SHUT_RDWR);
  ::close(sock_);
}

Connection::Next Connection::takeRequest() {
  while (head_.state() == RequestHead::State::empty || head_.state() == RequestHead::State::reading) {
    if (buffered() == 0) {
      ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
      if (n <= 0) {
        // The client closed its end: with part of a head sent, it may still read why it is
        // not served.
        if (!inRequest_) return Next::close;
        head_.cutShort();
        return Next::refused;
      }
      begin_ = 0;
      end_ = static_cast<size_t>(n);
      if (!inRequest_) startRequest();
      lastArrival_ = SteadyClock::now();
      moved_ += end_;
      received_.store(received_.load(std::memory_order_relaxed) + end_, std::memory_order_relaxed);
    }
    if (!inRequest_) startRequest();
    begin_ += head_.feed(buffer_ + begin_, buffered());
  }
  switch (head_.state()) {
    case RequestHead::State::refused: return Next::refused;
    case RequestHead::State::done: {
      // While others wait for a worker, a request whose body has not begun goes to one only
      // once it does: a client that sends a head and then nothing holds no worker meanwhile.
      // One that waits for a 100 Continue is told to go on by httplib, once the body is to be
      // read.
      char byte;
      if (head_.bodyLength() == 0 || head_.expectsContinue() || !crowded_() || buffered() > 0 ||
          ::recv(sock_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        // (A client that closed its end, or a broken connection, finds its body cut short.)
        if (forHttplib_.empty()) forHttplib_ = head_.forHttplib();
        return Next::request;
      }
      break;
    }
    default: break;
  }
  if (SteadyClock::now() >= waitUntil()) return inRequest_ ? Next::timedOut : Next::close;
  return Next::waiting;
}

Connection::Next Connection::awaitRequest() {
  // A first look without waiting: a connection whose request is here is served, however long
  // it waited for a worker and however crowded the server is.
  for (;;) {
    Next next = takeRequest();
    if (next != Next::waiting) return next;
    if (stopping_()) return Next::close;
    if (crowded_()) return Next::park;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(waitUntil() - SteadyClock::now());
    pollfd fd{sock_, POLLIN, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(std::clamp(left, std::chrono::milliseconds(1), kWaitSlice).count()));
    if (ready < 0 && errno != EINTR) return Next::close;
  }
}

SteadyClock::time_point Connection::waitUntil() const {
  return inRequest_ ? std::min(lastArrival_ + limits_.readTimeout, deadline_) : idleUntil_;
}

void Connection::startRequest() {
  requestStart_ = SteadyClock::now();
  lastArrival_ = requestStart_;
  deadline_ = requestStart_ + limits_.requestDeadline;
  moved_ = 0;
  received_.store(0, std::memory_order_relaxed);
  cutOff_.store(false, std::memory_order_relaxed);
  inRequest_ = true;
  if (requestsLeft_ > 0) --requestsLeft_;
}

void Connection::endRequest() {
  inRequest_ = false;
  deadline_ = SteadyClock::time_point::max();
  idleUntil_ = SteadyClock::now() + limits_.keepAliveTimeout;
  head_.clear();
  std::string().swap(forHttplib_);
  forHttplibRead_ = 0;
}

bool Connection::moreArrived() const {
  char byte;
  return buffered() > 0 || ::recv(sock_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool Connection::is_readable() const { return buffered() > 0 || wait(POLLIN, limits_.readTimeout); }

bool Connection::is_writable() const { return wait(POLLOUT, limits_.writeTimeout); }

ssize_t Connection::read(char* ptr, size_t size) {
  if (wasCutOff()) return -1;
  if (forHttplibRead_ < forHttplib_.size()) {
    size_t count = std::min(size, forHttplib_.size() - forHttplibRead_);
    std::memcpy(ptr, forHttplib_.data() + forHttplibRead_, count);
    forHttplibRead_ += count;
    return static_cast<ssize_t>(count);
  }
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
    moved_ += end_;
    received_.store(received_.load(std::memory_order_relaxed) + end_, std::memory_order_relaxed);
  }
  size_t count = std::min(size, buffered());
  std::memcpy(ptr, buffer_ + begin_, count);
  begin_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t Connection::write(const char* ptr, size_t size) {
  if (holdReply_) {
    pending_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  if (pending_.size() + size > kWriteBuffer && !flush()) return -1;
  if (size > kWriteBuffer) return send(ptr, size);
  pending_.append(ptr, size);
  return static_cast<ssize_t>(size);
}

bool Connection::flush() {
  if (holdReply_) return true;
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

void Connection::sendHeldReply() {
  if (!pending_.empty()) (void)!::send(sock_, pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  pending_.clear();
}

ssize_t Connection::send(const char* ptr, size_t size) {
  ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    if (!wait(POLLOUT, limits_.writeTimeout)) return -1;
    n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  if (n > 0) moved_ += static_cast<size_t>(n);
  return n;
}

bool Connection::crawling(SteadyClock::time_point now) const {
  const auto lasted = now - requestStart_;
  if (!inRequest_ || lasted < limits_.crowdedRequestGrace) return false;
  const auto seconds = std::chrono::duration<double>(lasted).count();
  return static_cast<double>(moved_) < seconds * static_cast<double>(limits_.crowdedMinimumPace);
}

// Whether the socket becomes ready for `events` before the time-out and the request's
// deadline; while other connections wait for a worker, not when the request crawls.
bool Connection::wait(short events, std::chrono::milliseconds timeout) const {
  auto until = std::min(SteadyClock::now() + timeout, deadline_);
  while (!stopping_()) {
    auto now = SteadyClock::now();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    if (left.count() <= 0) return false;
    pollfd fd{sock_, events, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(std::min(left, kWaitSlice).count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if ((events & POLLIN) != 0 && wasCutOff()) return false;
    if (crowded_() && crawling(SteadyClock::now())) return false;
  }
  return false;
}

template <typename Query>
void Connection::address(Query query, std::string& ip, int& port) const {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  if (query(sock_, reinterpret_cast<sockaddr*>(&storage), &length) != 0 || storage.ss_family != AF_INET) return;
  const auto& in = reinterpret_cast<const sockaddr_in&>(storage);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(in.sin_port);
}

void Connection::get_remote_ip_and_port(std::string& ip, int& port) const { address(::getpeername, ip, port); }

void Connection::get_local_ip_and_port(std::string& ip, int& port) const { address(::getsockname, ip, port); }

}  // namespace labserver
