/*
 * Keeps the application's name in one process-wide slot behind a mutex and builds the data folder
 * from the environment and that name.
 */
#include "kit/foundation/ApplicationName.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace kit {
namespace {

std::mutex& nameMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& nameSlot() {
  static std::string name;
  return name;
}

}  // namespace

void setApplicationName(std::string name) {
  std::lock_guard lock(nameMutex());
  nameSlot() = std::move(name);
}

std::string applicationName() {
  std::lock_guard lock(nameMutex());
  // An empty name, whether never set or set to "", falls back to the running program's short name.
  if (nameSlot().empty()) return program_invocation_short_name;
  return nameSlot();
}

std::string applicationDataDirectory() {
  std::string base = ".";
  // A relative XDG_DATA_HOME is passed over, as an empty one is.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = home;
    base += "/.local/share";
  }
  base += '/';
  base += applicationName();
  return base;
}

}  // namespace kit
