#pragma once

// The keys of the map-view kit and of the place kit, given once at start-up. The key is a
// secret of the deployment: it is kept for the shell's map requests and never written to the
// console or to logs.

#include <string>

namespace kit {

class MapServices {
 public:
  // Records the key; false (and nothing recorded) for an empty key.
  static bool provideAPIKey(const std::string& key);
  static bool hasAPIKey();
  // For the shell's tile and directions requests only.
  static std::string apiKey();
  // Forgets the key (used between tests).
  static void reset();
};

class PlacesClient {
 public:
  static bool provideAPIKey(const std::string& key);
  static bool hasAPIKey();
  static std::string apiKey();
  static void reset();
};

}  // namespace kit
