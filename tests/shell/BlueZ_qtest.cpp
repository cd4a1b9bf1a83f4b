// The Bluetooth LE radio over BlueZ's D-Bus API, against python-dbusmock's org.bluez on a
// private bus with a label printer's GATT objects: kit's central finds the printer, connects,
// discovers once the services resolve, reads Device Information, hears notifications and writes
// a label in pieces, one at a time, as BlueZ takes them.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <memory>

#include "kit/bluetooth/CentralManager.h"
#include "services/BlueZRadio.h"
#include "support/ShellHarness.h"

namespace shell::testing {
namespace {

const kit::BluetoothUUID kData{"38EB4A80-C570-11E3-9507-0002A5D5C51B"};
const kit::BluetoothUUID kWrite{"38EB4A82-C570-11E3-9507-0002A5D5C51B"};
const kit::BluetoothUUID kNotify{"38EB4A81-C570-11E3-9507-0002A5D5C51B"};
const kit::BluetoothUUID kDeviceInformation{"180A"};
// Path of the Python helper, built from the source folder given at compile time; helper() runs it
// with one subcommand (setup, resolve, notify, refused or writes) plus arguments.
const QString kHelper = QStringLiteral(CORVANE_SOURCE_DIR "/tests/shell/support/bluez_printer.py");

// A private bus with the mocked org.bluez on it, for as long as the object lives.
class MockBlueZ {
 public:
  // Starts a private dbus-daemon that prints its address as its first line of output, points a
  // dbusmock instance with the bluez5 template at it, then opens a named connection there.
  MockBlueZ() {
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    // With no address within 5 s, connection_ stays null, so ready() is false and the test stops
    // at its first assertion instead of hanging.
    if (!bus_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    auto env = QProcessEnvironment::systemEnvironment();
    // Both bus variables name the same private daemon, so the mock lands on it whichever bus it
    // opens.
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
    env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    mock_.setProcessEnvironment(env);
    mock_.start("/usr/bin/python3", {"-m", "dbusmock", "--template", "bluez5"});
    connection_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "corvane-bluez-test"));
    // Polls at most 100 times, 50 ms apart (about 5 s), for org.bluez to appear; giving up is
    // silent and left to ready() to report.
    for (int i = 0; i < 100 && !connection_->interface()->isServiceRegistered("org.bluez"); ++i) {
      QThread::msleep(50);
    }
  }
  // Drops the named connection first, then stops the mock before the daemon it sits on; each
  // process gets 3 s to exit after terminate() before it is killed.
  ~MockBlueZ() {
    QDBusConnection::disconnectFromBus("corvane-bluez-test");
    for (QProcess* process : {&mock_, &bus_}) {
      process->terminate();
      if (!process->waitForFinished(3000)) process->kill();
    }
  }
  // True only with a connection and org.bluez registered at the moment of asking.
  bool ready() const { return connection_ && connection_->interface()->isServiceRegistered("org.bluez"); }
  QDBusConnection& bus() { return *connection_; }

  // Runs the printer helper on the mock's bus; its standard output.
  QString helper(const QStringList& arguments) {
    // Only the system bus variable is set for the helper, so it reaches the mock through that
    // address; it gets up to 10 s, and a nonzero exit fails the running test with the helper's
    // standard error while its output is still returned.
    QProcess run;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", address_);
    run.setProcessEnvironment(env);
    run.start("/usr/bin/python3", QStringList{kHelper} + arguments);
    run.waitForFinished(10000);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    return QString::fromUtf8(run.readAllStandardOutput());
  }

