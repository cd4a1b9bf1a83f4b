/*
 * Tests the Bluetooth layer: BluetoothUUID parsing, and a CentralManager and its peripherals
 * driven by a FakeBluetoothRadio. A Recorder serves as both delegates and turns every callback
 * into one short line, so that a whole sequence of callbacks can be compared with ElementsAre.
 * Callbacks arrive through the main queue, so each step calls runUntilIdle before it reads the
 * recorder, and take() empties the recorder between steps. The fake radio keeps its own log of the
 * scans, writes and cancels that reached it, and the tests check that log beside the delegates'
 * view.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "kit/foundation/Console.h"
#include "support/fakes/FakeBluetoothRadio.h"

namespace kit::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(BluetoothUUID, ReadsTheThreeFormsAndPrintsTheShortest) {
  struct Case {
    const char* text;
    const char* printed;  // "" when the text is not a UUID
  };
  const Case cases[] = {
      {"2A24", "2A24"},
      {"2a24", "2A24"},
      {"0000180A-0000-1000-8000-00805F9B34FB", "180A"},
      {"0000180a-0000-1000-8000-00805f9b34fb", "180A"},
      {"0001ABCD", "0001ABCD"},
      {"0001abcd-0000-1000-8000-00805F9B34FB", "0001ABCD"},
      {"38eb4a80-c570-11e3-9507-0002a5d5c51b", "38EB4A80-C570-11E3-9507-0002A5D5C51B"},
      {"2A2", ""},
      {"XYZW", ""},
      {"38EB4A80C570-11E3-9507-0002A5D5C51B-", ""},
      {"38EB4A80-C570-11E3-9507+0002A5D5C51B", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    BluetoothUUID u(c.text);
    // A case is valid exactly when its expected printed form is not empty.
    EXPECT_EQ(u.isValid(), *c.printed != '\0') << c.text;
    // The short forms come back upper-cased, a long text that holds a short form in the base
    // layout prints as that short form, and any other valid text prints as the full upper-case
    // 128-bit form.
    EXPECT_EQ(u.uuidString(), c.printed) << c.text;
  }
  // Equality holds across the written forms, so the short text equals its long base-layout text.
  EXPECT_EQ(BluetoothUUID("180a"), BluetoothUUID("0000180A-0000-1000-8000-00805F9B34FB"));
  EXPECT_NE(BluetoothUUID("2A24"), BluetoothUUID("2A25"));
  // parse returns an empty optional for text that the constructor would mark invalid.
  EXPECT_FALSE(BluetoothUUID::parse("nope").has_value());
}

// These identify the printer's data service with its two characteristics and the information
// service with its two readable ones; the fake device and the scan filter are both built from
// them.
const BluetoothUUID kDataService("38EB4A80-C570-11E3-9507-0002A5D5C51B");
const BluetoothUUID kToPrinter("38EB4A82-C570-11E3-9507-0002A5D5C51B");
const BluetoothUUID kFromPrinter("38EB4A81-C570-11E3-9507-0002A5D5C51B");
const BluetoothUUID kDeviceInformation("180A");
const BluetoothUUID kModel("2A24");
const BluetoothUUID kSerial("2A25");

// The data service offers a characteristic that takes writes with or without response and a
// characteristic that notifies; the information service holds two readable values, and one write
// may be at most 512 bytes with response or 182 without.
FakeDevice printer(std::string id, std::string name) {
  return FakeDevice{
      std::move(id),
      std::move(name),
      {{kDataService,
        {{kToPrinter, characteristicWrite | characteristicWriteWithoutResponse, {}},
         {kFromPrinter, characteristicNotify, {}}}},
       {kDeviceInformation, {{kModel, characteristicRead, "ZQ610"}, {kSerial, characteristicRead, "XXZQ1234"}}}},
      /*maxWriteWithResponse=*/512,
      /*maxWriteWithoutResponse=*/182};
}

