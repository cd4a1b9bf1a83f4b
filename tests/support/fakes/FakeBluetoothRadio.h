#pragma once

// A Bluetooth radio that tests script: the simulated radio's devices in range, plus a record of
// every request as a line of text and every write the devices took (bytes, type, order), and
// a failure for the next request of a kind.
//
//   auto radio = std::make_shared<kit::FakeBluetoothRadio>();
//   auto installed = kit::BluetoothRadio::install(radio);
//   radio->addDevice({"P1", "ZQ610", {{kit::BluetoothUUID("180A"), {{kit::BluetoothUUID("2A24"),
//                     kit::characteristicRead, "ZQ610"}}}}});
//   radio->advertise("P1", -60);
//   clock->runUntilIdle();

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/bluetooth/SimulatedBluetoothRadio.h"

namespace kit {

using FakeCharacteristic = SimulatedCharacteristic;
using FakeService = SimulatedService;
using FakeDevice = SimulatedDevice;

class FakeBluetoothRadio : public SimulatedBluetoothRadio {
 public:
  using SimulatedBluetoothRadio::SimulatedBluetoothRadio;

  // The next request of this kind fails with `error`.
  void failNext(Operation operation, BluetoothError error);
  // Writes the devices accepted, in order.
  std::vector<Write> writes() const;
  // Every request, in order, as text (see SimulatedBluetoothRadio::requested).
  std::vector<std::string> events() const;

 protected:
  void requested(std::string line) override;
  std::optional<BluetoothError> injectedFailure(Operation operation) override;
  void accepted(const Write& write) override;

 private:
  mutable std::mutex recordMutex_;
  std::map<Operation, BluetoothError> failures_;
  std::vector<Write> writes_;
  std::vector<std::string> events_;
};

}  // namespace kit
