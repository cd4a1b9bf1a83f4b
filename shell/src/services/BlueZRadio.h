#pragma once

// Bluetooth LE through BlueZ's D-Bus API (org.bluez on the system bus, or any bus a test hands
// in): the first adapter scans (LE, duplicates reported), devices become kit peripherals under
// their object path, and connecting, GATT discovery, reads, writes with or without response and
// notifications are BlueZ's Device1 and GattCharacteristic1 calls. Every D-Bus call is made on
// the Qt thread; kit's requests may come from any thread. A machine without BlueZ or without an
// adapter reports the radio as unsupported or powered off, and the console says why.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>
#include <string>

#include "kit/bluetooth/BluetoothRadio.h"

namespace shell {

class BlueZBridge;

class BlueZRadio : public kit::BluetoothRadio {
 public:
  // Looks for an adapter now; call on the Qt thread.
  explicit BlueZRadio(QDBusConnection bus = QDBusConnection::systemBus());
  ~BlueZRadio() override;

  kit::ManagerState state() const override;
  void startScan(kit::CentralManager&) override;
  void stopScan(kit::CentralManager&) override;
  void connect(kit::CentralManager&, kit::Peripheral&) override;
  void cancelConnection(kit::CentralManager&, kit::Peripheral&) override;
  void discoverServices(kit::Peripheral&, const std::vector<kit::BluetoothUUID>&) override;
  void discoverCharacteristics(kit::Peripheral&, kit::Service&, const std::vector<kit::BluetoothUUID>&) override;
  void readValue(kit::Peripheral&, kit::Characteristic&) override;
  void writeValue(kit::Peripheral&, kit::Characteristic&, const kit::Data&, kit::WriteType) override;
  void setNotifyValue(kit::Peripheral&, kit::Characteristic&, bool) override;
  size_t maximumWriteValueLength(const kit::Peripheral&, kit::WriteType) const override;

  // The adapter's object path ("/org/bluez/hci0"), empty when there is none.
  QString adapterPath() const;

 private:
  friend class BlueZBridge;
  std::unique_ptr<BlueZBridge> bridge_;
};

}  // namespace shell