 private:
  QProcess bus_;
  QProcess mock_;
  QString address_;
  std::unique_ptr<QDBusConnection> connection_;
};

// Logs every delegate callback into the public fields below, which the test polls through
// waitUntil.
struct Recorder : kit::CentralManagerDelegate, kit::PeripheralDelegate {
  void centralManagerDidUpdateState(kit::CentralManager& central) override {
    // Scanning starts as soon as the manager reports powered on, with no service filter and
    // duplicates allowed, so advertisements keep arriving.
    if (central.state() == kit::ManagerState::poweredOn) central.scanForPeripherals({}, {.allowDuplicates = true});
  }
  void centralManagerDidDiscoverPeripheral(kit::CentralManager&, const std::shared_ptr<kit::Peripheral>& p,
                                           const kit::AdvertisementData&, int rssi) override {
    // Each advertisement overwrites both fields, so they hold the latest one.
    found = p;
    lastRSSI = rssi;
  }
  void centralManagerDidConnectPeripheral(kit::CentralManager&, const std::shared_ptr<kit::Peripheral>&) override {
    connected = true;
  }
  void centralManagerDidDisconnectPeripheral(kit::CentralManager&, const std::shared_ptr<kit::Peripheral>&,
                                             const CentralManagerDelegate::Error&) override {
    connected = false;
  }
  // Service and characteristic discoveries share one counter: 1 after the services, then one more
  // per service, so two services make 3.
  void peripheralDidDiscoverServices(kit::Peripheral&, const PeripheralDelegate::Error&) override { ++discoveries; }
  void peripheralDidDiscoverCharacteristicsForService(kit::Peripheral&, kit::Service&,
                                                      const PeripheralDelegate::Error&) override {
    ++discoveries;
  }
  void peripheralDidUpdateValueForCharacteristic(kit::Peripheral&, kit::Characteristic& c,
                                                 const PeripheralDelegate::Error& error) override {
    // Reads and notifications both arrive here; only successful updates that carry a value are
    // kept, as "UUID=value".
    if (!error && c.value()) values.push_back(c.uuid().uuidString() + "=" + *c.value());
  }
  void peripheralDidUpdateNotificationStateForCharacteristic(kit::Peripheral&, kit::Characteristic& c,
                                                             const PeripheralDelegate::Error& error) override {
    // Mirrors the characteristic's state even when the change failed; failures also leave their
    // description.
    notifying = c.isNotifying();
    if (error) notifyErrors.push_back(error->description);
  }
  void peripheralDidWriteValueForCharacteristic(kit::Peripheral&, kit::Characteristic&,
                                                const PeripheralDelegate::Error& error) override {
    // Every answer counts, failed ones included; failures are also collected so they can be
    // reported.
    ++writesConfirmed;
    if (error) writeErrors.push_back(error->description);
  }

