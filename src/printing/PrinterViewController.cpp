/*
 * Lists nearby Bluetooth LE devices by name, opens the connection screen for a tapped one, and
 * drives that device's connection as both central and peripheral delegate. Scan results fill
 * blePrinterList, a map keyed by trimmed name, and bleDeviceNames, whose order is the table's row
 * order; the two are always appended together. After a connect, control runs through service
 * discovery, then characteristic discovery, then notify or read requests, then value updates, and
 * each found item is passed on as a notification. cleanupPrinterConnection ends a connection in
 * two steps when the read characteristic is notifying: it turns notification off, and the
 * notify-state callback then cancels the connection.
 */
#include "printing/PrinterViewController.h"

#include <algorithm>
#include <any>
#include <initializer_list>

#include "kit/foundation/Console.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/TableViewCell.h"
#include "printing/ConnectPrintVC.h"
#include "ui/Controls.h"
#include "ui/Wiring.h"

namespace printerBLE {

// Compares the UUID's text exactly with each listed string, so a match depends on uuidString()
// giving the same short form and case.
bool isDeviceInformationCharacteristic(const kit::BluetoothUUID& uuid) {
  const std::string text = uuid.uuidString();
  return std::ranges::any_of(kDeviceInformationCharacteristics, [&text](const char* known) { return text == known; });
}

}  // namespace printerBLE

namespace {

using namespace printerBLE;

// A row of the device list: the name in the label tagged 101.
class PrinterNameCell : public kit::TableViewCell {
 public:
  // Inset 16 points on each side, with a height of 44 to match the row height set in loadView.
  PrinterNameCell() {
    auto label = makeLabel({16, 0, kit::Screen::width - 32, 44}, kit::Font::system(17));
    label->setTag(PrinterViewController::nameTag);
    contentView()->addSubview(label);
  }
};

// Trims only spaces and tabs. For example, "  Printer 1\t" becomes "Printer 1", and an all-blank
// name becomes "".
std::string trimmedName(const std::string& name) {
  const auto first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = name.find_last_not_of(" \t");
  return name.substr(first, last - first + 1);
}

// Returns the read characteristic from the first service that has it, or nullptr when services or
// characteristics are not yet discovered.
std::shared_ptr<kit::Characteristic> readCharacteristicOf(const kit::Peripheral& peripheral) {
  for (const auto& service : peripheral.services()) {
    if (auto characteristic = service->characteristic(kReadCharacteristic)) return characteristic;
  }
  return nullptr;
}

}  // namespace

// ---- Screen

void PrinterViewController::loadView() {
  // top is the status bar height plus the navigation bar height. The back button sits 4 points
  // below top, and the table starts 44 below top and fills the rest of the screen.
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::white());
  setView(root);
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;
  btnBack = kit::View::make<kit::Button>(kit::Rect{8, top + 4, 40, 36});
  btnBack->setImage(kit::Image::named("back"), kit::ControlState::normal);
  tblView = kit::View::make<kit::TableView>(kit::Rect{0, top + 44, kit::Screen::width, kit::Screen::height - top - 44});
  tblView->setRowHeight(44);
  tblView->registerClass<PrinterNameCell>(cellIdentifier);
  root->addSubview(btnBack);
  root->addSubview(tblView);
  wire(*btnBack, *this, &PrinterViewController::btnBackAction);
}

void PrinterViewController::viewDidLoad() {
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  tblView->setDataSource(sharedAs<kit::TableViewDataSource>());
  tblView->setDelegate(sharedAs<kit::TableViewDelegate>());
  bleDeviceNames.clear();
  // Creating the manager leads to a state callback, and scanning starts only from there once the
  // radio is powered on.
  centralManager = kit::CentralManager::make(sharedAs<kit::CentralManagerDelegate>());
}

void PrinterViewController::viewWillAppear(bool) {
  // On returning to this screen, the chosen peripheral's connection is cancelled, and the
  // disconnect callback then restarts the scan. On the first appearance no printer is chosen, so
  // nothing happens.
  if (selectedPrinter && centralManager) centralManager->cancelPeripheralConnection(selectedPrinter);
}

void PrinterViewController::btnBackAction() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// ---- The list

int PrinterViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(bleDeviceNames.size());
}

