#pragma once

// Connections that hold no worker, watched by one thread: those waiting for their next request
// while others wait for a worker (its head taken in as it arrives, handed back when the request
// is ready, closed when nothing comes in time), those closed after a refusal, drained of what
// their client still sends so that it reads the reply instead of a reset, and those whose
// request was cut off while its client still sends, drained until the request would have ended
// and then answered.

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

  // Watches for the connection's next request, taking its head in as it comes
  // (Connection::takeRequest), and hands it back once it is ready to be served or refused, or
  // once it began and did not come in time (to be answered); closes it when nothing came in
  // time or its client closed. False once stopping: the caller closes it.
  bool park(std::shared_ptr<Connection> connection);

  // Ends the connection after its reply: says it sends no more, then reads and drops what its
  // client still sends until the client closes its end, a read time-out passes without a byte,
  // a request's deadline has passed, or `limits.drainBytes` have come. Once stopping, it is
  // closed at once.
  void linger(std::shared_ptr<Connection> connection, const ConnectionLimits& limits);

  // Ends a connection whose reply it holds (Connection::holdReply): reads and drops what its
  // client still sends, as linger() does but until `lastUntil` (its request's deadline) at the
  // latest, then sends the reply and closes. linger() is this with the write side shut first.
  void hold(std::shared_ptr<Connection> connection, const ConnectionLimits& limits, SteadyClock::time_point lastUntil);

  // Closes every connection watched, and watches no more.
  void stop();

 private:
  struct Watched {
    std::shared_ptr<Connection> connection;
    bool draining = false;              // lingering or holding, not waiting for a request
    SteadyClock::time_point until;      // closed then
    SteadyClock::time_point lastUntil;  // draining: the last moment to close at however the client sends
    std::chrono::milliseconds idle{0};  // draining: how long to wait for each next byte
    size_t drainLeft = 0;               // draining: the bytes still to drop before closing anyway
  };

  void watch(int fd, Watched watched);
  void run();
  // Reads and drops what has arrived, at most `left` bytes in all (it counts them down); false
  // when the client has closed its end or they are all taken.
  static bool drain(int fd, size_t& left);
  // The connection goes: a reply it holds is sent first.
  static void release(Connection& connection);

  Resume resume_;
  int epoll_ = -1;
  int wake_ = -1;
  std::mutex mutex_;
  std::unordered_map<int, Watched> watched_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace labserver
