#pragma once

// What a connected peripheral offers: services holding characteristics, each with a value.
// These objects are made and updated by the Peripheral as discoveries and reads come in;
// the application reads them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/bluetooth/BluetoothUUID.h"
#include "kit/foundation/Data.h"

namespace kit {

class Peripheral;
class Service;

enum class WriteType { withResponse, withoutResponse };

enum CharacteristicProperty : unsigned {
  characteristicBroadcast = 1 << 0,
  characteristicRead = 1 << 1,
  characteristicWriteWithoutResponse = 1 << 2,
  characteristicWrite = 1 << 3,
  characteristicNotify = 1 << 4,
  characteristicIndicate = 1 << 5,
};

struct BluetoothError {
  enum class Code {
    unknown,
    connectionFailed,
    connectionTimeout,
    peripheralDisconnected,
    readNotPermitted,
    writeNotPermitted,
    invalidAttributeValueLength,
    notifyNotSupported,
    attributeNotFound,
  };
  Code code = Code::unknown;
  std::string description;
  friend bool operator==(const BluetoothError&, const BluetoothError&) = default;
};

// What a peripheral advertises besides its RSSI.
struct AdvertisementData {
  std::optional<std::string> localName;
  std::vector<BluetoothUUID> serviceUUIDs;
  bool isConnectable = true;
};

class Characteristic {
 public:
  Characteristic(BluetoothUUID uuid, unsigned properties, std::weak_ptr<Service> service)
      : uuid_(uuid), properties_(properties), service_(std::move(service)) {}
  const BluetoothUUID& uuid() const { return uuid_; }
  unsigned properties() const { return properties_; }
  bool hasProperty(CharacteristicProperty p) const { return (properties_ & p) != 0; }
  // The last value read or notified; none before the first.
  const std::optional<Data>& value() const { return value_; }
  bool isNotifying() const { return notifying_; }
  std::shared_ptr<Service> service() const { return service_.lock(); }

 private:
  friend class Peripheral;
  friend class BluetoothRadio;
  BluetoothUUID uuid_;
  unsigned properties_ = 0;
  std::weak_ptr<Service> service_;
  std::optional<Data> value_;
  bool notifying_ = false;
};

// A descriptor of a characteristic (only its identity: nothing in kit reads descriptors).
class Descriptor {
 public:
  Descriptor(BluetoothUUID uuid, std::weak_ptr<Characteristic> characteristic)
      : uuid_(uuid), characteristic_(std::move(characteristic)) {}
  const BluetoothUUID& uuid() const { return uuid_; }
  std::shared_ptr<Characteristic> characteristic() const { return characteristic_.lock(); }

 private:
  BluetoothUUID uuid_;
  std::weak_ptr<Characteristic> characteristic_;
};

class Service {
 public:
  Service(BluetoothUUID uuid, bool primary, std::weak_ptr<Peripheral> peripheral)
      : uuid_(uuid), primary_(primary), peripheral_(std::move(peripheral)) {}
  const BluetoothUUID& uuid() const { return uuid_; }
  bool isPrimary() const { return primary_; }
  // Discovered characteristics, in the order the peripheral listed them.
  const std::vector<std::shared_ptr<Characteristic>>& characteristics() const { return characteristics_; }
  std::shared_ptr<Characteristic> characteristic(const BluetoothUUID& uuid) const {
    for (const auto& c : characteristics_) {
      if (c->uuid() == uuid) return c;
    }
    return nullptr;
  }
  std::shared_ptr<Peripheral> peripheral() const { return peripheral_.lock(); }

 private:
  friend class Peripheral;
  BluetoothUUID uuid_;
  bool primary_ = true;
  std::weak_ptr<Peripheral> peripheral_;
  std::vector<std::shared_ptr<Characteristic>> characteristics_;
};

// What a radio reports in discoveries.
struct CharacteristicDescription {
  BluetoothUUID uuid;
  unsigned properties = 0;
};

}  // namespace kit
