#pragma once

// Accessories attached to the device over Bluetooth Classic (a label printer, a headset).
// The manager lists the connected ones in the system's order and, once an application has
// registered for local notifications, posts a notification on the default centre each time
// one connects or disconnects, with the accessory as object and under kAccessoryKey.
//
// The source side (accessoryConnected, accessoryDisconnected) is called by the shell's adapter,
// or by a test. Notifications are posted on the calling thread, synchronously.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

inline constexpr const char* kAccessoryDidConnectNotification = "EAAccessoryDidConnectNotification";
inline constexpr const char* kAccessoryDidDisconnectNotification = "EAAccessoryDidDisconnectNotification";
inline constexpr const char* kAccessoryKey = "EAAccessoryKey";

struct Accessory {
  uint64_t connectionID = 0;  // given by the manager when 0
  std::string name;
  std::string manufacturer;
  std::string modelNumber;
  std::string serialNumber;
  std::string firmwareRevision;
  std::string hardwareRevision;
  std::vector<std::string> protocolStrings;
  bool connected = true;  // false once it has disconnected
};

class AccessoryManager {
 public:
  static AccessoryManager& shared();

  // Connected accessories, in the order they connected.
  std::vector<std::shared_ptr<Accessory>> connectedAccessories() const;
  void registerForLocalNotifications();
  void unregisterForLocalNotifications();
  bool isRegisteredForLocalNotifications() const;

  // Source side. Returns the accessory as listed (with its connection id).
  std::shared_ptr<Accessory> accessoryConnected(Accessory accessory);
  // Does nothing for an id that is not connected.
  void accessoryDisconnected(uint64_t connectionID);
  // Forgets every accessory and the registration, posting nothing (used between tests).
  void reset();

 private:
  AccessoryManager() = default;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Accessory>> connected_;
  bool registered_ = false;
  uint64_t nextConnectionID_ = 1;
};

}  // namespace kit
