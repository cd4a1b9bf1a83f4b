#pragma once

// httplib's server with connections of our own making (Connection.h): every request's head is
// read within its bounds and judged strictly before httplib reads it (RequestHead.h), and one
// refused so is answered here and closes; every request has a deadline for the whole of it,
// replies are not held back by Nagle's algorithm, and a pool with room for many connections
// keeps slow or idle clients from taking every worker. Connections past the workers are accepted
// and wait their turn. While any waits, a connection waiting for its next request (a new one
// that has not spoken yet, an idle kept-alive one, one whose head is not whole or whose body has
// not begun) gives its worker up and is watched without one until its request comes or its
// time-out passes, and a request that stalls or crawls is cut off. Requests with large bodies
// may take most workers, not all: past that they are refused with a 503, unless a holder is
// wasting its place (it could not finish its body in time at its pace so far), which then makes
// room. A refused connection is drained before it closes, so its client reads the refusal rather
// than a reset.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
  // Whether the request may have its body of `declared` bytes, `inflated` once inflated (as far
  // as it is known), read now. A large body (either of them past the bound of a small one) takes
  // one of the places for them until it has been read (bodyEnded()). When every place is
  // taken, the slowest holder that is wasting its place is cut off and the place is this
  // request's; false when none is, and the handler refuses the request. A compressed body is
  // asked about again as it is inflated.
  static bool admitBody(uint64_t declared, uint64_t inflated);
  // The current request's body has been read, or will be no more: its place goes.
  static void bodyEnded();
  // Whether the current request was cut off to make room for another's body.
  static bool cutOffForRoom();
  // Its reply is held, and sent as the request's deadline comes (unless the client goes first)
  // rather than at once: a client cut off for wasting its place may not take one back sooner
  // than it would have lost it anyway.
  static void holdReply();

  // A request refused before httplib reads it: its head broke a rule or a bound (RequestHead.h),
  // or did not come whole in time (408). Its method and target, when its request line was read.
  struct Refusal {
    int status;
    std::string reason;
    std::string method;
    std::string target;
  };
  // Writes the refusal's log line and returns its reply's JSON body; the reply closes the
  // connection (after draining it).
  using RefusalHandler = std::function<std::string(const Refusal&)>;
  void setRefusalHandler(RefusalHandler handler) { refusalHandler_ = std::move(handler); }

  // What is known of the current request's body. A reply to one whose body is unread closes
  // the connection, so that the body is never taken for a next request.
  enum class BodyState { unknown, none, unread, read };
  static void setBody(BodyState state);
  static BodyState body();

 private:
  friend class ConnectionPool;

  // A place for a large body and its holder.
  struct Place {
    Connection* connection;
    uint64_t expected;  // the body's bytes, as declared
  };

  bool process_and_close_socket(socket_t sock) override;
  static void takeFields(httplib::Request& req, const RequestHead& head);
  void refuse(Connection& connection, bool timedOut);
  // Serves the connection's requests on this worker, until it closes or is parked.
  void serve(std::shared_ptr<Connection> connection);
  bool stopping() const;
  bool crowded() const { return waiting_.load(std::memory_order_relaxed) > 0; }
  bool takePlace(Connection& connection, uint64_t expected);
  void leavePlace(const Connection& connection);
  // How fast the holder has been sending, when it is wasting its place: its request has lasted
  // its grace, and it sends slower than a crowded worker allows or could not finish its body
  // before its deadline at that pace.
  std::optional<double> wastedPace(const Place& place, SteadyClock::time_point now) const;

  ConnectionLimits limits_;
  std::atomic<size_t> waiting_{0};  // connections ready to be served that no worker has taken yet
  std::mutex placesMutex_;
  std::vector<Place> places_;  // the large bodies being received
  std::atomic<ConnectionPool*> pool_{nullptr};
  RefusalHandler refusalHandler_;
};

}  // namespace labserver