std::shared_ptr<kit::TableViewCell> PrinterViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                 const kit::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(cellIdentifier, indexPath);
  if (!cell) return cell;
  if (auto label = std::dynamic_pointer_cast<kit::Label>(cell->viewWithTag(nameTag))) {
    // Rows outside the name list leave the cell's text unchanged.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < bleDeviceNames.size()) {
      label->setText(bleDeviceNames[static_cast<size_t>(indexPath.row)]);
    }
  }
  return cell;
}

void PrinterViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  openPrinterConnection(indexPath.row);
}

void PrinterViewController::openPrinterConnection(int row) {
  // An out-of-range row, or a name whose entry has no peripheral, leaves selectedPrinter unchanged
  // and pushes nothing.
  if (row < 0 || static_cast<size_t>(row) >= bleDeviceNames.size()) return;
  auto entry = blePrinterList.find(bleDeviceNames[static_cast<size_t>(row)]);
  if (entry == blePrinterList.end() || !entry->second.peripheral) return;
  selectedPrinter = entry->second.peripheral;

  // Falls back to the "Main" storyboard when this screen has no storyboard.
  auto* board = storyboard() ? storyboard() : &kit::Storyboard::named("Main");
  auto connectScreen = board->instantiate<ConnectPrintVC>("ConnectPrintVC");
  if (!connectScreen) return;
  // The connection screen gets the label data, a shared pointer back to this screen, and the
  // chosen peripheral.
  connectScreen->printData = printData;
  connectScreen->printerView = sharedAs<PrinterViewController>();
  connectScreen->selectedPrinter = selectedPrinter;
  if (auto navigation = navigationController()) navigation->pushViewController(connectScreen, true);
}

void PrinterViewController::cleanupPrinterConnection() {
  // Does nothing unless the chosen peripheral reports itself connected.
  if (!selectedPrinter || selectedPrinter->state() != kit::PeripheralState::connected) return;
  // The notification-state answer ends the connection once the printer has stopped notifying.
  if (auto reads = readCharacteristicOf(*selectedPrinter); reads && reads->isNotifying()) {
    // Returns without cancelling; the connection is cancelled later, in the notify-state callback,
    // once notification has stopped.
    selectedPrinter->setNotifyValue(false, reads);
    return;
  }
  if (centralManager) centralManager->cancelPeripheralConnection(selectedPrinter);
}

// ---- Central

void PrinterViewController::startScan() { centralManager->scanForPeripherals({}, {.allowDuplicates = true}); }

void PrinterViewController::centralManagerDidUpdateState(kit::CentralManager& central) {
  // Any other state does nothing, and scanning waits for a later poweredOn update.
  if (central.state() == kit::ManagerState::poweredOn) startScan();
}

void PrinterViewController::centralManagerDidDiscoverPeripheral(kit::CentralManager&,
                                                                const std::shared_ptr<kit::Peripheral>& peripheral,
                                                                const kit::AdvertisementData&, int rssi) {
  // For example, -65 and -70 are listed, while -80 and 127 are dropped.
  if (rssi < kWeakestListedRSSI || rssi == kUnknownRSSI) return;
  auto name = peripheral->name();
  if (!name || name->empty()) return;
  const std::string key = trimmedName(*name);
  // Because the scan reports duplicates, a name seen again is ignored, and the first peripheral
  // seen with that name keeps the row.
  if (blePrinterList.contains(key)) return;
  blePrinterList[key] = BLEPrinterEntry{peripheral, false};
  bleDeviceNames.push_back(key);
  if (tblView) tblView->reloadData();
}

void PrinterViewController::centralManagerDidConnectPeripheral(kit::CentralManager& central,
                                                               const std::shared_ptr<kit::Peripheral>& peripheral) {
  // The scan stops once a device connects and starts again on disconnect.
  central.stopScan();
  peripheral->setDelegate(sharedAs<kit::PeripheralDelegate>());
  peripheral->discoverServices({kDataService, kDeviceInformationService});
}

void PrinterViewController::centralManagerDidFailToConnectPeripheral(kit::CentralManager&,
                                                                     const std::shared_ptr<kit::Peripheral>&,
                                                                     const CentralManagerDelegate::Error&) {
  cleanupPrinterConnection();
}

void PrinterViewController::centralManagerDidDisconnectPeripheral(kit::CentralManager&,
                                                                  const std::shared_ptr<kit::Peripheral>&,
                                                                  const CentralManagerDelegate::Error&) {
  // Every disconnect, with or without an error, restarts the scan, and the existing list is kept.
  startScan();
}

