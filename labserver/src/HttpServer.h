#pragma once

// httplib's server with connections of our own making: every request has a deadline for the
// whole of it (a client that trickles a byte at a time is cut off, however often it sends),
// replies are not held back by Nagle's algorithm, and a pool with room for many connections
// keeps a handful of slow or idle clients from taking every worker. Connections past the
// workers are accepted and wait their turn; while any waits, idle connections close and a
// request that stalls past a short grace is cut off, so slow clients cannot stop all service.

#include <atomic>
#include <chrono>
#include <cstddef>

#include <httplib.h>

namespace labserver {

struct ConnectionLimits {
  std::chrono::milliseconds readTimeout{5000};       // the longest wait for the next bytes
  std::chrono::milliseconds writeTimeout{5000};      // the longest wait to send more
  std::chrono::milliseconds requestDeadline{30000};  // from a request's first byte to its reply
  std::chrono::milliseconds keepAliveTimeout{5000};  // how long an idle connection stays open
  size_t keepAliveMaxCount = 1000;                   // requests on one connection
  size_t workers = 128;                              // connections served at once
  // While connections wait for a worker: how long a request may last before it is cut off
  // when it stalls (waits on its client to send or to read).
  std::chrono::milliseconds crowdedRequestGrace{1000};
};

class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(const ConnectionLimits& limits);

  // httplib listens with room for 5 pending connections; a burst of clients past that waits
  // a second or more for its connection. Call after binding.
  void deepenBacklog();

  // For a handler, about the connection of the request it is answering (on the same thread):
  // close the connection once the reply is sent.
  static void closeAfterReply();
  // Whether the client has sent bytes past the current request before its reply went out: a
  // body longer than its declared length, or a request sent without waiting for the reply.
  static bool bytesPastRequest();

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool stopping() const;
  bool crowded() const { return waiting_.load(std::memory_order_relaxed) > 0; }

  ConnectionLimits limits_;
  std::atomic<size_t> waiting_{0};  // accepted connections no worker has taken yet
};

}  // namespace labserver
