#include "kit/net/URLSession.h"

#include "kit/net/CurlSession.h"

namespace kit {
namespace {

ServiceSlot<URLSession>& slot() {
  static auto* s = new ServiceSlot<URLSession>(
      []() -> std::shared_ptr<URLSession> { return std::make_shared<CurlSession>(); });  // lives for the process
  return *s;
}

}  // namespace

std::shared_ptr<URLSession> URLSession::shared() { return slot().shared(); }

ServiceInstall URLSession::install(std::shared_ptr<URLSession> session) { return slot().install(std::move(session)); }

}  // namespace kit
