#include "kit/net/URLSession.h"

#include "kit/foundation/ApplicationName.h"
#include "kit/net/CurlSession.h"

namespace kit {
namespace {

ServiceSlot<URLSession>& slot() {
  static auto* s = new ServiceSlot<URLSession>([]() -> std::shared_ptr<URLSession> {
    // Downloads wait in the application's own temporary folder beside its documents, as on the
    // phone, so a finished one is moved into place rather than copied from another file system
    // (the system's temporary folder is often held in memory).
    CurlOptions options;
    options.temporaryDirectory = applicationDataDirectory() + "/tmp";
    return std::make_shared<CurlSession>(std::move(options));
  });  // lives for the process
  return *s;
}

}  // namespace

std::shared_ptr<URLSession> URLSession::shared() { return slot().shared(); }

ServiceInstall URLSession::install(std::shared_ptr<URLSession> session) { return slot().install(std::move(session)); }

}  // namespace kit