// Writes what the central and the peripheral report as short lines.
struct Recorder : CentralManagerDelegate, PeripheralDelegate {
  void centralManagerDidUpdateState(CentralManager& c) override { add(std::string("state ") + toString(c.state())); }
  void centralManagerDidDiscoverPeripheral(CentralManager&, const std::shared_ptr<Peripheral>& p,
                                           const AdvertisementData&, int rssi) override {
    add("discovered " + p->name().value_or("?") + " " + std::to_string(rssi));
    last = p;
  }
  void centralManagerDidConnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>& p) override {
    add("connected " + p->identifier());
  }
  void centralManagerDidFailToConnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>& p,
                                                const CentralManagerDelegate::Error& e) override {
    add("failed " + p->identifier() + (e ? " " + e->description : ""));
  }
  void centralManagerDidDisconnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>& p,
                                             const CentralManagerDelegate::Error& e) override {
    add("disconnected " + p->identifier() + (e ? " error" : ""));
  }
  void peripheralDidDiscoverServices(Peripheral& p, const PeripheralDelegate::Error& e) override {
    std::string line = "services";
    // Only the first eight characters of each UUID are kept, so a 128-bit UUID shows its first
    // group and "180A" shows whole.
    for (const auto& s : p.services()) line.append(1, ' ').append(s->uuid().uuidString().substr(0, 8));
    add(e ? "services error" : line);
  }
  void peripheralDidDiscoverCharacteristicsForService(Peripheral&, Service& s,
                                                      const PeripheralDelegate::Error& e) override {
    std::string line = "characteristics of ";
    line += s.uuid().uuidString().substr(0, 8);
    for (const auto& c : s.characteristics()) line.append(1, ' ').append(c->uuid().uuidString().substr(0, 8));
    add(e ? "characteristics error" : line);
  }
  void peripheralDidUpdateValueForCharacteristic(Peripheral&, Characteristic& c,
                                                 const PeripheralDelegate::Error& e) override {
    add("value " + c.uuid().uuidString().substr(0, 8) + " " + (e ? "error" : c.value().value_or("<none>")));
  }
  void peripheralDidUpdateNotificationStateForCharacteristic(Peripheral&, Characteristic& c,
                                                             const PeripheralDelegate::Error& e) override {
    // The conditional operator groups from the right, so an error prints "error" and otherwise the
    // notifying state prints "on" or "off".
    add("notifying " + c.uuid().uuidString().substr(0, 8) + " " + (e ? "error" : c.isNotifying() ? "on" : "off"));
  }
  void peripheralDidWriteValueForCharacteristic(Peripheral&, Characteristic& c,
                                                const PeripheralDelegate::Error& e) override {
    add("wrote " + c.uuid().uuidString().substr(0, 8) + (e ? " error " + e->description : ""));
  }
  void add(std::string line) { events.push_back(std::move(line)); }
  // take hands back every line recorded since the last take and leaves the list empty.
  std::vector<std::string> take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
  // last holds the most recently discovered peripheral, which the script test uses as its handle.
  std::shared_ptr<Peripheral> last;
};

class BluetoothTest : public DeviceTest {
 protected:
  std::shared_ptr<FakeBluetoothRadio> radio = std::make_shared<FakeBluetoothRadio>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  // Members initialize in the order they are declared, so radio already exists when it is
  // installed; installed must therefore stay after radio.
  ServiceInstall installed = BluetoothRadio::install(radio);
};

TEST_F(BluetoothTest, ScanReportsAdvertisementsByFilterAndDuplicateRule) {
  radio->addDevice(printer("P1", "ZQ610"));
  radio->addDevice(FakeDevice{"H1", "Headset", {{BluetoothUUID("180F"), {}}}});
  auto central = CentralManager::make(recorder);
  // The state report is queued rather than sent from make.
  EXPECT_THAT(recorder->events, IsEmpty()) << "the state report waits for the main queue";
  runUntilIdle();
  EXPECT_THAT(recorder->take(), ElementsAre("state poweredOn"));

  // With duplicates allowed, both advertisements from P1 are reported, each with its own RSSI.
  central->scanForPeripherals({}, ScanOptions{true});
  radio->advertise("P1", -60);
  radio->advertise("P1", -61);
  radio->advertise("H1", -40);
  runUntilIdle();
  EXPECT_THAT(recorder->take(), ElementsAre("discovered ZQ610 -60", "discovered ZQ610 -61", "discovered Headset -40"));

  // The filter drops the headset, which lacks the data service, and with duplicates off the second
  // advertisement from P1 is dropped.
  central->scanForPeripherals({kDataService});  // duplicates off, printers only
  radio->advertise("P1", -60);
  radio->advertise("P1", -60);
  radio->advertise("H1", -40);
  runUntilIdle();
  EXPECT_THAT(recorder->take(), ElementsAre("discovered ZQ610 -60"));

  central->stopScan();
  radio->advertise("P1", -60);
  runUntilIdle();
  EXPECT_THAT(recorder->take(), IsEmpty());
  // The radio saw one scan for each call and then the stop, with the filter's UUID written out in
  // full.
  EXPECT_THAT(radio->events(),
              ElementsAre("scan any duplicates", "scan 38EB4A80-C570-11E3-9507-0002A5D5C51B", "stop scan"));
}