  std::shared_ptr<kit::Peripheral> found;
  int lastRSSI = 0;
  bool connected = false;
  int discoveries = 0;
  bool notifying = false;
  int writesConfirmed = 0;
  std::vector<std::string> writeErrors;
  std::vector<std::string> notifyErrors;
  std::vector<std::string> values;
};

TEST(BlueZ, FindsConnectsReadsHearsAndWritesToThePrinter) {
  KitScene scene;
  MockBlueZ bluez;
  ASSERT_TRUE(bluez.ready()) << "python3-dbusmock's org.bluez did not start";
  // The printer's objects exist on the mock before the radio is created.
  bluez.helper({"setup"});
  auto radio = std::make_shared<BlueZRadio>(bluez.bus());
  ASSERT_EQ(radio->adapterPath(), "/org/bluez/hci0");
  ASSERT_EQ(radio->state(), kit::ManagerState::poweredOn);
  // The returned value is held for the whole test.
  auto installed = kit::BluetoothRadio::install(radio);

  auto recorder = std::make_shared<Recorder>();
  // Creating the manager leads to a state update, which starts the scan through the recorder.
  auto central = kit::CentralManager::make(recorder);
  ASSERT_TRUE(scene.waitUntil([&] { return recorder->found != nullptr; }, 5000)) << "the printer in range";
  EXPECT_EQ(recorder->found->name(), "ZQ610");
  EXPECT_EQ(recorder->lastRSSI, -55);

  auto printer = recorder->found;
  printer->setDelegate(recorder);
  // Scanning stops before the connection is made.
  central->stopScan();
  central->connect(printer);
  ASSERT_TRUE(scene.waitUntil([&] { return recorder->connected; }, 5000));
  // Asked before BlueZ has resolved the services: the answer waits for them.
  printer->discoverServices({kData, kDeviceInformation});
  // Gives an early answer 300 ms to turn up if one were sent.
  scene.settle(300);
  EXPECT_EQ(recorder->discoveries, 0) << "no answer before the services resolve";
  // Marks the services resolved, which releases the pending discovery answer.
  bluez.helper({"resolve"});
  ASSERT_TRUE(scene.waitUntil([&] { return recorder->discoveries == 1; }, 5000));
  ASSERT_EQ(printer->services().size(), 2u);
  // One characteristic discovery per service; with two services the counter goes 1 + 2 = 3.
  for (const auto& service : printer->services()) printer->discoverCharacteristics({}, service);
  ASSERT_TRUE(scene.waitUntil([&] { return recorder->discoveries == 3; }, 5000));

  auto data = printer->service(kData);
  auto info = printer->service(kDeviceInformation);
  ASSERT_TRUE(data && info);
  ASSERT_TRUE(data->characteristic(kWrite) && data->characteristic(kNotify));
  EXPECT_TRUE(data->characteristic(kWrite)->hasProperty(kit::characteristicWrite));
  // Three characteristics are read; the answers may come in any order, hence the sort before
  // comparing.
  for (const auto& c : info->characteristics()) printer->readValue(c);
  ASSERT_TRUE(scene.waitUntil([&] { return recorder->values.size() == 3; }, 5000));
  std::sort(recorder->values.begin(), recorder->values.end());
  EXPECT_EQ(recorder->values, (std::vector<std::string>{"2A24=ZQ610", "2A25=XXZQ1234", "2A29=Zebra"}));

  printer->setNotifyValue(true, data->characteristic(kNotify));
  ASSERT_TRUE(scene.waitUntil([&] { return recorder->notifying; }, 5000))
      << ::testing::PrintToString(recorder->notifyErrors);
  // The helper takes the notified bytes as hex, so "ready" goes over as its hex text and comes
  // back as the fourth recorded value.
  bluez.helper({"notify", QByteArray("ready").toHex()});
  ASSERT_TRUE(scene.waitUntil([&] { return recorder->values.size() == 4; }, 5000));
  EXPECT_EQ(recorder->values.back(), "38EB4A81-C570-11E3-9507-0002A5D5C51B=ready");

  // The link's MTU of 23 leaves 20 bytes a write. A label of several pieces is written as the
  // connection screen writes it, piece after piece without waiting; BlueZ refuses a write while
  // another is pending, so each must go after the previous one's answer.
  const size_t piece = printer->maximumWriteValueLength(kit::WriteType::withResponse);
  EXPECT_EQ(piece, 20u);
  const std::string label = "^XA^FO50,50^A0N,30,30^FDSPECIMEN 10001 Corvane^FS^XZ";
  std::string expected;
  // The 52-byte label makes pieces of 20, 20 and 12 bytes, all queued at once; each adds its hex
  // and "request" to the log expected from the helper.
  for (size_t offset = 0; offset < label.size(); offset += piece) {
    const std::string bytes = label.substr(offset, piece);
    printer->writeValue(bytes, data->characteristic(kWrite), kit::WriteType::withResponse);
    expected += QByteArray::fromStdString(bytes).toHex().toStdString() + " request\n";
  }
  // The write without response is logged as "command" and brings no confirmation, so it is not
  // among the pieces counted below.
  printer->writeValue("~HS", data->characteristic(kWrite), kit::WriteType::withoutResponse);
  expected += QByteArray("~HS").toHex().toStdString() + " command\n";
  // Rounds up: (52 + 19) / 20 = 3.
  const int pieces = static_cast<int>((label.size() + piece - 1) / piece);
  ASSERT_GT(pieces, 1);
  ASSERT_TRUE(scene.waitUntil([&] { return recorder->writesConfirmed == pieces; }, 5000));
  EXPECT_TRUE(recorder->writeErrors.empty()) << ::testing::PrintToString(recorder->writeErrors);
  // Lets the unconfirmed command reach the mock before its log is read.
  scene.settle(200);
  // Zero means no write was turned away for arriving while another was pending.
  EXPECT_EQ(bluez.helper({"refused"}).trimmed().toStdString(), "0");
  // The whole log must match: every piece in order, then the command.
  EXPECT_EQ(bluez.helper({"writes"}).toStdString(), expected);

  central->cancelPeripheralConnection(printer);
  EXPECT_TRUE(scene.waitUntil([&] { return !recorder->connected; }, 5000));
}

}  // namespace
}  // namespace shell::testing
