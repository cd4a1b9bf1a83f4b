#pragma once

// Opening links in other applications, the desktop way: tel:, mailto:, http(s) links and the
// application's settings page go to xdg-open; "directions in the maps application" become a
// directions link on a web map opened in the browser. A desk notice says what was handed over
// once xdg-open has said so (its exit status), or that nothing here could open it; a phone
// number is said as a person reads it.

#include <functional>
#include <string>
#include <vector>

#include "kit/foundation/ServiceSlot.h"
#include "kit/maps/MapItem.h"

namespace shell {

class LinkOpener {
 public:
  // How a link is handed to the desktop: returns false when it could not even be tried;
  // `opened` is told, on the main thread and possibly later, whether it was (again, false, when
  // a handler that seemed to have taken it fails afterwards). The default runs xdg-open and
  // waits for its exit status without holding the thread.
  using Launcher = std::function<bool(const std::string& url, std::function<void(bool opened)> opened)>;
  // A launcher that knows at once whether it opened the link (a test's).
  using InstantLauncher = std::function<bool(const std::string& url)>;

  // Installs the openers of kit::Application and kit::MapItem until the guard goes.
  // `settingsPath` is what the settings link opens (the settings file).
  [[nodiscard]] static kit::ServiceInstall install(std::string settingsPath, Launcher launcher);
  [[nodiscard]] static kit::ServiceInstall install(std::string settingsPath, InstantLauncher launcher = {});

  // The web link for opening `request` in a browser: directions from the first item to the
  // last (a single item with a directions mode: from the own position to it), or the place of a
  // single item.
  static std::string mapsLink(const kit::MapItem::OpenRequest& request);
  // Hands a link or a file path to the desktop with the installed launcher (xdg-open by default),
  // said in a desk notice: "`what` handed to the desktop: …", or that nothing here could open it.
  // False when it could not be tried.
  static bool handOver(const std::string& urlOrPath, const std::string& what);
  static bool canOpen(const std::string& url);
  // How a link is said to a person: a phone link as its number, percent-decoded.
  static std::string readable(const std::string& url);
};

}  // namespace shell
