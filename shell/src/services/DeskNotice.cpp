/*
 * Keeps a single listener behind gMutex. deskNotice logs a line and hands it to that listener, or
 * keeps it as the one unheard line while there is none. A newly installed listener hears that line
 * at once, and its guard clears the listener when it goes.
 */
#include "services/DeskNotice.h"

#include <mutex>
#include <optional>
#include <utility>

#include "kit/foundation/Console.h"

namespace shell {
namespace {

std::mutex gMutex;
std::function<void(const std::string&)> gListener;
// Said while no window listened (at start, before the window opens): the next listener hears it.
std::optional<std::string> gUnheard;

}  // namespace

void deskNotice(const std::string& text) {
  kit::console(text);
  deskNoticeOfConsoleLine(text);
}

void deskNoticeOfConsoleLine(const std::string& text) {
  std::function<void(const std::string&)> listener;
  {
    std::lock_guard lock(gMutex);
    // The listener is copied under the lock and called after the lock is released, so a listener
    // that says a notice itself does not lock gMutex twice.
    listener = gListener;
    // A newer unheard line replaces an older one.
    if (!listener) gUnheard = text;
  }
  if (listener) listener(text);
}

kit::ServiceInstall listenToDeskNotices(std::function<void(const std::string&)> listener) {
  std::optional<std::string> unheard;
  {
    std::lock_guard lock(gMutex);
    gListener = listener;
    unheard = std::exchange(gUnheard, std::nullopt);
  }
  if (listener && unheard) listener(*unheard);
  return kit::ServiceInstall([] {
    std::lock_guard lock(gMutex);
    gListener = nullptr;
  });
}

}  // namespace shell