// ---- Peripheral

void PrinterViewController::peripheralDidDiscoverServices(kit::Peripheral& peripheral,
                                                          const PeripheralDelegate::Error& error) {
  if (error) {
    cleanupPrinterConnection();
    return;
  }
  for (const auto& service : peripheral.services()) {
    if (service->uuid() == kDataService) {
      peripheral.discoverCharacteristics({kWriteCharacteristic, kReadCharacteristic}, service);
    } else if (service->uuid() == kDeviceInformationService) {
      std::vector<kit::BluetoothUUID> wanted;
      // Builds the UUID list in the array's order.
      for (const char* uuid : kDeviceInformationCharacteristics) wanted.emplace_back(uuid);
      peripheral.discoverCharacteristics(wanted, service);
    }
  }
}

void PrinterViewController::peripheralDidDiscoverCharacteristicsForService(kit::Peripheral& peripheral,
                                                                           kit::Service& service,
                                                                           const PeripheralDelegate::Error& error) {
  if (error) {
    cleanupPrinterConnection();
    return;
  }
  for (const auto& characteristic : service.characteristics()) {
    if (characteristic->uuid() == kWriteCharacteristic) {
      // The write characteristic is posted, not written to here, so whoever observes the
      // notification does the writing.
      kit::NotificationCenter::defaultCenter().post(kWriteNotification, sharedAs<PrinterViewController>(),
                                                    {{kCharacteristicKey, characteristic}});
    } else if (characteristic->uuid() == kReadCharacteristic) {
      // The outcome is reported in peripheralDidUpdateNotificationStateForCharacteristic, and
      // later replies arrive as value updates.
      peripheral.setNotifyValue(true, characteristic);
    } else if (isDeviceInformationCharacteristic(characteristic->uuid())) {
      // Values read here arrive in peripheralDidUpdateValueForCharacteristic and are posted as DIS
      // notifications.
      if (selectedPrinter) selectedPrinter->readValue(characteristic);
    }
  }
}

void PrinterViewController::peripheralDidUpdateValueForCharacteristic(kit::Peripheral&,
                                                                      kit::Characteristic& characteristic,
                                                                      const PeripheralDelegate::Error& error) {
  if (error) {
    kit::console(error->description);
    return;
  }
  // A characteristic with no value is posted as empty Data.
  const kit::Data value = characteristic.value().value_or(kit::Data());
  auto& center = kit::NotificationCenter::defaultCenter();
  if (characteristic.uuid() == kReadCharacteristic) {
    center.post(kReadNotification, sharedAs<PrinterViewController>(), {{kValueKey, value}});
  } else if (isDeviceInformationCharacteristic(characteristic.uuid())) {
    center.post(kDISNotification, sharedAs<PrinterViewController>(),
                {{kCharacteristicKey, characteristic.uuid().uuidString()}, {kValueKey, value}});
  }
}

void PrinterViewController::peripheralDidUpdateNotificationStateForCharacteristic(
    kit::Peripheral&, kit::Characteristic& characteristic, const PeripheralDelegate::Error& error) {
  if (error) {
    kit::console("Error changing notification state: " + error->description);
    return;
  }
  // State changes on other characteristics are ignored.
  if (characteristic.uuid() != kReadCharacteristic) return;
  if (characteristic.isNotifying()) {
    kit::console("Notification began on " + characteristic.uuid().uuidString());
  } else {
    kit::console("Notification stopped on " + characteristic.uuid().uuidString() + ".  Disconnecting");
    // This is the second step of cleanupPrinterConnection, which turned notification off and
    // waited for this answer.
    if (centralManager && selectedPrinter) centralManager->cancelPeripheralConnection(selectedPrinter);
  }
}

void PrinterViewController::peripheralDidWriteValueForCharacteristic(kit::Peripheral&, kit::Characteristic&,
                                                                     const PeripheralDelegate::Error& error) {
  // Counts every write callback, including failed ones; nothing in this file resets the count.
  ++chunksIsAlreadySent;
  kit::console("status " + std::to_string(chunksIsAlreadySent) + "/" + std::to_string(chunksToBeSent));
  if (error) kit::console("ERROR: " + error->description);
}

void PrinterViewController::peripheralDidWriteValueForDescriptor(kit::Peripheral&, kit::Descriptor&,
                                                                 const PeripheralDelegate::Error& error) {
  if (error) kit::console("Error writing characteristic value: " + error->description);
}
