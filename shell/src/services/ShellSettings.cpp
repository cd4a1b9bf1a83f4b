/*
 * Builds the shell's settings from the application's settings file and the environment, and checks
 * them. take() reads a key as a string from the file, then lets a non-empty environment variable
 * override it. from() fills the fields this way, except directionsURL, which is copied from
 * AppSettings, and settingsFile, which comes from the arguments. describe() gives one summary
 * line, and problems() lists each setting that cannot work as given.
 */
#include "services/ShellSettings.h"

#include <cstdlib>

#include "kit/foundation/URL.h"

namespace shell {
namespace {

// An unset variable and an empty one both give "". As a result, an empty variable never clears a
// value from the file.
std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// A key whose value is not a string is ignored, and `into` keeps what it had. For example, with
// the file's "tileURL" set and CORVANE_TILE_URL unset, the file's value is used.
void take(const nlohmann::json& file, const char* key, const char* variable, std::string& into) {
  auto it = file.find(key);
  if (it != file.end() && it->is_string()) into = it->get<std::string>();
  if (auto v = environment(variable); !v.empty()) into = v;
}

std::string defaultLabelFolder() {
  std::string data = environment("XDG_DATA_HOME");
  // Uses XDG_DATA_HOME first, then $HOME/.local/share, then "." when HOME is unset. For example,
  // HOME=/home/u gives /home/u/.local/share/corvane/labels.
  if (data.empty()) data = environment("HOME").empty() ? "." : environment("HOME") + "/.local/share";
  return data + "/corvane/labels";
}

void checkAddress(const std::string& name, const std::string& url, std::vector<std::string>& lines) {
  // An empty address means not set, which is not a problem here.
  if (url.empty()) return;
  auto parsed = kit::URL::fromString(url);
  if (!parsed || !parsed->isHttpOrHttps()) {
    lines.push_back(name + " is not an http(s) address: " + url);
  } else if (parsed->scheme() == "http" && !parsed->isLoopbackHost()) {
    lines.push_back(name + " must use https; plain http is refused for any host but this machine");
  }
}

}  // namespace

ShellSettings ShellSettings::from(const AppSettings& app) {
  ShellSettings s;
  take(app.file, "geocoderURL", "CORVANE_GEOCODER_URL", s.geocoderURL);
  s.directionsURL = app.directionsURL;
  take(app.file, "position", "CORVANE_POSITION", s.position);
  take(app.file, "labelFolder", "CORVANE_LABEL_FOLDER", s.labelFolder);
  take(app.file, "tileURL", "CORVANE_TILE_URL", s.tileURL);
  take(app.file, "tileAttribution", "CORVANE_TILE_ATTRIBUTION", s.tileAttribution);
  // The default applies only when neither the file nor the environment named a folder.
  if (s.labelFolder.empty()) s.labelFolder = defaultLabelFolder();
  take(app.file, "printer", "CORVANE_PRINTER", s.printer);
  take(app.file, "bluetooth", "CORVANE_BLUETOOTH", s.bluetooth);
  return s;
}

ShellSettings ShellSettings::from(const AppSettings& app, int argc, char** argv) {
  ShellSettings s = from(app);
  // Stopping at i + 1 < argc ignores a final "--settings" that has no value. When the flag appears
  // more than once, the last one wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--settings") s.settingsFile = argv[i + 1];
  }
  return s;
}

// labelFolder is always shown. printer appears only when set. tileAttribution and bluetooth are
// left out.
std::string ShellSettings::describe() const {
  return "Shell: geocoder " + (geocoderURL.empty() ? std::string("(not set)") : geocoderURL) + ", directions " +
         (directionsURL.empty() ? std::string("(not set)") : directionsURL) + ", position " +
         (position.empty() ? std::string("(not set)") : position) + ", labels in " + labelFolder +
         (printer.empty() ? std::string() : ", printer " + printer) + ", map tiles " +
         (tileURL.empty() ? std::string("(none: plain canvas)") : tileURL);
}

std::vector<std::string> ShellSettings::problems() const {
  std::vector<std::string> lines;
  checkAddress("geocoderURL", geocoderURL, lines);
  checkAddress("directionsURL", directionsURL, lines);
  checkAddress("tileURL", tileURL, lines);
  // Each of the three placeholders must appear; {s} is optional.
  if (!tileURL.empty() && (tileURL.find("{z}") == std::string::npos || tileURL.find("{x}") == std::string::npos ||
                           tileURL.find("{y}") == std::string::npos)) {
    lines.push_back("tileURL must hold {z}, {x} and {y}");
  }
  if (position.empty()) lines.push_back("position is not set: the application gets no position");
  // An empty bluetooth setting is not reported.
  if (!bluetooth.empty() && bluetooth != "bluez" && bluetooth != "simulated") {
    lines.push_back("bluetooth \"" + bluetooth +
                    "\" is neither bluez nor simulated: the simulated printer is in range");
  }
  return lines;
}

}  // namespace shell
