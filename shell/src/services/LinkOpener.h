#pragma once

// Opening links in other applications, the desktop way: tel:, mailto:, http(s) links and the
// application's settings page go to xdg-open; "directions in the maps application" become a
// directions link on a web map opened in the browser. A desk notice says what was handed over, or
// that nothing here could open it (and the link counts as not opened).

#include <functional>
#include <string>
#include <vector>

#include "kit/foundation/ServiceSlot.h"
#include "kit/maps/MapItem.h"

namespace shell {

class LinkOpener {
 public:
  // How a link is handed to the desktop: returns whether it was handed over. The default runs
  // xdg-open detached.
  using Launcher = std::function<bool(const std::string& url)>;

  // Installs the openers of kit::Application and kit::MapItem until the guard goes.
  // `settingsPath` is what the settings link opens (the settings file).
  [[nodiscard]] static kit::ServiceInstall install(std::string settingsPath, Launcher launcher = {});

  // The web link for opening `request` in a browser: directions from the first item to the
  // last, or the place of a single item.
  static std::string mapsLink(const kit::MapItem::OpenRequest& request);
  // Hands a link or a file path to the desktop with the installed launcher (xdg-open by default).
  static bool launch(const std::string& urlOrPath);
  // The same, said in a desk notice: "`what` handed to the desktop: …", or that nothing here could
  // open it.
  static bool handOver(const std::string& urlOrPath, const std::string& what);
  static bool canOpen(const std::string& url);
};

}  // namespace shell
