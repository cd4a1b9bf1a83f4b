#include "HttpServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <sstream>

#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "Parking.h"

namespace labserver {

// httplib's pool of workers, counting the connections ready to be served that none has taken
// yet, and the watch of the connections that hold none.
class ConnectionPool : public httplib::TaskQueue {
 public:
  ConnectionPool(HttpServer& server, size_t workers)
      : server_(server),
        pool_(workers),
        parking_([this](std::shared_ptr<Connection> connection) { resume(std::move(connection)); }) {}

  // A connection httplib has just accepted.
  void enqueue(std::function<void()> task) override {
    server_.waiting_.fetch_add(1, std::memory_order_relaxed);
    pool_.enqueue([this, task = std::move(task), acceptedAt = SteadyClock::now()] {
      server_.waiting_.fetch_sub(1, std::memory_order_relaxed);
      tAcceptedAt = acceptedAt;
      task();
    });
  }

  // A parked connection whose next request has begun.
  void resume(std::shared_ptr<Connection> connection) {
    server_.waiting_.fetch_add(1, std::memory_order_relaxed);
    pool_.enqueue([this, connection = std::move(connection)]() mutable {
      server_.waiting_.fetch_sub(1, std::memory_order_relaxed);
      server_.serve(std::move(connection));
    });
  }

  void shutdown() override {
    parking_.stop();
    pool_.shutdown();
    server_.pool_ = nullptr;
  }

  Parking& parking() { return parking_; }

  // When the connection the current worker took was accepted.
  static thread_local SteadyClock::time_point tAcceptedAt;

 private:
  HttpServer& server_;
  httplib::ThreadPool pool_;
  Parking parking_;
};

thread_local SteadyClock::time_point ConnectionPool::tAcceptedAt;

namespace {

// The connection the current worker thread is serving, for the handlers of its request.
struct Serving {
  Connection* connection = nullptr;
  HttpServer* server = nullptr;
  bool closeAfterReply = false;
  bool holdsPlace = false;
  HttpServer::BodyState body = HttpServer::BodyState::unknown;
};
thread_local Serving tServing;

}  // namespace

HttpServer::HttpServer(const ConnectionLimits& limits) : limits_(limits) {
  // httplib announces these in each reply's Keep-Alive header.
  set_keep_alive_max_count(limits_.keepAliveMaxCount);
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveTimeout).count());
  new_task_queue = [this] {
    auto* pool = new ConnectionPool(*this, limits_.workers);
    pool_ = pool;
    return pool;
  };
}

void HttpServer::closeAfterReply() { tServing.closeAfterReply = true; }

bool HttpServer::bytesPastRequest() { return tServing.connection != nullptr && tServing.connection->moreArrived(); }

bool HttpServer::admitBody(uint64_t declared, uint64_t inflated) {
  HttpServer* server = tServing.server;
  if (server == nullptr || tServing.holdsPlace || std::max(declared, inflated) <= server->limits_.largeBody) {
    return true;
  }
  tServing.holdsPlace = server->takePlace(*tServing.connection, declared);
  return tServing.holdsPlace;
}

void HttpServer::bodyEnded() {
  if (!tServing.holdsPlace) return;
  tServing.holdsPlace = false;
  tServing.server->leavePlace(*tServing.connection);
}

bool HttpServer::cutOffForRoom() { return tServing.connection != nullptr && tServing.connection->wasCutOff(); }

void HttpServer::holdReply() {
  if (tServing.connection != nullptr) tServing.connection->holdReply();
}

void HttpServer::setBody(BodyState state) { tServing.body = state; }

HttpServer::BodyState HttpServer::body() { return tServing.body; }

bool HttpServer::takePlace(Connection& connection, uint64_t expected) {
  std::lock_guard lock(placesMutex_);
  if (places_.size() < limits_.largeBodyPlaces()) {
    places_.push_back({&connection, expected});
    return true;
  }
  // Every place is taken. A holder that cannot finish in time is only waiting for its deadline:
  // the slowest such one makes room now.
  const auto now = SteadyClock::now();
  Place* slowest = nullptr;
  double slowestPace = 0;
  for (Place& place : places_) {
    std::optional<double> pace = wastedPace(place, now);
    if (pace && (slowest == nullptr || *pace < slowestPace)) {
      slowest = &place;
      slowestPace = *pace;
    }
  }
  if (slowest == nullptr) return false;
  slowest->connection->cutOff();
  *slowest = Place{&connection, expected};
  return true;
}

