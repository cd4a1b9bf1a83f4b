#include "app/AppSettings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "kit/foundation/Console.h"
#include "kit/foundation/URL.h"
#include "net/ServerRequest.h"

namespace {

AppSettings& installed() {
  static AppSettings settings;
  return settings;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

void takeText(const nlohmann::json& file, const char* key, std::string& into) {
  auto it = file.find(key);
  if (it != file.end() && it->is_string()) into = it->get<std::string>();
}

}  // namespace

std::string AppSettings::defaultFilePath() {
  std::string config = environment("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = environment("HOME");
    config = (home.empty() ? std::string(".") : home) + "/.config";
  }
  return config + "/corvane/settings.json";
}

AppSettings AppSettings::load(const std::string& path) {
  AppSettings settings;
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
      auto parsed = nlohmann::json::parse(text);
      if (parsed.is_object()) {
        settings.file = std::move(parsed);
      } else {
        kit::console("Settings file " + path + " is not a JSON object; it is ignored");
      }
    } catch (const nlohmann::json::exception& e) {
      kit::console("Settings file " + path + " cannot be read: " + e.what());
    }
  }
  takeText(settings.file, "apiBaseURL", settings.apiBaseURL);
  takeText(settings.file, "directionsURL", settings.directionsURL);
  takeText(settings.file, "mapServiceApiKey", settings.mapServiceApiKey);
  takeText(settings.file, "pushAppId", settings.pushAppId);

  if (auto v = environment("CORVANE_API_BASE_URL"); !v.empty()) settings.apiBaseURL = v;
  if (auto v = environment("CORVANE_DIRECTIONS_URL"); !v.empty()) settings.directionsURL = v;
  if (auto v = environment("CORVANE_MAP_SERVICE_API_KEY"); !v.empty()) settings.mapServiceApiKey = v;
  if (auto v = environment("CORVANE_PUSH_APP_ID"); !v.empty()) settings.pushAppId = v;

  if (!settings.apiBaseURL.empty() && settings.apiBaseURL.back() != '/') settings.apiBaseURL += '/';
  return settings;
}

AppSettings AppSettings::fromArguments(int argc, char** argv) {
  std::string path = defaultFilePath();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--settings") path = argv[i + 1];
  }
  return load(path);
}

const AppSettings& AppSettings::current() { return installed(); }

kit::ServiceInstall AppSettings::install(AppSettings settings) {
  setApiBaseURL(settings.apiBaseURL);
  setDirectionsURL(settings.directionsURL);
  return kit::ServiceInstall([previous = std::exchange(installed(), std::move(settings))] {
    installed() = previous;
    setApiBaseURL(previous.apiBaseURL);
    setDirectionsURL(previous.directionsURL);
  });
}

std::vector<std::string> AppSettings::problems() const {
  std::vector<std::string> lines;
  if (apiBaseURL.empty()) {
    lines.push_back("apiBaseURL is not set: no request can reach the server");
  } else if (auto url = kit::URL::fromString(apiBaseURL); !url || !url->isHttpOrHttps()) {
    lines.push_back("apiBaseURL is not an http(s) address: " + apiBaseURL);
  } else if (url->scheme() == "http" && !url->isLoopbackHost()) {
    lines.push_back("apiBaseURL must use https; plain http is refused for any host but this machine");
  }
  if (mapServiceApiKey.empty()) lines.push_back("mapServiceApiKey is not set");
  if (pushAppId.empty()) lines.push_back("pushAppId is not set");
  return lines;
}

std::string AppSettings::describe() const {
  std::ostringstream out;
  out << "Settings: apiBaseURL " << (apiBaseURL.empty() ? std::string("(not set)") : apiBaseURL)
      << ", mapServiceApiKey " << (mapServiceApiKey.empty() ? "not set" : "set") << ", pushAppId "
      << (pushAppId.empty() ? "not set" : "set");
  return out.str();
}
