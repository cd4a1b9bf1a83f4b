#pragma once

// httplib's server with connections of our own making (Connection.h): every request has a
// deadline for the whole of it, replies are not held back by Nagle's algorithm, and a pool with
// room for many connections keeps slow or idle clients from taking every worker. Connections
// past the workers are accepted and wait their turn. While any waits, a connection waiting for
// its next request (a new one that has not spoken yet, or an idle kept-alive one) gives its
// worker up and is watched without one until its request comes or its time-out passes, and a
// request that stalls or crawls is cut off. Requests with large bodies may take most workers,
// not all: past that they are refused with a 503, and a refused connection is drained before
// it closes, so its client reads the refusal rather than a reset.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include <httplib.h>

#include "Connection.h"

namespace labserver {

class ConnectionPool;

class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(const ConnectionLimits& limits);

  // httplib listens with room for 5 pending connections; a burst of clients past that waits
  // a second or more for its connection. Call after binding.
  void deepenBacklog();

  // For a handler, about the connection of the request it is answering (on the same thread):
  // close the connection once the reply is sent (after draining what the client still sends).
  static void closeAfterReply();
  // Whether the client has sent bytes past the current request before its reply went out: a
  // body longer than its declared length, or a request sent without waiting for the reply.
  static bool bytesPastRequest();
  // Whether the request may have its body of `declared` bytes (nothing: not declared) read
  // now. A large body takes one of the places for them until the request is answered; false
  // when every place is taken, and the handler refuses the request.
  static bool admitBody(std::optional<uint64_t> declared);

 private:
  friend class ConnectionPool;

  bool process_and_close_socket(socket_t sock) override;
  // Serves the connection's requests on this worker, until it closes or is parked.
  void serve(std::shared_ptr<Connection> connection);
  bool stopping() const;
  bool crowded() const { return waiting_.load(std::memory_order_relaxed) > 0; }

  ConnectionLimits limits_;
  std::atomic<size_t> waiting_{0};      // connections ready to be served that no worker has taken yet
  std::atomic<size_t> largeBodies_{0};  // large bodies being received
  std::atomic<ConnectionPool*> pool_{nullptr};
};

}  // namespace labserver
