#pragma once

// A remote Bluetooth LE device, as the central sees it. Peripherals are made by the radio and
// handed out in discoveries; the application connects one through its CentralManager, then
// discovers services and characteristics, reads, writes and subscribes. Every answer reaches
// the delegate on the main queue.
//
// Requests made while the peripheral is not connected are refused with a console warning and
// no answer, as the platform does. writeValue and maximumWriteValueLength may be called from a
// background queue.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/bluetooth/Gatt.h"

namespace kit {

class CentralManager;
class BluetoothRadio;

enum class PeripheralState { disconnected, connecting, connected, disconnecting };

class PeripheralDelegate {
 public:
  using Error = std::optional<BluetoothError>;
  virtual ~PeripheralDelegate() = default;
  virtual void peripheralDidDiscoverServices(Peripheral&, const Error&) {}
  virtual void peripheralDidDiscoverCharacteristicsForService(Peripheral&, Service&, const Error&) {}
  virtual void peripheralDidUpdateValueForCharacteristic(Peripheral&, Characteristic&, const Error&) {}
  virtual void peripheralDidUpdateNotificationStateForCharacteristic(Peripheral&, Characteristic&, const Error&) {}
  virtual void peripheralDidWriteValueForCharacteristic(Peripheral&, Characteristic&, const Error&) {}
  virtual void peripheralDidWriteValueForDescriptor(Peripheral&, Descriptor&, const Error&) {}
};

class Peripheral : public std::enable_shared_from_this<Peripheral> {
 public:
  // Made by radios only (the identifier is the radio's stable text for the device).
  Peripheral(std::string identifier, std::optional<std::string> name, std::weak_ptr<BluetoothRadio> radio);
  Peripheral(const Peripheral&) = delete;
  Peripheral& operator=(const Peripheral&) = delete;

  const std::string& identifier() const { return identifier_; }
  std::optional<std::string> name() const;
  PeripheralState state() const { return state_.load(); }

  void setDelegate(std::weak_ptr<PeripheralDelegate> d);
  std::shared_ptr<PeripheralDelegate> delegate() const;

  // Discovered services, in the order the peripheral listed them.
  std::vector<std::shared_ptr<Service>> services() const;
  std::shared_ptr<Service> service(const BluetoothUUID& uuid) const;

  // An empty list asks for everything.
  void discoverServices(const std::vector<BluetoothUUID>& services = {});
  void discoverCharacteristics(const std::vector<BluetoothUUID>& characteristics,
                               const std::shared_ptr<Service>& service);
  void readValue(const std::shared_ptr<Characteristic>& characteristic);
  void writeValue(const Data& data, const std::shared_ptr<Characteristic>& characteristic, WriteType type);
  void setNotifyValue(bool enabled, const std::shared_ptr<Characteristic>& characteristic);
  // The largest value one write of this type can carry.
  size_t maximumWriteValueLength(WriteType type) const;

 private:
  friend class BluetoothRadio;
  friend class CentralManager;
  bool usable(const char* what) const;
  std::shared_ptr<BluetoothRadio> radio() const { return radio_.lock(); }

  // Radio-side changes, applied on the main queue by BluetoothRadio.
  void setName(std::optional<std::string> name);
  void setState(PeripheralState s) { state_.store(s); }
  void resetAfterDisconnect();
  void applyServices(const std::vector<BluetoothUUID>& services);
  void applyCharacteristics(const BluetoothUUID& service, const std::vector<CharacteristicDescription>& found);
  std::shared_ptr<Characteristic> find(const BluetoothUUID& service, const BluetoothUUID& characteristic) const;

  const std::string identifier_;
  std::weak_ptr<BluetoothRadio> radio_;
  std::weak_ptr<CentralManager> central_;  // the central that connected it last
  std::atomic<PeripheralState> state_{PeripheralState::disconnected};
  mutable std::mutex mutex_;  // name, delegate and services: a write may come from a background queue
  std::optional<std::string> name_;
  std::weak_ptr<PeripheralDelegate> delegate_;
  std::vector<std::shared_ptr<Service>> services_;
};

}  // namespace kit
