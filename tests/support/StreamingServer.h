#pragma once

// A loopback HTTP server whose replies are written by the test as they go: a byte a second, a
// body that never ends, a body cut off before its declared length. Each connection's request
// head is read, and its body when it declares one, then the test's writer runs on the connection's own thread with the
// socket until it returns or the server stops (send() then fails, which ends any loop). Binds 127.0.0.1 on a free port;
// stops when destroyed, closing every connection.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testsupport {

class StreamingServer {
 public:
  // Writes to the connection; false once it is closed (by the client or by the server stopping).
  class Connection {
   public:
    Connection(int fd, const std::atomic<bool>& stopping, std::atomic<size_t>& sent)
        : fd_(fd), stopping_(stopping), sent_(sent) {}
    bool send(std::string_view bytes);
    bool stopping() const { return stopping_.load(); }

   private:
    int fd_;
    const std::atomic<bool>& stopping_;
    std::atomic<size_t>& sent_;
  };
  // The request's target ("/files/a.pdf") and the connection to answer on.
  using Writer = std::function<void(const std::string& target, Connection& connection)>;

  explicit StreamingServer(Writer writer);
  ~StreamingServer();
  StreamingServer(const StreamingServer&) = delete;
  StreamingServer& operator=(const StreamingServer&) = delete;

  // "http://127.0.0.1:<port><path>"
  std::string url(std::string_view path = "/") const;
  // Bytes of bodies and heads written so far, over every connection.
  size_t bytesSent() const;
  // Connections whose writer has returned or found the connection closed.
  size_t connectionsEnded() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
