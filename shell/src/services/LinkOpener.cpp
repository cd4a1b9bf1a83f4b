/*
 * Opens links, map requests and the settings file through the desktop, and says in the window what
 * became of each. install stores a launcher (by default one running xdg-open) and registers two
 * openers with the kit: one for application URLs and one for map items. Its guard removes both and
 * clears the stored launcher. A launcher takes a target and a callback and returns whether it
 * started, and handOverWith wraps that callback with a notice. mapsLink turns map items into a web
 * map or directions link, and readable shows phone links as the plain number.
 */
#include "services/LinkOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <memory>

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

// A handler that is still running after this long (a browser xdg-open started and waits for)
// has taken the link.
constexpr int kHandledAfterMs = 3000;

// Returns false only when xdg-open is not found; otherwise the outcome reaches opened later, on
// the Qt event loop.
bool xdgOpen(const std::string& url, std::function<void(bool)> opened) {
  QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (program.isEmpty()) {
    kit::console("Nothing opens " + url + " here: xdg-open is not installed");
    opened(false);
    return false;
  }
  // The process has no parent and deletes itself with deleteLater, on finish or on failure to
  // start. It is the context of all three callbacks, so they go with it.
  auto* process = new QProcess();
  process->setProgram(program);
  process->setArguments({QString::fromStdString(url)});  // the link is one argument: no shell sees it
  process->setStandardOutputFile(QProcess::nullDevice());
  // Shared by the finish handler and the timer so success is reported once, by whichever comes
  // first.
  auto told = std::make_shared<bool>(false);
  QObject::connect(process, &QProcess::finished, process,
                   [process, url, opened, told](int code, QProcess::ExitStatus status) {
                     const bool ok = status == QProcess::NormalExit && code == 0;
                     if (!ok) {
                       const std::string why = process->readAllStandardError().trimmed().toStdString();
                       kit::console("xdg-open could not open " + url + (why.empty() ? std::string() : ": " + why));
                     }
                     // A failure is passed on even after the timer reported success; a success
                     // after the timer is not repeated.
                     if (!ok || !*told) opened(ok);
                     *told = true;
                     process->deleteLater();
                   });
  // Only a failure to start is handled here; finished is not emitted then, so this is its only
  // report.
  QObject::connect(process, &QProcess::errorOccurred, process, [process, url, opened](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    kit::console("xdg-open could not be started for " + url);
    opened(false);
    process->deleteLater();
  });
  // A handler still running after kHandledAfterMs is taken to have opened the link.
  QTimer::singleShot(kHandledAfterMs, process, [opened, told] {
    if (*told) return;
    *told = true;
    opened(true);
  });
  process->start();
  return true;
}

// The current-location item uses the provider's last known location; other items need a placemark
// location. mapsLink leaves out items that have neither.
std::optional<kit::Coordinate> coordinateOf(const kit::MapItem& item) {
  if (item.isCurrentLocation()) {
    if (auto own = kit::LocationProvider::shared().lastKnownLocation()) return own->coordinate;
    return std::nullopt;
  }
  if (item.placemark().location) return item.placemark().location->coordinate;
  return std::nullopt;
}

// A function-local static, empty until install sets it and again once the guard clears it.
LinkOpener::Launcher& installedLauncher() {
  static LinkOpener::Launcher launcher;
  return launcher;
}

// Hands `target` over and says in the window what became of it; `what` names it for a person.
bool handOverWith(const LinkOpener::Launcher& launcher, const std::string& target, const std::string& what) {
  const std::string shown = LinkOpener::readable(target);
  return launcher(target, [what, shown](bool opened) {
    deskNotice(opened ? what + " handed to the desktop: " + shown : "Nothing here could open " + shown);
  });
}

std::string what(const std::string& url) {
  std::string s = scheme(url);
  if (s == "tel" || s == "telprompt") return "Call";
  if (s == "mailto") return "E-mail";
  return "Link";
}

