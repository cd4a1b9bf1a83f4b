#pragma once

// The Bluetooth hardware behind every CentralManager and Peripheral. A radio does the
// transport; it reports results through the protected report* helpers, which apply them to
// the kit objects and tell their delegates on the main queue (so a radio may report from any
// thread). The desktop shell installs a BlueZ radio; tests install a FakeBluetoothRadio.
// Until something is installed, a radio that is powered off is in force.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kit/bluetooth/CentralManager.h"
#include "kit/foundation/ServiceSlot.h"

namespace kit {

class BluetoothRadio : public std::enable_shared_from_this<BluetoothRadio> {
 public:
  BluetoothRadio() = default;
  virtual ~BluetoothRadio() = default;
  BluetoothRadio(const BluetoothRadio&) = delete;
  BluetoothRadio& operator=(const BluetoothRadio&) = delete;

  static BluetoothRadio& shared();
  static std::shared_ptr<BluetoothRadio> sharedPtr();
  // Until the guard goes; nullptr restores the powered-off default.
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<BluetoothRadio> radio);

  std::shared_ptr<CentralManager> makeCentral(std::weak_ptr<CentralManagerDelegate> delegate);
  std::vector<std::shared_ptr<CentralManager>> centrals() const;

  virtual ManagerState state() const { return ManagerState::poweredOff; }

  // Transport requests from the kit objects (called once the kit checked state and arguments).
  virtual void startScan(CentralManager&) {}
  virtual void stopScan(CentralManager&) {}
  virtual void connect(CentralManager&, Peripheral&) {}
  virtual void cancelConnection(CentralManager&, Peripheral&) {}
  virtual void discoverServices(Peripheral&, const std::vector<BluetoothUUID>&) {}
  virtual void discoverCharacteristics(Peripheral&, Service&, const std::vector<BluetoothUUID>&) {}
  virtual void readValue(Peripheral&, Characteristic&) {}
  virtual void writeValue(Peripheral&, Characteristic&, const Data&, WriteType) {}
  virtual void setNotifyValue(Peripheral&, Characteristic&, bool) {}
  virtual size_t maximumWriteValueLength(const Peripheral&, WriteType) const { return 20; }

 protected:
  using Error = std::optional<BluetoothError>;
  // Every central hears the current state; centrals that leave poweredOn stop scanning.
  void reportState();
  // An advertisement, to every scanning central whose filter and duplicate rule let it pass.
  void reportAdvertisement(const std::shared_ptr<Peripheral>& peripheral, const AdvertisementData& data, int rssi);
  void reportConnected(const std::shared_ptr<Peripheral>& peripheral);
  void reportConnectFailed(const std::shared_ptr<Peripheral>& peripheral, const Error& error);
  void reportDisconnected(const std::shared_ptr<Peripheral>& peripheral, const Error& error);
  // Disconnected without a callback (the radio went away).
  void reportLost(const std::shared_ptr<Peripheral>& peripheral);
  void reportServices(const std::shared_ptr<Peripheral>& peripheral, std::vector<BluetoothUUID> services,
                      const Error& error);
  void reportCharacteristics(const std::shared_ptr<Peripheral>& peripheral, BluetoothUUID service,
                             std::vector<CharacteristicDescription> characteristics, const Error& error);
  // A read's answer, or a notified value (the value is kept only when there is no error).
  void reportValue(const std::shared_ptr<Peripheral>& peripheral, BluetoothUUID service, BluetoothUUID characteristic,
                   Data value, const Error& error);
  void reportNotificationState(const std::shared_ptr<Peripheral>& peripheral, BluetoothUUID service,
                               BluetoothUUID characteristic, bool notifying, const Error& error);
  void reportWrite(const std::shared_ptr<Peripheral>& peripheral, BluetoothUUID service, BluetoothUUID characteristic,
                   const Error& error);

 private:
  static void onMain(std::function<void()> task);
  mutable std::mutex centralsMutex_;  // reports may come from the radio's own thread
  std::vector<std::weak_ptr<CentralManager>> centrals_;
};

}  // namespace kit
