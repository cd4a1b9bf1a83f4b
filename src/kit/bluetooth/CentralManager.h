#pragma once

// The phone's side of Bluetooth LE: scans for peripherals, connects and disconnects them. Make
// one with CentralManager::make(delegate). A new central's state is unknown; right after
// creation (on the main queue) it learns the radio's state and tells its delegate, and again
// whenever the state changes. Everything the delegate hears arrives on the main queue.
//
// Scanning and connecting need the state poweredOn, so they start from the delegate's state
// callback; asked in another state they are refused with a console warning, as the platform
// does.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/bluetooth/Peripheral.h"

namespace kit {

enum class ManagerState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };
const char* toString(ManagerState state);

class CentralManagerDelegate {
 public:
  using Error = std::optional<BluetoothError>;
  virtual ~CentralManagerDelegate() = default;
  virtual void centralManagerDidUpdateState(CentralManager&) {}
  virtual void centralManagerDidDiscoverPeripheral(CentralManager&, const std::shared_ptr<Peripheral>&,
                                                   const AdvertisementData&, int /*rssi*/) {}
  virtual void centralManagerDidConnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>&) {}
  virtual void centralManagerDidFailToConnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>&,
                                                        const Error&) {}
  virtual void centralManagerDidDisconnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>&,
                                                     const Error&) {}
};

struct ScanOptions {
  bool allowDuplicates = false;  // report every advertisement, not only the first per scan
};

class CentralManager : public std::enable_shared_from_this<CentralManager> {
  struct Key {};

 public:
  // A central on the installed radio (BluetoothRadio::shared()).
  static std::shared_ptr<CentralManager> make(std::weak_ptr<CentralManagerDelegate> delegate);
  CentralManager(Key, std::weak_ptr<BluetoothRadio> radio, std::weak_ptr<CentralManagerDelegate> delegate);
  CentralManager(const CentralManager&) = delete;
  CentralManager& operator=(const CentralManager&) = delete;

  void setDelegate(std::weak_ptr<CentralManagerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<CentralManagerDelegate> delegate() const { return delegate_.lock(); }
  // The state the central last reported to its delegate.
  ManagerState state() const { return state_; }

  // Peripherals advertising any of `services` (every peripheral when empty).
  void scanForPeripherals(const std::vector<BluetoothUUID>& services, ScanOptions options = {});
  void stopScan();
  bool isScanning() const { return scanning_; }
  const std::vector<BluetoothUUID>& scanServices() const { return scanServices_; }
  const ScanOptions& scanOptions() const { return scanOptions_; }

  void connect(const std::shared_ptr<Peripheral>& peripheral);
  void cancelPeripheralConnection(const std::shared_ptr<Peripheral>& peripheral);

 private:
  friend class BluetoothRadio;
  // True when this advertisement is to be reported (filter and duplicates), noting it as seen.
  bool acceptAdvertisement(const Peripheral& peripheral, const AdvertisementData& data);
  std::shared_ptr<BluetoothRadio> radio() const { return radio_.lock(); }

  std::weak_ptr<BluetoothRadio> radio_;
  std::weak_ptr<CentralManagerDelegate> delegate_;
  ManagerState state_ = ManagerState::unknown;
  bool scanning_ = false;
  std::vector<BluetoothUUID> scanServices_;
  ScanOptions scanOptions_;
  std::set<std::string> seenThisScan_;
};

}  // namespace kit