// The comma is sent as %2C because the pair sits inside a route parameter, where mapsLink joins
// two pairs with %3B.
std::string pair(kit::Coordinate c) { return kit::decimalText(c.latitude) + "%2C" + kit::decimalText(c.longitude); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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
  // Car routing unless walking is asked for; every other directions mode also uses car.
  std::string engine = "fossgis_osrm_car";
  if (request.options.directionsMode == kit::DirectionsMode::walking) engine = "fossgis_osrm_foot";
  // One place that is not the current location, with directions, routes from the device's
  // position. With none known the start is left empty, e.g. route=%3B48.1%2C11.5.
  if (request.options.directionsMode && request.items.size() == 1 && !request.items[0].isCurrentLocation()) {
    // Directions to one place start where the device is; with no position yet the web map asks.
    const auto own = kit::LocationProvider::shared().lastKnownLocation();
    return "https://www.openstreetmap.org/directions?engine=" + engine +
           "&route=" + (own ? pair(own->coordinate) : std::string()) + "%3B" + pair(points.back());
  }
  // A single point, or no directions, gives a marker on the last point at zoom 16. Several points
  // with directions route from the first to the last, skipping any in between.
  if (points.size() == 1 || !request.options.directionsMode) {
    const auto& c = points.back();
    return "https://www.openstreetmap.org/?mlat=" + kit::decimalText(c.latitude) +
           "&mlon=" + kit::decimalText(c.longitude) + "#map=16/" + kit::decimalText(c.latitude) + "/" +
           kit::decimalText(c.longitude);
  }
  return "https://www.openstreetmap.org/directions?engine=" + engine + "&route=" + pair(points.front()) + "%3B" +
         pair(points.back());
}

std::string LinkOpener::readable(const std::string& url) {
  std::string s = scheme(url);
  // Only tel and telprompt are rewritten: the scheme and an optional "//" are dropped and %XX
  // escapes decoded, so "tel:%2B1%20555" shows "+1 555". A '%' without two hex digits after it
  // stays as it is.
  if (s != "tel" && s != "telprompt") return url;
  std::string rest = url.substr(s.size() + 1);
  if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
  std::string number;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%' && i + 2 < rest.size() && hexDigit(rest[i + 1]) >= 0 && hexDigit(rest[i + 2]) >= 0) {
      c = static_cast<char>(hexDigit(rest[i + 1]) * 16 + hexDigit(rest[i + 2]));
      i += 2;
    }
    // Server text decoded here must not break the one line it is shown in.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    number += c;
  }
  return number;
}

bool LinkOpener::handOver(const std::string& urlOrPath, const std::string& what) {
  // Uses the installed launcher, or xdg-open when none is installed (before install, or after its
  // guard).
  return handOverWith(installedLauncher() ? installedLauncher() : Launcher(xdgOpen), urlOrPath, what);
}

// Adapts a synchronous launcher, whose result is both reported at once and returned; an empty one
// falls back to the default launcher.
kit::ServiceInstall LinkOpener::install(std::string settingsPath, InstantLauncher instant) {
  if (!instant) return install(std::move(settingsPath), Launcher());
  return install(std::move(settingsPath), Launcher([instant](const std::string& url, std::function<void(bool)> opened) {
                   const bool ok = instant(url);
                   opened(ok);
                   return ok;
                 }));
}

kit::ServiceInstall LinkOpener::install(std::string settingsPath, Launcher launcher) {
  // An empty launcher becomes xdg-open, so the stored launcher and both openers always have one.
  if (!launcher) launcher = xdgOpen;
  installedLauncher() = launcher;
  kit::Application::shared().setOpener(
      kit::Application::Opener{[](const std::string& url) { return canOpen(url); },
                               [launcher, settingsPath](const std::string& url) {
                                 // The settings URL is handled before generic links: the file if
                                 // it exists, else its folder, else a notice and false.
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
  // A map request with no known coordinate fails with a notice instead of reaching the launcher.
  kit::MapItem::setOpener([launcher](const kit::MapItem::OpenRequest& request) {
    std::string link = mapsLink(request);
    if (link.empty()) {
      deskNotice("Nothing could open the map: no known position to show");
      return false;
    }
    return handOverWith(launcher, link, request.options.directionsMode ? "Directions" : "Map");
  });
  // Releasing the guard undoes all three registrations made above.
  return kit::ServiceInstall([] {
    installedLauncher() = nullptr;
    kit::Application::shared().setOpener({});
    kit::MapItem::setOpener(nullptr);
  });
}

}  // namespace shell
