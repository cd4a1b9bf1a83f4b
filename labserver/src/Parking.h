#pragma once

// Connections that hold no worker, watched by one thread: those waiting for their next request
// while others wait for a worker (handed back when its bytes arrive, closed when they do not
// come in time), and those closed after a refusal, drained of what their client still sends
// so that it reads the reply instead of a reset.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "Connection.h"

namespace labserver {

class Parking {
 public:
  using Resume = std::function<void(std::shared_ptr<Connection>)>;

  // `resume` gets each parked connection whose next request has begun.
  explicit Parking(Resume resume);
  ~Parking();  // stops
  Parking(const Parking&) = delete;
  Parking& operator=(const Parking&) = delete;

  // Watches for the connection's next request until its idleUntil(). False once stopping: the
  // caller closes it.
  bool park(std::shared_ptr<Connection> connection);

  // Ends the connection after its reply: says it sends no more, then reads and drops what its
  // client still sends until the client closes its end, a read time-out passes without a byte,
  // or a request's deadline has passed. Once stopping, it is closed at once.
  void linger(std::shared_ptr<Connection> connection, const ConnectionLimits& limits);

  // Closes every connection watched, and watches no more.
  void stop();

 private:
  struct Watched {
    std::shared_ptr<Connection> connection;
    bool lingering = false;
    SteadyClock::time_point until;      // closed then
    SteadyClock::time_point lastUntil;  // lingering: the last moment to close at however the client sends
    std::chrono::milliseconds idle{0};  // lingering: how long to wait for each next byte
  };

  void watch(int fd, Watched watched);
  void run();
  // Reads and drops what has arrived; false when the client has closed its end.
  static bool drain(int fd);

  Resume resume_;
  int epoll_ = -1;
  int wake_ = -1;
  std::mutex mutex_;
  std::unordered_map<int, Watched> watched_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace labserver
