#include "services/DeskNotice.h"

#include <mutex>

#include "kit/foundation/Console.h"

namespace shell {
namespace {

std::mutex gMutex;
std::function<void(const std::string&)> gListener;

}  // namespace

void deskNotice(const std::string& text) {
  kit::console(text);
  std::function<void(const std::string&)> listener;
  {
    std::lock_guard lock(gMutex);
    listener = gListener;
  }
  if (listener) listener(text);
}

kit::ServiceInstall listenToDeskNotices(std::function<void(const std::string&)> listener) {
  {
    std::lock_guard lock(gMutex);
    gListener = std::move(listener);
  }
  return kit::ServiceInstall([] {
    std::lock_guard lock(gMutex);
    gListener = nullptr;
  });
}

}  // namespace shell
