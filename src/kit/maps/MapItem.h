#pragma once

// A place to hand to the system maps application, for showing it or for directions. Opening
// goes through a settable opener: the desktop shell installs one that opens a browser on a
// maps site; tests install one that records. Without an opener nothing opens.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/location/Placemark.h"

namespace kit {

enum class DirectionsMode { driving, walking, transit, defaultMode };

struct MapLaunchOptions {
  std::optional<DirectionsMode> directionsMode;  // set: directions to the last item
  friend bool operator==(const MapLaunchOptions&, const MapLaunchOptions&) = default;
};

class MapItem {
 public:
  // A place from a placemark (its location and address dictionary).
  explicit MapItem(Placemark placemark) : placemark_(std::move(placemark)) {}
  // The device's position, whatever it is when the maps application opens.
  static MapItem forCurrentLocation();

  const Placemark& placemark() const { return placemark_; }
  const std::optional<std::string>& name() const { return name_; }
  void setName(std::optional<std::string> n) { name_ = std::move(n); }
  bool isCurrentLocation() const { return currentLocation_; }

  // Opens this item; with a directions mode, directions from the current position to it.
  bool openInMaps(const MapLaunchOptions& options = {}) const;
  // Opens several items; with a directions mode, directions from the first to the last.
  static bool openMaps(const std::vector<MapItem>& items, const MapLaunchOptions& options = {});

  struct OpenRequest {
    std::vector<MapItem> items;
    MapLaunchOptions options;
  };
  using Opener = std::function<bool(const OpenRequest&)>;
  // nullptr removes the opener.
  static void setOpener(Opener opener);

  friend bool operator==(const MapItem&, const MapItem&) = default;

 private:
  Placemark placemark_;
  std::optional<std::string> name_;
  bool currentLocation_ = false;
};

}  // namespace kit
