#pragma once

// One client connection as httplib reads and writes it: buffered both ways (httplib writes a
// reply's headers and body apart: sent together they are one segment and one wake-up of the
// client instead of two), bounded by the current request's deadline as well as by the per-read
// and per-write time-outs, and, while other connections wait for a worker, cut off when its
// request stalls or crawls. Each request's head is taken in here as its bytes arrive, within
// its bounds (RequestHead.h), by a worker or, without one, by the watch of parked connections;
// httplib reads a request only once its head has passed, and never reads a head itself. The
// connection owns its socket and closes it when it goes.

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include <httplib.h>

#include "RequestHead.h"

namespace labserver {

struct ConnectionLimits {
  std::chrono::milliseconds readTimeout{5000};       // the longest wait for the next bytes
  std::chrono::milliseconds writeTimeout{5000};      // the longest wait to send more
  std::chrono::milliseconds requestDeadline{30000};  // from a request's first byte to its reply
  std::chrono::milliseconds keepAliveTimeout{5000};  // how long an idle connection stays open
  size_t keepAliveMaxCount = 1000;                   // requests on one connection
  size_t workers = 128;                              // connections served at once
  // While connections wait for a worker, a request that has lasted longer than this is cut off
  // as it waits on its client if that client has sent and read less than `crowdedMinimumPace`
  // bytes a second on the whole: a client that trickles gives its worker up, one that sends or
  // reads at any honest pace keeps it (a client gone silent meets the time-outs above).
  std::chrono::milliseconds crowdedRequestGrace{1000};
  size_t crowdedMinimumPace = 4096;
  // Requests whose body is over `largeBody` bytes (as sent, or once inflated) received at
  // once, never more than seven workers in eight; past them such a request is refused (503), so
  // the other workers stay free for the rest, unless a holder of a place is wasting it (see
  // HttpServer::admitBody): a holder is judged once its request has lasted `placeGrace`.
  size_t largeBodies = 112;
  size_t largeBody = 64 * 1024;
  std::chrono::milliseconds placeGrace{250};
  // A connection closed after a refusal is drained of at most this much (more than the largest
  // body the server takes, so that an honest client refused mid-upload still reads its reply).
  size_t drainBytes = 26 * 1024 * 1024;
  HeadLimits head;

  size_t largeBodyPlaces() const {
    size_t kept = std::max<size_t>(1, workers / 8);
    return std::max<size_t>(1, std::min(largeBodies, workers > kept ? workers - kept : 0));
  }
};

using SteadyClock = std::chrono::steady_clock;

class Connection : public httplib::Stream {
 public:
  // `crowded` says whether connections are waiting for a worker; `stopping` whether the server
  // is stopping. The first request must begin within the read time-out of `acceptedAt`.
  Connection(int sock, const ConnectionLimits& limits, std::function<bool()> stopping, std::function<bool()> crowded,
             SteadyClock::time_point acceptedAt);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  enum class Next {
    request,   // the next request's head is here and has passed, and its body has begun (or it
               // has none, or its client waits for a 100 Continue)
    refused,   // its head broke a rule or a bound (head().status() says which)
    timedOut,  // it began, and its head or body did not come in time
    waiting,   // more is to come before waitUntil()
    park,      // more is to come, and others wait for a worker: wait for it without one
    close,     // nothing came in time, the client closed, or the server is stopping
  };
  // What has arrived of the next request, taken in without waiting: never `park`.
  Next takeRequest();
  // The same, waiting for it on this thread until it is whole or, when others wait for a
  // worker, not at all: never `waiting`.
  Next awaitRequest();
  // Until when the next bytes of the request (or the first of the next one) are waited for.
  SteadyClock::time_point waitUntil() const;
  // Whether a request has begun (its first byte came) and not yet ended.
  bool requestBegun() const { return inRequest_; }
  const RequestHead& head() const { return head_; }

  // Marks the end of a request (the wait for the next one is counted from there); its head is
  // let go. A request begins with its first byte: its deadline and pace are counted from there.
  void endRequest();
  size_t requestsLeft() const { return requestsLeft_; }

  // Whether bytes beyond what has been read have arrived, here or in the socket.
  bool moreArrived() const;

  // Sends what the writes have gathered; false when the client cannot take it.
  bool flush();

  // The current request as another thread may judge it: when it began, its deadline (both
  // fixed while it lasts) and the bytes read of it so far.
  SteadyClock::time_point requestStart() const { return requestStart_; }
  SteadyClock::time_point deadline() const { return deadline_; }
  uint64_t received() const { return received_.load(std::memory_order_relaxed); }

  // From another thread: the current request reads nothing more; its waits end within a slice.
  void cutOff() { cutOff_.store(true, std::memory_order_relaxed); }
  bool wasCutOff() const { return cutOff_.load(std::memory_order_relaxed); }

  // Keeps the reply about to be written instead of sending it, until sendHeldReply().
  void holdReply() { holdReply_ = true; }
  bool holdsReply() const { return holdReply_; }
  // One try, without waiting, to send the reply held.
  void sendHeldReply();

  int fd() const { return sock_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

 private:
  size_t buffered() const { return end_ - begin_; }
  void startRequest();
  ssize_t send(const char* ptr, size_t size);
  bool wait(short events, std::chrono::milliseconds timeout) const;
  bool crawling(SteadyClock::time_point now) const;
  template <typename Query>
  void address(Query query, std::string& ip, int& port) const;

  int sock_;
  const ConnectionLimits& limits_;
  std::function<bool()> stopping_;
  std::function<bool()> crowded_;
  SteadyClock::time_point idleUntil_;
  SteadyClock::time_point lastArrival_;  // of the current request's bytes
  SteadyClock::time_point requestStart_;
  SteadyClock::time_point deadline_ = SteadyClock::time_point::max();
  bool inRequest_ = false;
  size_t requestsLeft_;
  size_t moved_ = 0;                   // the current request's bytes, both ways
  std::atomic<uint64_t> received_{0};  // the current request's bytes read
  std::atomic<bool> cutOff_{false};
  bool holdReply_ = false;
  char buffer_[16 * 1024];
  size_t begin_ = 0;
  size_t end_ = 0;
  std::string pending_;  // written, not yet sent
  RequestHead head_;
  std::string forHttplib_;  // the head as httplib reads it
  size_t forHttplibRead_ = 0;
};

}  // namespace labserver
