#pragma once

// A Bluetooth radio with devices in range that are described rather than found: what they
// advertise, how they answer connections, which services and characteristics they hold and
// what those hold. It answers discoveries and reads from the description and keeps the values
// written. The desktop shell builds its desk label printer on it; tests use FakeBluetoothRadio
// (tests/support), which builds on it and records requests and fails chosen ones through the
// protected hooks below.
//
//   auto radio = std::make_shared<kit::SimulatedBluetoothRadio>();
//   auto installed = kit::BluetoothRadio::install(radio);
//   radio->addDevice({"P1", "ZQ610", {{kit::BluetoothUUID("180A"), {{kit::BluetoothUUID("2A24"),
//                     kit::characteristicRead, "ZQ610"}}}}});
//   radio->advertise("P1", -60);

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/bluetooth/BluetoothRadio.h"

namespace kit {

struct SimulatedCharacteristic {
  BluetoothUUID uuid;
  unsigned properties = 0;
  Data value;
};

struct SimulatedService {
  BluetoothUUID uuid;
  std::vector<SimulatedCharacteristic> characteristics;
};

struct SimulatedDevice {
  std::string identifier;
  std::optional<std::string> name;
  std::vector<SimulatedService> services;
  size_t maxWriteWithResponse = 512;
  size_t maxWriteWithoutResponse = 182;
};

class SimulatedBluetoothRadio : public BluetoothRadio {
 public:
  enum class Operation { discoverServices, discoverCharacteristics, read, write, setNotify };
  enum class ConnectAnswer { accept, fail, hold };
  struct Write {
    std::string peripheral;
    BluetoothUUID characteristic;
    Data bytes;
    WriteType type = WriteType::withResponse;
  };

  explicit SimulatedBluetoothRadio(ManagerState state = ManagerState::poweredOn) : state_(state) {}

  ManagerState state() const override;
  // Every central hears the change; leaving poweredOn drops connections without callbacks.
  void setState(ManagerState state);

  // A device in range; its peripheral is the same object for the life of the radio.
  std::shared_ptr<Peripheral> addDevice(SimulatedDevice device);
  std::shared_ptr<Peripheral> peripheral(const std::string& identifier) const;
  // One advertisement; by default it carries the device's name and service identifiers.
  void advertise(const std::string& identifier, int rssi, std::optional<AdvertisementData> data = std::nullopt);

  // How the device answers the next connection attempts (accept by default). With hold, the
  // attempt waits for completeConnection or failConnection.
  void setConnectAnswer(const std::string& identifier, ConnectAnswer answer);
  void completeConnection(const std::string& identifier);
  void failConnection(const std::string& identifier,
                      BluetoothError error = {BluetoothError::Code::connectionFailed, "Failed to connect"});
  // The device drops the connection.
  void disconnect(const std::string& identifier,
                  std::optional<BluetoothError> error = BluetoothError{BluetoothError::Code::peripheralDisconnected,
                                                                       "The peripheral disconnected"});

  // The value a read returns.
  void setValue(const std::string& identifier, const BluetoothUUID& characteristic, Data value);
  // The device sends a value; false (and nothing sent) when the phone has not subscribed.
  bool notify(const std::string& identifier, const BluetoothUUID& characteristic, Data value);
  bool isSubscribed(const std::string& identifier, const BluetoothUUID& characteristic) const;

  // Transport.
  void startScan(CentralManager& central) override;
  void stopScan(CentralManager& central) override;
  void connect(CentralManager& central, Peripheral& peripheral) override;
  void cancelConnection(CentralManager& central, Peripheral& peripheral) override;
  void discoverServices(Peripheral& peripheral, const std::vector<BluetoothUUID>& services) override;
  void discoverCharacteristics(Peripheral& peripheral, Service& service,
                               const std::vector<BluetoothUUID>& characteristics) override;
  void readValue(Peripheral& peripheral, Characteristic& characteristic) override;
  void writeValue(Peripheral& peripheral, Characteristic& characteristic, const Data& data, WriteType type) override;
  void setNotifyValue(Peripheral& peripheral, Characteristic& characteristic, bool enabled) override;
  size_t maximumWriteValueLength(const Peripheral& peripheral, WriteType type) const override;

 protected:
  // Every request, as text, when it is made: "scan any duplicates", "connect P1", "discover
  // services P1 180A", "read P1 2A24", "notify on P1 2A24", "write P1 2A24 20 bytes with
  // response"... Called with the radio's lock held: an override only records.
  virtual void requested(std::string /*line*/) {}
  // An error to answer a request of this kind with instead of the device's answer, if any.
  // Called with the radio's lock held.
  virtual std::optional<BluetoothError> injectedFailure(Operation /*operation*/) { return std::nullopt; }
  // A write the device took. Called with the radio's lock held.
  virtual void accepted(const Write& /*write*/) {}

 private:
  struct Device {
    SimulatedDevice script;
    std::shared_ptr<Peripheral> peripheral;
    ConnectAnswer answer = ConnectAnswer::accept;
    std::map<BluetoothUUID, bool> subscribed;  // characteristic -> notifying
  };
  Device* device(const std::string& identifier);
  const Device* device(const std::string& identifier) const;
  // The scripted characteristic and the service that holds it.
  static std::pair<const SimulatedService*, SimulatedCharacteristic*> lookup(Device& d,
                                                                             const BluetoothUUID& characteristic);

  mutable std::mutex mutex_;
  ManagerState state_;
  std::map<std::string, Device> devices_;
};

}  // namespace kit