TEST_F(BluetoothTest, PoweredOffRefusesScanningAndStateChangesReachTheCentral) {
  radio->setState(ManagerState::poweredOff);
  auto central = CentralManager::make(recorder);
  runUntilIdle();
  ConsoleCapture console;
  central->scanForPeripherals({});
  // The scan is refused while the central is powered off, so no scan begins and a console line
  // names the reason.
  EXPECT_FALSE(central->isScanning());
  EXPECT_TRUE(console.contains("scanForPeripherals while the central is poweredOff"));

  radio->setState(ManagerState::poweredOn);
  runUntilIdle();
  central->scanForPeripherals({});
  EXPECT_TRUE(central->isScanning());
  // Each state change is reported in order, and leaving poweredOn ends the scan that is running.
  radio->setState(ManagerState::unauthorized);
  radio->setState(ManagerState::poweredOff);
  runUntilIdle();
  EXPECT_THAT(recorder->take(),
              ElementsAre("state poweredOff", "state poweredOn", "state unauthorized", "state poweredOff"));
  EXPECT_FALSE(central->isScanning()) << "leaving poweredOn ends the scan";
}

TEST_F(BluetoothTest, PrinterScriptConnectDiscoverNotifyReadAndWrite) {
  auto device = radio->addDevice(printer("P1", "ZQ610"));
  auto central = CentralManager::make(recorder);
  runUntilIdle();
  central->scanForPeripherals({}, ScanOptions{true});
  radio->advertise("P1", -55);
  runUntilIdle();
  auto p = recorder->last;
  // The discovered peripheral is the same object that addDevice returned.
  ASSERT_EQ(p, device);
  recorder->take();

  central->stopScan();
  central->connect(p);
  // The peripheral stays connecting until the queue runs.
  EXPECT_EQ(p->state(), PeripheralState::connecting);
  runUntilIdle();
  EXPECT_EQ(p->state(), PeripheralState::connected);
  // The connect line reaches the central's delegate; the peripheral's delegate is set only
  // afterwards, before discovery starts.
  p->setDelegate(recorder);
  p->discoverServices({kDataService, kDeviceInformation});
  runUntilIdle();
  for (const auto& s : p->services()) {
    // Each service is asked only for its own two characteristics, chosen by its UUID.
    p->discoverCharacteristics(
        s->uuid() == kDataService ? std::vector{kToPrinter, kFromPrinter} : std::vector{kModel, kSerial}, s);
  }
  runUntilIdle();
  auto data = p->service(kDataService);
  p->setNotifyValue(true, data->characteristic(kFromPrinter));
  p->readValue(p->service(kDeviceInformation)->characteristic(kModel));
  runUntilIdle();
  EXPECT_THAT(recorder->take(),
              ElementsAre("connected P1", "services 38EB4A80 180A", "characteristics of 38EB4A80 38EB4A82 38EB4A81",
                          "characteristics of 180A 2A24 2A25", "notifying 38EB4A81 on", "value 2A24 ZQ610"));

  // The label goes out in pieces no larger than the peripheral takes in one write.
  const size_t max = p->maximumWriteValueLength(WriteType::withResponse);
  EXPECT_EQ(max, 512u);
  EXPECT_EQ(p->maximumWriteValueLength(WriteType::withoutResponse), 182u);
  // The label is 512 + 3 = 515 bytes, so it goes out as a 512-byte piece and a 3-byte piece; the
  // whole 515 bytes in one write exceed the limit and fail.
  const Data label = std::string(max, 'A') + "^XZ";
  p->writeValue(label.substr(0, max), data->characteristic(kToPrinter), WriteType::withResponse);
  p->writeValue(label.substr(max), data->characteristic(kToPrinter), WriteType::withResponse);
  p->writeValue(label, data->characteristic(kToPrinter), WriteType::withResponse);  // too long for one write
  // notify returns true here because notifications were turned on earlier.
  EXPECT_TRUE(radio->notify("P1", kFromPrinter, "OK"));
  runUntilIdle();
  EXPECT_THAT(recorder->take(), ElementsAre("wrote 38EB4A82", "wrote 38EB4A82",
                                            "wrote 38EB4A82 error The value's length is invalid", "value 38EB4A81 OK"));
  const auto writes = radio->writes();
  ASSERT_EQ(writes.size(), 2u);
  // The oversized write never reached the radio, so the radio's log holds only the two pieces.
  EXPECT_EQ(writes[0].bytes + writes[1].bytes, label);
  EXPECT_EQ(writes[1].bytes.size(), 3u);
  EXPECT_EQ(writes[0].type, WriteType::withResponse);

  // Turning notifications off, then cancelling, as the browser's clean-up does.
  p->setNotifyValue(false, data->characteristic(kFromPrinter));
  runUntilIdle();
  EXPECT_FALSE(data->characteristic(kFromPrinter)->isNotifying());
  central->cancelPeripheralConnection(p);
  runUntilIdle();
  EXPECT_THAT(recorder->take(), ElementsAre("notifying 38EB4A81 off", "disconnected P1"));
  EXPECT_EQ(p->state(), PeripheralState::disconnected);
  // Cancelling the connection clears the discovered services, and notify now returns false.
  EXPECT_THAT(p->services(), IsEmpty());
  EXPECT_FALSE(radio->notify("P1", kFromPrinter, "late"));

  ConsoleCapture console;
  p->readValue(data->characteristic(kFromPrinter));
  EXPECT_TRUE(console.contains("readValue on a peripheral that is not connected"));
  // The refused read never reached the radio, whose last event is still the cancel.
  EXPECT_EQ(radio->events().back(), "cancel P1");
}

