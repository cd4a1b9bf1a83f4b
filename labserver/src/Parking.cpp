#include "Parking.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace labserver {
namespace {

// The watch is looked over for time-outs this often.
constexpr int kSliceMs = 50;
// What one round drains of a lingering connection, so that a fast client does not hold the
// thread from the others.
constexpr size_t kDrainPerRound = 1024 * 1024;

}  // namespace

Parking::Parking(Resume resume) : resume_(std::move(resume)) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = wake_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
  thread_ = std::thread([this] { run(); });
}

Parking::~Parking() {
  stop();
  ::close(wake_);
  ::close(epoll_);
}

void Parking::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  for (auto& [fd, watched] : watched_) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    release(*watched.connection);
  }
  watched_.clear();
}

void Parking::watch(int fd, Watched watched) {
  watched_[fd] = std::move(watched);
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.fd = fd;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) watched_.erase(fd);
}

bool Parking::park(std::shared_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  const int fd = connection->fd();
  const auto until = connection->waitUntil();
  watch(fd, Watched{std::move(connection), false, until, until, {}, 0});
  return true;
}

void Parking::linger(std::shared_ptr<Connection> connection, const ConnectionLimits& limits) {
  ::shutdown(connection->fd(), SHUT_WR);
  hold(std::move(connection), limits, SteadyClock::now() + limits.requestDeadline);
}

void Parking::hold(std::shared_ptr<Connection> connection, const ConnectionLimits& limits,
                   SteadyClock::time_point lastUntil) {
  std::unique_lock lock(mutex_);
  if (stopped_) {
    lock.unlock();
    release(*connection);
    return;
  }
  const int fd = connection->fd();
  const auto until = std::min(SteadyClock::now() + limits.readTimeout, lastUntil);
  watch(fd, Watched{std::move(connection), true, until, lastUntil, limits.readTimeout, limits.drainBytes});
}

bool Parking::drain(int fd, size_t& left) {
  static thread_local char scratch[64 * 1024];
  for (size_t drained = 0; drained < kDrainPerRound;) {
    if (left == 0) return false;
    ssize_t n = ::recv(fd, scratch, std::min(sizeof scratch, left), MSG_DONTWAIT);
    if (n > 0) {
      drained += static_cast<size_t>(n);
      left -= static_cast<size_t>(n);
      continue;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
  return true;
}

void Parking::release(Connection& connection) {
  if (connection.holdsReply()) connection.sendHeldReply();
}

void Parking::run() {
  std::vector<epoll_event> events(256);
  struct Ready {
    int fd;
    std::shared_ptr<Connection> connection;
    bool draining;
    size_t drainLeft;
    bool done = false;
    SteadyClock::time_point until{};  // waiting for a request: the next bytes are waited for until then
  };
  std::vector<Ready> ready;
  std::vector<std::shared_ptr<Connection>> resumed;
  std::vector<std::shared_ptr<Connection>> gone;
  while (true) {
    int count = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), kSliceMs);
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      for (int i = 0; i < count; ++i) {
        const int fd = events[static_cast<size_t>(i)].data.fd;
        auto found = watched_.find(fd);
        if (found != watched_.end()) {
          const Watched& watched = found->second;
          ready.push_back({fd, watched.connection, watched.draining, watched.drainLeft});
        }
      }
    }
    // Read without the lock, so that workers parking connections do not wait on the draining.
    // Only this thread lets a watched connection go, so each stays as it was meanwhile.
    for (Ready& r : ready) {
      if (r.draining) {
        r.done = !drain(r.fd, r.drainLeft);
        continue;
      }
      // The head is taken in here as it comes. A request ready to be served (or to be refused)
      // goes back to a worker; a client that closed instead is let go here.
      const Connection::Next next = r.connection->takeRequest();
      if (next == Connection::Next::waiting) {
        r.until = r.connection->waitUntil();
        continue;
      }
      if (next != Connection::Next::close) resumed.push_back(r.connection);
      r.done = true;
    }
    {
      std::lock_guard lock(mutex_);
      const auto now = SteadyClock::now();
      for (const Ready& r : ready) {
        auto found = watched_.find(r.fd);
        if (found == watched_.end()) continue;
        if (r.done) {
          ::epoll_ctl(epoll_, EPOLL_CTL_DEL, r.fd, nullptr);
          if (r.draining) gone.push_back(std::move(found->second.connection));
          watched_.erase(found);
        } else if (r.draining) {
          found->second.until = std::min(now + found->second.idle, found->second.lastUntil);
          found->second.drainLeft = r.drainLeft;
        } else {
          found->second.until = r.until;
        }
      }
      for (auto at = watched_.begin(); at != watched_.end();) {
        if (at->second.until > now) {
          ++at;
          continue;
        }
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, at->first, nullptr);
        // A request that began and did not come whole in time is answered by a worker.
        if (!at->second.draining && at->second.connection->requestBegun()) {
          resumed.push_back(std::move(at->second.connection));
        } else {
          gone.push_back(std::move(at->second.connection));
        }
        at = watched_.erase(at);
      }
    }
    // The connections let go close here, outside the lock, as their last holder goes.
    ready.clear();
    for (auto& connection : gone) release(*connection);
    gone.clear();
    for (auto& connection : resumed) resume_(std::move(connection));
    resumed.clear();
  }
}

}  // namespace labserver
