/*
 * Keeps two independent process-wide keys, one behind MapServices and one behind PlacesClient.
 * Each static method forwards to its own mutex-guarded store, so a reader on any thread gets a
 * whole string.
 */
#include "kit/maps/MapServices.h"

#include <mutex>

namespace kit {
namespace {

struct KeyStore {
  std::mutex mutex;
  std::string key;

  bool provide(const std::string& k) {
    // An empty key is turned away before locking, so a key that is already recorded stays in
    // place.
    if (k.empty()) return false;
    std::lock_guard lock(mutex);
    key = k;
    return true;
  }
  bool has() {
    std::lock_guard lock(mutex);
    return !key.empty();
  }
  std::string get() {
    std::lock_guard lock(mutex);
    return key;
  }
  void reset() {
    std::lock_guard lock(mutex);
    key.clear();
  }
};

KeyStore& mapKey() {
  // Created on the first call, with thread-safe initialisation of the function-local static; it is
  // never deleted, so it remains usable while other statics are being destroyed.
  static KeyStore* store = new KeyStore();
  return *store;
}
KeyStore& placesKey() {
  static KeyStore* store = new KeyStore();
  return *store;
}

}  // namespace

bool MapServices::provideAPIKey(const std::string& key) { return mapKey().provide(key); }
bool MapServices::hasAPIKey() { return mapKey().has(); }
std::string MapServices::apiKey() { return mapKey().get(); }
void MapServices::reset() { mapKey().reset(); }

bool PlacesClient::provideAPIKey(const std::string& key) { return placesKey().provide(key); }
bool PlacesClient::hasAPIKey() { return placesKey().has(); }
std::string PlacesClient::apiKey() { return placesKey().get(); }
void PlacesClient::reset() { placesKey().reset(); }

}  // namespace kit
