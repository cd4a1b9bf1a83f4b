/*
 * Keeps the process-wide opener behind a mutex. Opening copies the opener under the lock and calls
 * it after the lock is released, so an opener that calls setOpener doesn't deadlock.
 */
#include "kit/maps/MapItem.h"

#include <mutex>

namespace kit {
namespace {

std::mutex& openerMutex() {
  static std::mutex m;
  return m;
}
MapItem::Opener& opener() {
  static MapItem::Opener* o = new MapItem::Opener();
  return *o;
}

}  // namespace

MapItem MapItem::forCurrentLocation() {
  MapItem item{Placemark{}};
  item.currentLocation_ = true;
  return item;
}

bool MapItem::openInMaps(const MapLaunchOptions& options) const { return openMaps({*this}, options); }

bool MapItem::openMaps(const std::vector<MapItem>& items, const MapLaunchOptions& options) {
  // An empty list returns false without reaching the opener.
  if (items.empty()) return false;
  Opener open;
  {
    std::lock_guard lock(openerMutex());
    open = opener();
  }
  return open ? open(OpenRequest{items, options}) : false;
}

void MapItem::setOpener(Opener o) {
  std::lock_guard lock(openerMutex());
  opener() = std::move(o);
}

}  // namespace kit
