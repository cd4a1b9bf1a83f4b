#include "services/LinkOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "kit/foundation/Console.h"
#include "kit/foundation/DecimalText.h"
#include "kit/location/LocationProvider.h"
#include "kit/ui/Application.h"
#include "services/DeskNotice.h"

namespace shell {
namespace {

std::string scheme(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string s = url.substr(0, colon);
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool xdgOpen(const std::string& url) {
  QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (program.isEmpty()) {
    kit::console("Nothing opens " + url + " here: xdg-open is not installed");
    return false;
  }
  // The link is one argument: no shell sees it.
  if (!QProcess::startDetached(program, {QString::fromStdString(url)})) {
    kit::console("xdg-open could not be started for " + url);
    return false;
  }
  return true;
}

std::optional<kit::Coordinate> coordinateOf(const kit::MapItem& item) {
  if (item.isCurrentLocation()) {
    if (auto own = kit::LocationProvider::shared().lastKnownLocation()) return own->coordinate;
    return std::nullopt;
  }
  if (item.placemark().location) return item.placemark().location->coordinate;
  return std::nullopt;
}

LinkOpener::Launcher& installedLauncher() {
  static LinkOpener::Launcher launcher;
  return launcher;
}

// Hands `target` over and says in the window what became of it; `what` names it for a person.
bool handOverWith(const LinkOpener::Launcher& launcher, const std::string& target, const std::string& what) {
  bool opened = launcher(target);
  deskNotice(opened ? what + " handed to the desktop: " + target : "Nothing here could open " + target);
  return opened;
}

std::string what(const std::string& url) {
  std::string s = scheme(url);
  if (s == "tel" || s == "telprompt") return "Call";
  if (s == "mailto") return "E-mail";
  return "Link";
}

std::string pair(kit::Coordinate c) { return kit::decimalText(c.latitude) + "%2C" + kit::decimalText(c.longitude); }

}  // namespace

bool LinkOpener::canOpen(const std::string& url) {
  static const char* const kSchemes[] = {"tel", "telprompt", "mailto", "http", "https", "app-settings", "maps"};
  std::string s = scheme(url);
  for (const char* known : kSchemes) {
    if (s == known) return true;
  }
  return false;
}

std::string LinkOpener::mapsLink(const kit::MapItem::OpenRequest& request) {
  std::vector<kit::Coordinate> points;
  for (const auto& item : request.items) {
    if (auto c = coordinateOf(item)) points.push_back(*c);
  }
  if (points.empty()) return {};
  if (points.size() == 1 || !request.options.directionsMode) {
    const auto& c = points.back();
    return "https://www.openstreetmap.org/?mlat=" + kit::decimalText(c.latitude) +
           "&mlon=" + kit::decimalText(c.longitude) + "#map=16/" + kit::decimalText(c.latitude) + "/" +
           kit::decimalText(c.longitude);
  }
  std::string engine = "fossgis_osrm_car";
  if (*request.options.directionsMode == kit::DirectionsMode::walking) engine = "fossgis_osrm_foot";
  return "https://www.openstreetmap.org/directions?engine=" + engine + "&route=" + pair(points.front()) + "%3B" +
         pair(points.back());
}

bool LinkOpener::launch(const std::string& urlOrPath) {
  return installedLauncher() ? installedLauncher()(urlOrPath) : xdgOpen(urlOrPath);
}

bool LinkOpener::handOver(const std::string& urlOrPath, const std::string& what) {
  return handOverWith(launch, urlOrPath, what);
}

kit::ServiceInstall LinkOpener::install(std::string settingsPath, Launcher launcher) {
  if (!launcher) launcher = xdgOpen;
  installedLauncher() = launcher;
  kit::Application::shared().setOpener(
      kit::Application::Opener{[](const std::string& url) { return canOpen(url); },
                               [launcher, settingsPath](const std::string& url) {
                                 if (!canOpen(url)) return false;
                                 if (url == kit::Application::openSettingsURLString) {
                                   // The desktop's settings of this application are its settings file (or, before there
                                   // is one, the folder it belongs in).
                                   QFileInfo file(QString::fromStdString(settingsPath));
                                   if (file.exists()) return handOverWith(launcher, settingsPath, "Settings");
                                   if (file.dir().exists())
                                     return handOverWith(launcher, file.dir().absolutePath().toStdString(), "Settings");
                                   deskNotice("There is no settings file yet: " + settingsPath + " (see the README)");
                                   return false;
                                 }
                                 return handOverWith(launcher, url, what(url));
                               }});
  kit::MapItem::setOpener([launcher](const kit::MapItem::OpenRequest& request) {
    std::string link = mapsLink(request);
    if (link.empty()) {
      deskNotice("Nothing could open the map: no known position to show");
      return false;
    }
    return handOverWith(launcher, link, request.options.directionsMode ? "Directions" : "Map");
  });
  return kit::ServiceInstall([] {
    installedLauncher() = nullptr;
    kit::Application::shared().setOpener({});
    kit::MapItem::setOpener(nullptr);
  });
}

}  // namespace shell
