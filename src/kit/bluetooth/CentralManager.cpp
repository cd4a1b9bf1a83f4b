/*
 * Implements the central's request side. Each request checks the central's reported state, then
 * hands the transport work to the radio it was made on. That radio is held weakly, so once it is
 * gone, requests do nothing. acceptAdvertisement is the filter the radio applies to each
 * advertisement. It uses the service list, options and seen set that scanForPeripherals resets.
 */
#include "kit/bluetooth/CentralManager.h"

#include <algorithm>

#include "kit/bluetooth/BluetoothRadio.h"
#include "kit/foundation/Console.h"

namespace kit {

const char* toString(ManagerState state) {
  switch (state) {
    case ManagerState::unknown: return "unknown";
    case ManagerState::resetting: return "resetting";
    case ManagerState::unsupported: return "unsupported";
    case ManagerState::unauthorized: return "unauthorized";
    case ManagerState::poweredOff: return "poweredOff";
    case ManagerState::poweredOn: return "poweredOn";
  }
  // Reached only for values outside the enumerators.
  return "unknown";
}

std::shared_ptr<CentralManager> CentralManager::make(std::weak_ptr<CentralManagerDelegate> delegate) {
  return BluetoothRadio::shared().makeCentral(std::move(delegate));
}

// Key is private, so only members and the friend BluetoothRadio can call this constructor.
CentralManager::CentralManager(Key, std::weak_ptr<BluetoothRadio> radio, std::weak_ptr<CentralManagerDelegate> delegate)
    : radio_(std::move(radio)), delegate_(std::move(delegate)) {}

void CentralManager::scanForPeripherals(const std::vector<BluetoothUUID>& services, ScanOptions options) {
  if (state() != ManagerState::poweredOn) {
    console(std::string("Bluetooth API misuse: scanForPeripherals while the central is ") + toString(state()));
    return;
  }
  auto r = radio();
  if (!r) return;
  scanning_ = true;
  scanServices_ = services;
  scanOptions_ = options;
  // Every new scan, including one started while already scanning, replaces the filter and forgets
  // the peripherals seen so far.
  seenThisScan_.clear();
  r->startScan(*this);
}

void CentralManager::stopScan() {
  // Repeated calls do nothing; scanning_ is cleared even when the radio is gone.
  if (!scanning_) return;
  scanning_ = false;
  if (auto r = radio()) r->stopScan(*this);
}

bool CentralManager::acceptAdvertisement(const Peripheral& peripheral, const AdvertisementData& data) {
  if (!scanning_) return false;
  if (!scanServices_.empty()) {
    const bool wanted = std::ranges::any_of(data.serviceUUIDs, [&](const BluetoothUUID& u) {
      return std::ranges::find(scanServices_, u) != scanServices_.end();
    });
    // With filter {180A}, an advertisement listing only 180D is dropped here and is not marked as
    // seen.
    if (!wanted) return false;
  }
  const bool firstTime = seenThisScan_.insert(peripheral.identifier()).second;
  // The identifier is recorded even when duplicates are allowed: the first sighting returns true,
  // later ones return allowDuplicates.
  return firstTime || scanOptions_.allowDuplicates;
}

void CentralManager::connect(const std::shared_ptr<Peripheral>& peripheral) {
  if (!peripheral) return;
  if (state() != ManagerState::poweredOn) {
    console(std::string("Bluetooth API misuse: connect while the central is ") + toString(state()));
    return;
  }
  const auto s = peripheral->state();
  auto r = radio();
  // A second connect while connecting or connected is dropped without a warning.
  if (!r || s == PeripheralState::connected || s == PeripheralState::connecting) return;
  // The peripheral records this central as the one that connected it last, before the radio is
  // asked.
  peripheral->central_ = weak_from_this();
  peripheral->setState(PeripheralState::connecting);
  r->connect(*this, *peripheral);
}

void CentralManager::cancelPeripheralConnection(const std::shared_ptr<Peripheral>& peripheral) {
  if (!peripheral) return;
  const auto s = peripheral->state();
  if (s == PeripheralState::disconnected || s == PeripheralState::disconnecting) return;
  // Marking disconnecting before the radio call makes a repeated cancel return early above.
  peripheral->setState(PeripheralState::disconnecting);
  if (auto r = radio()) r->cancelConnection(*this, *peripheral);
}

}  // namespace kit