void HttpServer::leavePlace(const Connection& connection) {
  std::lock_guard lock(placesMutex_);
  // Not there when it was cut off and its place given to another.
  for (Place& place : places_) {
    if (place.connection == &connection) {
      place = places_.back();
      places_.pop_back();
      return;
    }
  }
}

std::optional<double> HttpServer::wastedPace(const Place& place, SteadyClock::time_point now) const {
  const Connection& holder = *place.connection;
  const auto lasted = now - holder.requestStart();
  if (lasted < limits_.placeGrace) return std::nullopt;
  const double seconds = std::chrono::duration<double>(lasted).count();
  const double received = static_cast<double>(holder.received());
  const double pace = received / seconds;
  const double left = std::max(0.0, std::chrono::duration<double>(holder.deadline() - now).count());
  if (pace < static_cast<double>(limits_.crowdedMinimumPace) ||
      received + pace * left < static_cast<double>(place.expected)) {
    return pace;
  }
  return std::nullopt;
}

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
  serve(std::make_shared<Connection>(
      sock, limits_, [this] { return stopping(); }, [this] { return crowded(); }, ConnectionPool::tAcceptedAt));
  return true;
}

void HttpServer::serve(std::shared_ptr<Connection> connection) {
  ConnectionPool* pool = pool_.load();
  bool linger = false;
  while (connection->requestsLeft() > 0 && !stopping()) {
    Connection::Next next = connection->awaitRequest();
    if (next == Connection::Next::park) {
      if (pool != nullptr && pool->parking().park(connection)) return;
      break;
    }
    if (next != Connection::Next::request && next != Connection::Next::refused && next != Connection::Next::timedOut) {
      break;
    }
    tServing = Serving{connection.get(), this};
    bool closed = false;
    bool ok = true;
    if (next == Connection::Next::request) {
      const RequestHead& head = connection->head();
      ok = process_request(*connection, /*close_connection=*/connection->requestsLeft() == 0, closed,
                           [&head](httplib::Request& req) { takeFields(req, head); });
    } else {
      // Refused before httplib reads it: the connection closes, whatever its client sent.
      refuse(*connection, next == Connection::Next::timedOut);
    }
    // Whatever ended the request (an exception, a read that failed), its place goes first: the
    // request's times are judged by others only while it holds one.
    bodyEnded();
    ok = connection->flush() && ok;
    const auto deadline = connection->deadline();
    connection->endRequest();
    const bool refused = tServing.closeAfterReply;
    tServing = Serving{};
    if (connection->holdsReply()) {
      if (pool != nullptr) pool->parking().hold(std::move(connection), limits_, deadline);
      return;
    }
    if (!ok || closed || refused) {
      // A refused request may have left its body, or more, unsent or unread.
      linger = ok && refused;
      break;
    }
  }
  if (linger && pool != nullptr) pool->parking().linger(std::move(connection), limits_);
}

void HttpServer::takeFields(httplib::Request& req, const RequestHead& head) {
  // httplib has read the request line and whether the connection stays open; the fields are
  // taken as the client sent them, never percent-decoded.
  req.headers.clear();
  for (const auto& [name, value] : head.fields()) req.headers.emplace(name, value);
  if (head.closes()) {
    req.headers.erase("Connection");
    req.headers.emplace("Connection", "close");
  }
}

void HttpServer::refuse(Connection& connection, bool timedOut) {
  const RequestHead& head = connection.head();
  Refusal refusal{timedOut ? 408 : head.status(), timedOut ? "the request did not come whole in time" : head.reason(),
                  head.method(), head.target()};
  namespace http = boost::beast::http;
  http::response<http::string_body> reply{static_cast<http::status>(refusal.status), 11};
  reply.set(http::field::content_type, "application/json; charset=utf-8");
  reply.set(http::field::connection, "close");
  reply.body() = refusalHandler_ ? refusalHandler_(refusal) : std::string();
  reply.prepare_payload();
  std::ostringstream text;
  text << reply;
  const std::string bytes = text.str();
  connection.write(bytes.data(), bytes.size());
  closeAfterReply();
}

}  // namespace labserver
