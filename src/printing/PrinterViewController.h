#pragma once

// The Bluetooth LE printer browser. It scans for devices of any service, lists by name those
// whose signal is -70 dBm or stronger, and on a tap pushes the connection screen
// ("ConnectPrintVC") for the chosen device. It stays the central and the chosen peripheral's
// delegate for as long as the connection lasts: it connects on the connection screen's behalf,
// discovers the printer's data service and Device Information, and hands what it finds to the
// connection screen through three notifications on the default centre, posted on the main
// queue with this screen as object:
//
//   "WriteNotification"  the write characteristic was found   "Characteristic": the characteristic
//   "ReadNotification"   the printer sent a reply              "Value": its bytes
//   "DISNotification"    a Device Information value arrived    "Characteristic": "2A24".."2A29",
//                                                               "Value": its bytes
//
// When the connection ends the scan starts again; names seen before stay listed under the
// device first seen with them. Errors go to the console only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/bluetooth/BluetoothUUID.h"
#include "kit/bluetooth/CentralManager.h"
#include "kit/bluetooth/Peripheral.h"
#include "kit/foundation/Data.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/ViewController.h"

namespace printerBLE {

inline constexpr const char* kWriteNotification = "WriteNotification";
inline constexpr const char* kReadNotification = "ReadNotification";
inline constexpr const char* kDISNotification = "DISNotification";
inline constexpr const char* kCharacteristicKey = "Characteristic";
inline constexpr const char* kValueKey = "Value";

// The printer's data service and its two characteristics (phone to printer, printer to phone).
inline const kit::BluetoothUUID kDataService{"38EB4A80-C570-11E3-9507-0002A5D5C51B"};
inline const kit::BluetoothUUID kWriteCharacteristic{"38EB4A82-C570-11E3-9507-0002A5D5C51B"};
inline const kit::BluetoothUUID kReadCharacteristic{"38EB4A81-C570-11E3-9507-0002A5D5C51B"};
inline const kit::BluetoothUUID kDeviceInformationService{"180A"};
// The Device Information characteristics asked for, in the order they are asked for.
inline constexpr const char* kDeviceInformationCharacteristics[] = {"2A24", "2A25", "2A26", "2A28", "2A27", "2A29"};

// The weakest signal of a listed printer, in dBm. Any stronger one is listed too (a printer
// right beside the phone), but not 127, which stands for a strength that is not known.
inline constexpr int kWeakestListedRSSI = -70;
inline constexpr int kUnknownRSSI = 127;

bool isDeviceInformationCharacteristic(const kit::BluetoothUUID& uuid);

}  // namespace printerBLE

// One listed device.
struct BLEPrinterEntry {
  std::shared_ptr<kit::Peripheral> peripheral;
  bool selected = false;
};

class PrinterViewController : public kit::ViewController,
                              public kit::CentralManagerDelegate,
                              public kit::PeripheralDelegate,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
 public:
  static constexpr const char* cellIdentifier = "Cell";
  static constexpr int nameTag = 101;
  const char* className() const override { return "PrinterViewController"; }

  // ---- Outlets (built by loadView)
  std::shared_ptr<kit::TableView> tblView;
  std::shared_ptr<kit::Button> btnBack;

  // ---- State
  std::shared_ptr<kit::CentralManager> centralManager;
  std::shared_ptr<kit::Peripheral> selectedPrinter;
  std::map<std::string, BLEPrinterEntry> blePrinterList;
  std::vector<std::string> bleDeviceNames;
  std::optional<kit::Data> printData;  // input: handed on to the connection screen
  int chunksToBeSent = 0;
  int chunksIsAlreadySent = 0;

  // ---- Screen
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void btnBackAction();

  // ---- The list
  int numberOfSectionsInTableView(kit::TableView&) override { return 1; }
  int numberOfRowsInSection(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
  void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
  void openPrinterConnection(int row);
  void cleanupPrinterConnection();

  // ---- Central
  void centralManagerDidUpdateState(kit::CentralManager&) override;
  void centralManagerDidDiscoverPeripheral(kit::CentralManager&, const std::shared_ptr<kit::Peripheral>&,
                                           const kit::AdvertisementData&, int rssi) override;
  void centralManagerDidConnectPeripheral(kit::CentralManager&, const std::shared_ptr<kit::Peripheral>&) override;
  void centralManagerDidFailToConnectPeripheral(kit::CentralManager&, const std::shared_ptr<kit::Peripheral>&,
                                                const CentralManagerDelegate::Error&) override;
  void centralManagerDidDisconnectPeripheral(kit::CentralManager&, const std::shared_ptr<kit::Peripheral>&,
                                             const CentralManagerDelegate::Error&) override;

  // ---- Peripheral
  void peripheralDidDiscoverServices(kit::Peripheral&, const PeripheralDelegate::Error&) override;
  void peripheralDidDiscoverCharacteristicsForService(kit::Peripheral&, kit::Service&,
                                                      const PeripheralDelegate::Error&) override;
  void peripheralDidUpdateValueForCharacteristic(kit::Peripheral&, kit::Characteristic&,
                                                 const PeripheralDelegate::Error&) override;
  void peripheralDidUpdateNotificationStateForCharacteristic(kit::Peripheral&, kit::Characteristic&,
                                                             const PeripheralDelegate::Error&) override;
  void peripheralDidWriteValueForCharacteristic(kit::Peripheral&, kit::Characteristic&,
                                                const PeripheralDelegate::Error&) override;
  void peripheralDidWriteValueForDescriptor(kit::Peripheral&, kit::Descriptor&,
                                            const PeripheralDelegate::Error&) override;

 private:
  void startScan();
};
