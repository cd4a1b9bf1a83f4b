#include "kit/net/URLSession.h"

#include <mutex>

#include "kit/net/CurlSession.h"

namespace kit {
namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<URLSession> session;
};

Installed& installed() {
  static Installed* i = new Installed();  // never destroyed: the session lives for the process
  return *i;
}

}  // namespace

std::shared_ptr<URLSession> URLSession::shared() {
  auto& i = installed();
  std::lock_guard lock(i.mutex);
  if (!i.session) i.session = std::make_shared<CurlSession>();
  return i.session;
}

void URLSession::install(std::shared_ptr<URLSession> session) {
  auto& i = installed();
  std::shared_ptr<URLSession> old;
  std::lock_guard lock(i.mutex);
  old = std::move(i.session);
  i.session = std::move(session);
}

}  // namespace kit
