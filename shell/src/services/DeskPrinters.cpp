/*
 * Installs the desk's label printers as services and keeps what they are sent in files. install
 * first installs a Bluetooth radio: the system's through BlueZRadio, or DeskRadio, which simulates
 * one printer. It then installs either a raw-port printer at a parsed address or, with no address
 * set, a connection factory making FolderConnection objects plus an accessory announced to
 * AccessoryManager. FolderConnection and DeskRadio both name their files through nextLabelPath,
 * whose process-wide counter keeps names distinct within one second. The returned ServiceInstalls
 * gathers the guards of what was installed.
 */
#include "services/DeskPrinters.h"

#include "RawPortPrinter.h"
#include "services/BlueZRadio.h"

#include <QDateTime>
#include <QDir>
#include <atomic>
#include <fstream>

#include "kit/accessory/AccessoryManager.h"
#include "kit/accessory/PrinterConnection.h"
#include "kit/bluetooth/SimulatedBluetoothRadio.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "services/DeskNotice.h"

namespace shell {
namespace {

// Shared by every nextLabelPath call and incremented atomically, so two labels in the same second
// still differ, e.g. ...-accessory-1.zpl then ...-bluetooth-2.zpl.
std::atomic<int> gLabelCount{0};

// A connection that "prints" into a file: one file per opened connection.
class FolderConnection : public kit::PrinterConnection {
 public:
  FolderConnection(std::optional<std::string> serial, std::string folder)
      : PrinterConnection(std::move(serial)), folder_(std::move(folder)) {}

  // Returns true at once while open. Each open after a close takes a new path and truncates, so
  // every connection session becomes its own file. On failure open_ stays false, so writeBytes
  // answers -1.
  bool open() override {
    if (open_) return true;
    QDir().mkpath(QString::fromStdString(folder_));
    path_ = DeskPrinters::nextLabelPath(folder_, "accessory");
    out_.open(path_, std::ios::binary | std::ios::trunc);
    open_ = bool(out_);
    if (!open_) deskNotice("The desk printer cannot write " + path_);
    return open_;
  }
  // Only an open connection reports a printed label, so a second close gives no second notice.
  void close() override {
    if (!open_) return;
    out_.close();
    open_ = false;
    deskNotice("Label printed to " + path_);
  }
  bool isOpen() const override { return open_; }

 protected:
  // Flushes each piece so the file holds it when the call returns. The result is either the whole
  // size or -1 (closed, or the stream failed), never a partial count.
  long writeBytes(std::string_view bytes) override {
    if (!open_) return -1;
    out_.write(bytes.data(), std::streamsize(bytes.size()));
    out_.flush();
    return out_ ? long(bytes.size()) : -1;
  }
  void waitMilliseconds(int) override {}  // a file needs no pause between pieces

 private:
  std::string folder_;
  std::string path_;
  std::ofstream out_;
  bool open_ = false;
};

// Identifiers of the simulated printer's data service; writeValue files only writes whose
// characteristic is kWrite.
const char* const kDataService = "38EB4A80-C570-11E3-9507-0002A5D5C51B";
const char* const kNotify = "38EB4A81-C570-11E3-9507-0002A5D5C51B";
const char* const kWrite = "38EB4A82-C570-11E3-9507-0002A5D5C51B";
const char* const kDeviceId = "DESK-BLE-1";

// The Bluetooth printer: kit's simulated radio with one printer that advertises while the
// application scans and files every write to its data characteristic.
class DeskRadio : public kit::SimulatedBluetoothRadio {
 public:
  // Builds one simulated device with a data service (one notify and one write characteristic) and
  // a second service of fixed read-only text values, then registers it with the radio.
  explicit DeskRadio(std::string folder) : folder_(std::move(folder)) {
    using kit::BluetoothUUID;
    kit::SimulatedDevice printer;
    printer.identifier = kDeviceId;
    printer.name = DeskPrinters::kBluetoothName;
    printer.services = {
        {BluetoothUUID(kDataService),
         {{BluetoothUUID(kNotify), kit::characteristicNotify, {}},
          {BluetoothUUID(kWrite), kit::characteristicWrite | kit::characteristicWriteWithoutResponse, {}}}},
        {BluetoothUUID("180A"),
         {{BluetoothUUID("2A24"), kit::characteristicRead, "DLP-2"},
          {BluetoothUUID("2A25"), kit::characteristicRead, "DESK0002"},
          {BluetoothUUID("2A26"), kit::characteristicRead, "1.0"},
          {BluetoothUUID("2A27"), kit::characteristicRead, "A"},
          {BluetoothUUID("2A28"), kit::characteristicRead, "1.0"},
          {BluetoothUUID("2A29"), kit::characteristicRead, "Corvane Desk"}}}};
    addDevice(std::move(printer));
  }

