#pragma once

// The shell's own settings, beside the application's (AppSettings): where the geocoder and the
// directions service answer, where the position comes from and where printed labels go. They
// come from the same settings file (keys below) and from environment variables, which win:
//
//   geocoderURL    CORVANE_GEOCODER_URL    e.g. http://127.0.0.1:8080/geocode/json
//   directionsURL  CORVANE_DIRECTIONS_URL  e.g. http://127.0.0.1:8080/maps/api/directions/json
//   position       CORVANE_POSITION        "lat,lng" (fixed) or the path of a GPX track
//   labelFolder    CORVANE_LABEL_FOLDER    default: $XDG_DATA_HOME/corvane/labels
//   printer        CORVANE_PRINTER         the label printer: tcp://HOST:PORT, /dev/usb/lp0 or
//                                          bluetooth://AA:BB:CC:DD:EE:FF[/CHANNEL]; none: labels
//                                          are filed in labelFolder
//   bluetooth      CORVANE_BLUETOOTH       "bluez": Bluetooth LE through BlueZ on the system bus;
//                                          otherwise a simulated printer is in range
//   tileURL        CORVANE_TILE_URL        an XYZ raster tile address: https://host/{z}/{x}/{y}.png
//   tileAttribution CORVANE_TILE_ATTRIBUTION  what the tile server asks to show with its tiles
//
// (directionsURL is the application's own setting, AppSettings; it is shown here too.) Without
// a tile address the maps are drawn on a plain projected canvas.
//
// None has a value in the source tree.

#include <string>
#include <vector>

#include "app/AppSettings.h"

namespace shell {

struct ShellSettings {
  std::string geocoderURL;
  std::string directionsURL;
  std::string position;
  std::string labelFolder;
  std::string printer;
  std::string bluetooth;
  std::string tileURL;
  std::string tileAttribution;
  // The settings file in use (the settings link opens it).
  std::string settingsFile = AppSettings::defaultFilePath();

  static ShellSettings from(const AppSettings& app);
  // As from(), with the settings file named by "--settings FILE" among the arguments.
  static ShellSettings from(const AppSettings& app, int argc, char** argv);
  // One line for the console (no secrets).
  std::string describe() const;
  std::vector<std::string> problems() const;
};

}  // namespace shell
