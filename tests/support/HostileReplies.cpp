/*
 * Writes a 200 JSON reply whose body runs past a byte bound in one of three ways, stopping early
 * when a send fails, which happens once the client has closed the connection.
 */
#include "support/HostileReplies.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace testsupport {

void writeHostileReply(StreamingServer::Connection& connection, HostileBody kind, int64_t bound) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
  int64_t length = 0;
  switch (kind) {
    case HostileBody::declaredPastTheBound:
      length = bound + 1;
      head += "Content-Length: " + std::to_string(length) + "\r\n";
      break;
    case HostileBody::streamedPastTheBound: length = bound + 64 * 1024; break;
    case HostileBody::endless: length = 4 * bound + 256LL * 1024 * 1024; break;
  }
  const std::string opening = R"({"status":"OK","message":")";
  if (!connection.send(head + "\r\n" + opening)) return;
  const std::string piece(64 * 1024, 'x');
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Counting starts at the opening's size, so the body totals `length`: for a bound of 1000,
  // declared sends the 26-byte opening and then 975 'x' bytes in one piece.
  for (int64_t sent = int64_t(opening.size()); sent < length && std::chrono::steady_clock::now() < deadline;) {
    // Caps each piece at 64 KiB.
    const size_t size = size_t(std::min<int64_t>(int64_t(piece.size()), length - sent));
    if (!connection.send(std::string_view(piece).substr(0, size))) return;
    sent += int64_t(size);
  }
}

}  // namespace testsupport
