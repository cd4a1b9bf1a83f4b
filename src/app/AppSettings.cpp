/*
 * Builds the deployment's settings from a JSON file and the environment, and keeps one set in
 * force for the process. load() first passes the file through readFile, which turns a missing file
 * into no values and any other failure into a refusal line, and then through refuseValues, which
 * erases each value that is too long and each non-text value of a listed key. Only after that are
 * the fields taken, overridden by non-empty environment variables, and the base address given a
 * final slash. install() swaps a set into the static that current() returns, and the returned
 * guard restores the old set when it goes.
 */
#include "app/AppSettings.h"

#include <cstdlib>
#include <optional>
#include <sstream>

#include "kit/foundation/BoundedFile.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/ShownText.h"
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

// Leaves `into` as it was when the key is absent or its value is not a string, so the field keeps
// its default.
void takeText(const nlohmann::json& file, const char* key, std::string& into) {
  auto it = file.find(key);
  if (it != file.end() && it->is_string()) into = it->get<std::string>();
}

constexpr size_t kAddressBound = 4096;  // an address or a path: PATH_MAX

// The keys the application and the desktop shell read (shell/src/services/ShellSettings.h), each
// with the longest text it may hold. Any other key's text is bounded like an address.
struct ValueBound {
  const char* key;
  size_t maxBytes;
};
constexpr ValueBound kValueBounds[] = {
    {"apiBaseURL", kAddressBound},
    {"directionsURL", kAddressBound},
    {"mapServiceApiKey", 1024},
    {"pushAppId", 256},
    {"geocoderURL", kAddressBound},
    {"tileURL", kAddressBound},
    {"tileAttribution", 1024},
    {"position", kAddressBound},
    {"labelFolder", kAddressBound},
    {"printer", kAddressBound},
    {"bluetooth", 64},
};

bool isKnownKey(const std::string& key) {
  for (const auto& bound : kValueBounds) {
    if (key == bound.key) return true;
  }
  return false;
}

// What a refusal quotes from outside (the parser's message, a key, the path) is shown as text
// and cut to a length a line can hold: the file may hold any bytes.
constexpr size_t kShownErrorBytes = 240;
constexpr size_t kShownKeyBytes = 64;

// The settings file's object, or nothing with the reason said.
std::optional<nlohmann::json> readFile(const std::string& path, std::vector<std::string>& refusals) {
  auto refuse = [&](const std::string& why) {
    refusals.push_back("Settings file " + kit::shownText(path) + " " + why + ": the defaults are used");
    return std::nullopt;
  };
  auto text = kit::readBoundedFile(path, AppSettings::kMaxFileBytes);
  if (!text) {
    // A missing file is the ordinary case of having no settings, so no refusal line is recorded
    // for it.
    if (text.error().reason == kit::FileRefusal::Reason::missing) return std::nullopt;
    return refuse(text.error().describe(AppSettings::kMaxFileBytes));
  }
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    // The parser's message quotes the token it stopped in, which may be most of the file and
    // any bytes at all.
    return refuse("cannot be read (" + kit::shownText(e.what(), kShownErrorBytes) + ")");
  }
  // A top-level array, number or string parses but is still refused, because the settings are read
  // by key.
  if (!parsed.is_object()) return refuse("is not a JSON object");
  return parsed;
}

// Leaves out of `file` each value that is too long or, for a key that is read, not text.
void refuseValues(nlohmann::json& file, const std::string& path, std::vector<std::string>& refusals) {
  // The iterator moves on only when the value stays, since erase already returns the next element;
  // advancing after an erase would skip a key.
  for (auto it = file.begin(); it != file.end();) {
    const std::string& key = it.key();
    std::string why;
    if (it->is_string()) {
      const size_t length = it->get_ref<const std::string&>().size();
      // For example, a 300-byte pushAppId exceeds its bound of 256 and is erased, while a 300-byte
      // value under an unlisted key stays, because its bound is 4096.
      const size_t bound = AppSettings::valueBound(key);
      if (length > bound) {
        why = "is " + std::to_string(length) + " bytes long, more than the " + kit::byteBoundText(int64_t(bound)) +
              " it may have";
      }
    } else if (isKnownKey(key)) {
      why = "is not text";
    }
    if (why.empty()) {
      ++it;
      continue;
    }
    refusals.push_back("Setting \"" + kit::shownText(key, kShownKeyBytes) + "\" in " + kit::shownText(path) + " " +
                       why + ": its default is used");
    it = file.erase(it);
  }
}

}  // namespace

size_t AppSettings::valueBound(const std::string& key) {
  for (const auto& bound : kValueBounds) {
    if (key == bound.key) return bound.maxBytes;
  }
  return kAddressBound;
}

// When XDG_CONFIG_HOME is unset or empty, the path falls under HOME's .config; when HOME is also
// unset or empty, it falls under .config in the working folder.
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
  // Refused values are erased before the fields are taken, so a too-long apiBaseURL leaves the
  // field empty.
  if (auto file = readFile(path, settings.refusals)) {
    settings.file = std::move(*file);
    refuseValues(settings.file, path, settings.refusals);
  }
  for (const auto& line : settings.refusals) kit::console(line);
  takeText(settings.file, "apiBaseURL", settings.apiBaseURL);
  takeText(settings.file, "directionsURL", settings.directionsURL);
  takeText(settings.file, "mapServiceApiKey", settings.mapServiceApiKey);
  takeText(settings.file, "pushAppId", settings.pushAppId);

  // An empty environment variable counts as unset and leaves the file's value in place.
  if (auto v = environment("CORVANE_API_BASE_URL"); !v.empty()) settings.apiBaseURL = v;
  if (auto v = environment("CORVANE_DIRECTIONS_URL"); !v.empty()) settings.directionsURL = v;
  if (auto v = environment("CORVANE_MAP_SERVICE_API_KEY"); !v.empty()) settings.mapServiceApiKey = v;
  if (auto v = environment("CORVANE_PUSH_APP_ID"); !v.empty()) settings.pushAppId = v;

  if (!settings.apiBaseURL.empty() && settings.apiBaseURL.back() != '/') settings.apiBaseURL += '/';
  return settings;
}

AppSettings AppSettings::fromArguments(int argc, char** argv) {
  std::string path = defaultFilePath();
  // The loop stops at argc - 1, so a final "--settings" with no value is ignored; when the option
  // is given more than once, the last one wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--settings") path = argv[i + 1];
  }
  return load(path);
}

const AppSettings& AppSettings::current() { return installed(); }

kit::ServiceInstall AppSettings::install(AppSettings settings) {
  setApiBaseURL(settings.apiBaseURL);
  setDirectionsURL(settings.directionsURL);
  // std::exchange puts the new set in force and yields the old one. The guard's closure owns the
  // old set, restores it, and passes its two addresses to the same setters install used.
  return kit::ServiceInstall([previous = std::exchange(installed(), std::move(settings))] {
    installed() = previous;
    setApiBaseURL(previous.apiBaseURL);
    setDirectionsURL(previous.directionsURL);
  });
}

// The three address cases exclude one another: empty, not parseable as http(s), or plain http to a
// host other than loopback. An https address or loopback http adds no line.
std::vector<std::string> AppSettings::problems() const {
  std::vector<std::string> lines;
  if (apiBaseURL.empty()) {
    lines.push_back("apiBaseURL is not set: no request can reach the server");
  } else if (auto url = kit::URL::fromString(apiBaseURL); !url || !url->isHttpOrHttps()) {
    lines.push_back("apiBaseURL is not an http(s) address: " + kit::shownText(apiBaseURL));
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
