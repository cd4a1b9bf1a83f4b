#pragma once

// The ways a hostile server (or a proxy) answers past a reply's bound, for the tables that hold
// each road of the application to its bound:
//
//   for (const auto& body : testsupport::kHostileBodies) ...
//     StreamingServer server([&](const std::string&, StreamingServer::Connection& c) {
//       testsupport::writeHostileReply(c, body.kind, bound);
//     });

#include <cstdint>

#include "support/StreamingServer.h"

namespace testsupport {

enum class HostileBody {
  declaredPastTheBound,  // a Content-Length one byte past the bound, then that many bytes
  streamedPastTheBound,  // no Content-Length; a body a little past the bound, then the end
  endless,               // no Content-Length and no end: bytes until the client lets go
};

struct HostileCase {
  const char* name;
  HostileBody kind;
};

inline constexpr HostileCase kHostileBodies[] = {
    {"declared_past_the_bound", HostileBody::declaredPastTheBound},
    {"streamed_past_the_bound", HostileBody::streamedPastTheBound},
    {"endless", HostileBody::endless},
};

// A 200 reply of that kind for a road bounded at `bound` bytes. The body starts as a JSON
// object and never ends as one, so a road that took it whole would find it unreadable. The
// endless body stops on its own after 4 × bound + 256 MB or 60 s, whichever comes first, so a
// road without a bound ends the test instead of the machine.
void writeHostileReply(StreamingServer::Connection& connection, HostileBody kind, int64_t bound);

}  // namespace testsupport