  // After the base scan starts, the printer advertises twice, at 0.3 s and 1.5 s, with strength
  // -60. The weak pointer lets a radio destroyed in between skip the advertisement instead of
  // being kept alive by the queue.
  void startScan(kit::CentralManager& central) override {
    kit::SimulatedBluetoothRadio::startScan(central);
    std::weak_ptr<kit::BluetoothRadio> weak = weak_from_this();
    for (double delay : {0.3, 1.5}) {
      kit::MainQueue::main().asyncAfter(delay, [weak] {
        if (auto self = std::static_pointer_cast<DeskRadio>(weak.lock())) self->advertise(kDeviceId, -60);
      });
    }
  }

  // The base handling runs for every write. Only writes to the data characteristic become files,
  // one file per write, so a label sent in several writes lands in several files.
  void writeValue(kit::Peripheral& peripheral, kit::Characteristic& characteristic, const kit::Data& data,
                  kit::WriteType type) override {
    kit::SimulatedBluetoothRadio::writeValue(peripheral, characteristic, data, type);
    if (!(characteristic.uuid() == kit::BluetoothUUID(kWrite))) return;
    QDir().mkpath(QString::fromStdString(folder_));
    std::string path = DeskPrinters::nextLabelPath(folder_, "bluetooth");
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    deskNotice("Label printed to " + path);
  }

 private:
  std::string folder_;
};

}  // namespace

// Example: folder /tmp/labels at 14:03:07, source bluetooth, counter reaching 3 gives
// /tmp/labels/label-<yyyyMMdd>-140307-bluetooth-3.zpl. The folder is used as given; callers create
// it.
std::string DeskPrinters::nextLabelPath(const std::string& folder, const std::string& source) {
  QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  return folder + "/label-" + stamp.toStdString() + "-" + source + "-" + std::to_string(++gLabelCount) + ".zpl";
}

// The radio is installed before the printer setting is checked, so a refused setting still leaves
// Bluetooth working.
kit::ServiceInstalls DeskPrinters::install(const std::string& folder, const std::string& printerAddress, bool bluez) {
  kit::ServiceInstalls installs;
  if (bluez) {
    installs.add(kit::BluetoothRadio::install(std::make_shared<BlueZRadio>()));
  } else {
    installs.add(kit::BluetoothRadio::install(std::make_shared<DeskRadio>(folder)));
  }
  if (!printerAddress.empty()) {
    // A printer is named: labels go to it or nowhere, never quietly to the folder.
    auto address = PrinterAddress::parse(printerAddress);
    // A parse failure and a refusal by whyNoPrinter both return with only the radio installed: no
    // factory is set and no accessory is announced.
    if (!address) {
      deskNotice("No label printer: the printer setting \"" + printerAddress +
                 "\" is none of tcp://HOST:PORT, /dev/... or bluetooth://AA:BB:CC:DD:EE:FF[/CHANNEL]");
      return installs;
    }
    if (auto why = whyNoPrinter(*address)) {
      deskNotice("No label printer: the printer setting " + *why);
      return installs;
    }
    kit::console("Labels go to the printer " + address->describe());
    RawPortOptions options;
    options.say = deskNotice;
    installs.add(RawPortPrinter::install(*address, std::move(options)));
    return installs;
  }
  // Reached only with no printer address. Every connection the kit asks for writes its own file in
  // folder; folder is captured by value so it outlives this call.
  installs.add(kit::PrinterConnection::setFactory([folder](const std::optional<std::string>& serial) {
    return std::make_shared<FolderConnection>(serial, folder);
  }));
  kit::Accessory printer;
  printer.name = "Desk Label Printer";
  printer.manufacturer = "Corvane Desk";
  printer.modelNumber = "DLP-1";
  printer.serialNumber = kSerialNumber;
  printer.protocolStrings = {"com.zebra.rawport"};
  // The accessory is announced at once, carrying kSerialNumber as its serial.
  kit::AccessoryManager::shared().accessoryConnected(printer);
  // Releasing this guard resets the shared accessory manager, dropping the announced printer.
  installs.add(kit::ServiceInstall([] { kit::AccessoryManager::shared().reset(); }));
  return installs;
}

}  // namespace shell
