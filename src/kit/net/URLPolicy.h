#pragma once

// Which URLs kit fetches at all. Only http and https are fetched; plain http only from this
// machine (the stand-in laboratory server in tests and in the demo), so nothing the technician
// sends or receives crosses a network unencrypted. A refused URL fails before any connection.

#include <optional>
#include <string_view>

#include "kit/net/URLRequest.h"

namespace kit {

// Nothing when `url` may be fetched; otherwise the error its task ends with: badURL for text
// that is no http(s) URL (file:, data:, no scheme, malformed), secureConnectionFailed for plain
// http to a host that is not loopback.
std::optional<URLError> checkFetchable(std::string_view url);

// localhost, 127.0.0.0/8 in dotted form, or ::1 (with or without brackets).
bool isLoopbackHost(std::string_view host);

}  // namespace kit
