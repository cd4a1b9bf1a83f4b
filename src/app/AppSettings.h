#pragma once

// The deployment's settings, read at start: the server's base address, the directions
// service's address, the map-service key and the push application id. None has a value in the source tree. They come
// from a settings file (JSON: {"apiBaseURL": "...", "directionsURL": "...", "mapServiceApiKey": "...", "pushAppId":
// "..."}) and from environment variables, which win over the file:
//
//   CORVANE_API_BASE_URL, CORVANE_DIRECTIONS_URL, CORVANE_MAP_SERVICE_API_KEY, CORVANE_PUSH_APP_ID
//
// The map-service key is a secret of the deployment: nothing here writes it to the console,
// and describe() shows only whether it is set.
//
// The file may be anything a person named. It is taken only when it is a regular file of at most
// kMaxFileBytes, checked without waiting on it (a FIFO, a device such as /dev/zero or a folder is
// refused at once), and each text value only when it is at most its bound long (valueBound()):
// a refused file gives the defaults, a refused value its key's default. Each refusal is said on
// the console as the file is read and kept in `refusals` for the window to show; what it quotes
// of the file (the parser's message, a key) is shown as text (kit/foundation/ShownText.h), cut
// between characters to a length a line can hold. A start reads the file once and hands what it
// read to whoever needs it (applicationMain, the desktop shell's own settings).

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/foundation/ServiceSlot.h"

struct AppSettings {
  // The server's base address, ending in "/" ("https://lab.example/api/tavu/"); the endpoint
  // name is appended to it. Plain http is fetched only from this machine.
  std::string apiBaseURL;
  // The directions service, up to its path (".../maps/api/directions/json"); the query is
  // appended to it. Plain http is fetched only from this machine.
  std::string directionsURL;
  std::string mapServiceApiKey;
  std::string pushAppId;
  // Every key of the settings file, for the desktop shell's own settings; refused values left out.
  nlohmann::json file = nlohmann::json::object();
  // What of the settings file was refused (the file, or a value), one line each.
  std::vector<std::string> refusals;

  static constexpr int64_t kMaxFileBytes = 1024 * 1024;
  // The longest text `key` may hold, in bytes: an address or a path a few KB, a key or an id less.
  static size_t valueBound(const std::string& key);

  // $XDG_CONFIG_HOME/corvane/settings.json, or ~/.config/corvane/settings.json.
  static std::string defaultFilePath();
  // The file at `path` (a missing file gives no values; a refused one or a refused value a
  // console line and a line of `refusals`), then the environment variables. A base address
  // without a final "/" gets one. Never waits on the file.
  static AppSettings load(const std::string& path);
  // load() of the file named by "--settings FILE" among the arguments, else of defaultFilePath().
  static AppSettings fromArguments(int argc, char** argv);

  // The settings in force (all empty until installed).
  static const AppSettings& current();
  // In force until the guard goes.
  [[nodiscard]] static kit::ServiceInstall install(AppSettings settings);

  // What is missing or unsafe, one line each; no line holds the key's value.
  std::vector<std::string> problems() const;
  // One line for the console: the address, and whether the key and the push id are set.
  std::string describe() const;
};