TEST_F(BluetoothTest, FailuresReachTheDelegates) {
  auto p = radio->addDevice(printer("P1", "ZQ610"));
  auto central = CentralManager::make(recorder);
  runUntilIdle();
  recorder->take();

  // A failed connect reports the error's description and leaves the peripheral disconnected.
  radio->setConnectAnswer("P1", FakeBluetoothRadio::ConnectAnswer::fail);
  central->connect(p);
  runUntilIdle();
  EXPECT_EQ(p->state(), PeripheralState::disconnected);

  // hold keeps the peripheral connecting until completeConnection is called.
  radio->setConnectAnswer("P1", FakeBluetoothRadio::ConnectAnswer::hold);
  central->connect(p);
  runUntilIdle();
  EXPECT_EQ(p->state(), PeripheralState::connecting);
  radio->completeConnection("P1");
  runUntilIdle();
  p->setDelegate(recorder);
  // failNext fails only the next discoverServices, so the second call succeeds; an empty list
  // finds both services.
  radio->failNext(FakeBluetoothRadio::Operation::discoverServices, {BluetoothError::Code::unknown, "busy"});
  p->discoverServices({});
  p->discoverServices({});
  runUntilIdle();
  auto info = p->service(kDeviceInformation);
  // An empty list discovers every characteristic of the service, here both readable ones.
  p->discoverCharacteristics({}, info);
  runUntilIdle();
  // The model characteristic only reads, so asking it to notify gives an error.
  p->setNotifyValue(true, info->characteristic(kModel));  // reads only: cannot notify
  // A disconnect that comes from the radio reports an error, unlike the cancelled connection
  // earlier.
  radio->disconnect("P1");
  runUntilIdle();
  EXPECT_THAT(recorder->take(),
              ElementsAre("failed P1 Failed to connect", "connected P1", "services error", "services 38EB4A80 180A",
                          "characteristics of 180A 2A24 2A25", "notifying 2A24 error", "disconnected P1 error"));
}

}  // namespace
}  // namespace kit::testing
