#pragma once

// httplib's server with connections of our own making: every request has a deadline for the
// whole of it (a client that trickles a byte at a time is cut off, however often it sends),
// replies are not held back by Nagle's algorithm, and a pool with room for many connections
// keeps a handful of slow or idle clients from taking every worker.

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
};

class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(const ConnectionLimits& limits);

  // httplib listens with room for 5 pending connections; a burst of clients past that waits
  // a second or more for its connection. Call after binding.
  void deepenBacklog();

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool stopping() const;

  ConnectionLimits limits_;
};

}  // namespace labserver
