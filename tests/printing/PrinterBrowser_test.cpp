// The Bluetooth LE printer browser and its connection screen, driven as a person does: the list
// of printers in range, a tap that connects, what the connection screen shows, the label written
// to the printer, and the scan that resumes when the connection ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/TableViewCell.h"
#include "printing/ConnectPrintVC.h"
#include "printing/PrinterViewController.h"
#include "support/AppHarness.h"
#include "support/StandInScreen.h"
#include "support/fakes/FakeBluetoothRadio.h"

using testsupport::AppHarness;

namespace {

// The characteristic that receives the label's bytes; every write in the piece test must name it.
const kit::BluetoothUUID kWrite{"38EB4A82-C570-11E3-9507-0002A5D5C51B"};
// The characteristic the printer notifies on; its values appear as text in the response view.
const kit::BluetoothUUID kRead{"38EB4A81-C570-11E3-9507-0002A5D5C51B"};

// Builds a device with a printer service holding kWrite and kRead, plus a 180A service of readable
// text values. maxWrite caps the bytes one write may carry.
kit::FakeDevice labelPrinter(const std::string& id, std::optional<std::string> name, size_t maxWrite = 512) {
  kit::FakeDevice device{id, std::move(name), {}, maxWrite};
  device.services = {
      {kit::BluetoothUUID("38EB4A80-C570-11E3-9507-0002A5D5C51B"),
       {{kWrite, kit::characteristicWrite, ""}, {kRead, kit::characteristicNotify, ""}}},
      {kit::BluetoothUUID("180A"),
       {{kit::BluetoothUUID("2A24"), kit::characteristicRead, "ZQ610"},
        {kit::BluetoothUUID("2A25"), kit::characteristicRead, "XXZQ1234"},
        {kit::BluetoothUUID("2A26"), kit::characteristicRead, "V84.20.18Z"},
        {kit::BluetoothUUID("2A27"), kit::characteristicRead, "7.1"},
        {kit::BluetoothUUID("2A28"), kit::characteristicRead, "4.2"},
        {kit::BluetoothUUID("2A29"), kit::characteristicRead, "Zebra Technologies"},
        {kit::BluetoothUUID("2A23"), kit::characteristicRead, "system id"}}},
  };
  return device;
}

// The order list at the bottom of the stack, the browser above it with a label to print.
struct BrowserApp {
  // Puts a StandInScreen named OrderVC at the root of a navigation stack, then pushes the
  // storyboard's PrinterViewController with the given printData. A nullopt label leaves the
  // browser nothing to send.
  explicit BrowserApp(std::optional<kit::Data> label = kit::Data("^XA^FDCorvane^FS^XZ")) {
    auto orderList = std::make_shared<testsupport::StandInScreen>("OrderVC");
    app.window().setRootViewController(kit::NavigationController::withRootViewController(orderList));
    app.window().makeKeyAndVisible();
    browser = kit::Storyboard::named("Main").instantiate<PrinterViewController>("PrinterViewController");
    browser->printData = std::move(label);
    app.navigation()->pushViewController(browser, false);
    app.settle();
  }

  // Reads each row's label through tag 101. A row without that label reads "<no label>", so a cell
  // of another layout still shows up in the compared list.
  std::vector<std::string> rowTexts() {
    std::vector<std::string> texts;
    const int rows = browser->tblView->numberOfRowsInSection(0);
    for (int row = 0; row < rows; ++row) {
      auto cell = browser->tblView->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0));
      auto label = cell ? std::dynamic_pointer_cast<kit::Label>(cell->viewWithTag(101)) : nullptr;
      texts.push_back(label ? label->text() : "<no label>");
    }
    return texts;
  }

  // Lists the printer and taps its row; the connection screen comes up and connects.
  ConnectPrintVC& connectTo(const kit::FakeDevice& device, bool holdConnection = false) {
    // Adds the device. When holdConnection is set, its connect waits until completeConnection is
    // called, so the screen can be checked before it is connected.
    app.bluetooth().addDevice(device);
    if (holdConnection)
      app.bluetooth().setConnectAnswer(device.identifier, kit::SimulatedBluetoothRadio::ConnectAnswer::hold);
    // At -60 the device is strong enough to be listed; the listing test puts the cut-off at -70.
    app.bluetooth().advertise(device.identifier, -60);
    app.settle();
    auto names = browser->bleDeviceNames;
    // The device must have a name: it is dereferenced and looked up among bleDeviceNames.
    auto found = std::ranges::find(names, *device.name);
    EXPECT_NE(found, names.end());
    // The row index is taken as the name's position in bleDeviceNames, so the table's rows must
    // follow that order.
    app.selectRow(*browser->tblView, static_cast<int>(found - names.begin()));
    // The tap leaves a ConnectPrintVC on top, which is returned by reference for the test to
    // inspect.
    return app.top<ConnectPrintVC>();
  }

  size_t count(const std::string& event) {
    // Counts exact matches of the whole event string, so the order of names inside the string
    // matters.
    return static_cast<size_t>(std::ranges::count(app.bluetooth().events(), event));
  }

  AppHarness app;
  std::shared_ptr<PrinterViewController> browser;
};

// Each TEST_F starts with the order list and the browser on screen.
class PrinterBrowserTest : public ::testing::Test, protected BrowserApp {};

TEST_F(PrinterBrowserTest, ListsNamedPrintersAtMinus70DbmOrStronger) {
  // Scanning starts as the browser appears, with duplicates reported.
  EXPECT_EQ(app.bluetooth().events().front(), "scan any duplicates");
  struct Seen {
    const char* id;
    std::optional<std::string> name;
    int rssi;
  };
  const Seen advertisements[] = {
      {"A", "At edge", -70},    {"B", "Too weak", -71}, {"C", "Beside the phone", -30}, {"D", "Unknown", 127},
      {"E", std::nullopt, -60}, {"F", "", -60},         {"G", " ZQ610\t", -60},         {"H", "ZQ610", -55},
      {"I", "   ", -60},        {"J", "At fifty", -50},
  };
  for (const auto& seen : advertisements) {
    app.bluetooth().addDevice({seen.id, seen.name, {}});
    app.bluetooth().advertise(seen.id, seen.rssi);
  }
  app.bluetooth().advertise("A", -60);  // duplicates are reported; they add nothing
  app.settle();
  // Rows follow first sighting. A at the -70 edge is kept and B at -71 is not; D at 127 and the
  // unnamed E are left out. G is listed with its surrounding blanks trimmed, and H, whose name
  // equals that trimmed name, adds no row. The empty row comes after G's, so it is I's blanks
  // trimmed, while F's empty name is skipped.
  EXPECT_EQ(rowTexts(), (std::vector<std::string>{"At edge", "Beside the phone", "ZQ610", "", "At fifty"}));
  EXPECT_EQ(browser->blePrinterList.at("ZQ610").peripheral, app.bluetooth().peripheral("G"))
      << "the first device seen under a name stays";
}

TEST_F(PrinterBrowserTest, TappingAPrinterConnectsAndTheConnectionScreenFillsIn) {
  // The connection is held, so the checks below see the screen before the connection completes.
  auto& screen = connectTo(labelPrinter("P1", "ZQ610"), true);
  EXPECT_FALSE(screen.btnSendToPrinter->isEnabled()) << "not before the write characteristic is known";
  EXPECT_EQ(screen.selectedPrinter, app.bluetooth().peripheral("P1"));
  EXPECT_EQ(screen.printData, browser->printData);
  // The tap asks for exactly one connection.
  EXPECT_EQ(count("connect P1"), 1u);
  app.bluetooth().completeConnection("P1");
  app.settle();

  EXPECT_EQ(screen.lblTitle->text(), "Connected");
  EXPECT_TRUE(screen.btnSendToPrinter->isEnabled());
  // Scanning stops once the printer is connected.
  EXPECT_FALSE(browser->centralManager->isScanning());
  // Both services are requested in one discovery call, in this order.
  EXPECT_EQ(count("discover services P1 38EB4A80-C570-11E3-9507-0002A5D5C51B,180A"), 1u);
  // Six characteristics of the 180A service are asked for, in this order. 2A23 is not among them,
  // so it is never read.
  EXPECT_EQ(count("discover characteristics P1 180A 2A24,2A25,2A26,2A28,2A27,2A29"), 1u);
  EXPECT_EQ(count("notify on P1 38EB4A81-C570-11E3-9507-0002A5D5C51B"), 1u);
  EXPECT_EQ(count("read P1 2A23"), 0u);
  const std::pair<kit::Label*, const char*> labels[] = {
      {screen.disName.get(), "ZQ610"},
      {screen.disSerialNumber.get(), "XXZQ1234"},
      {screen.disFirmwareRevision.get(), "V84.20.18Z"},
      {screen.disHardwareRevision.get(), "7.1"},
      {screen.disSoftwareRevision.get(), "4.2"},
      {screen.disManufacturerName.get(), "Zebra Technologies"},
  };
  // Each of the six labels shows the value read from its characteristic of the second service.
  for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), text);
  EXPECT_TRUE(app.consoleContains("Notification began on 38EB4A81-C570-11E3-9507-0002A5D5C51B"));

  // The printer's replies, as text; bytes that are no UTF-8 text change nothing.
  app.bluetooth().notify("P1", kRead, "ready");
  app.settle();
  EXPECT_EQ(screen.txtResponseView->text(), "ready");
  app.bluetooth().notify("P1", kRead, std::string("\xff\xfe", 2));
  app.settle();
  EXPECT_EQ(screen.txtResponseView->text(), "ready");
  app.bluetooth().notify("P1", kRead, "");
  app.settle();
  // An empty notification is valid text and clears the view.
  EXPECT_EQ(screen.txtResponseView->text(), "");
  app.bluetooth().notify("P1", kRead, "printed");
  app.settle();
  EXPECT_EQ(screen.txtResponseView->text(), "printed");

  // A Device Information value that is no text leaves its label as it was.
  kit::NotificationCenter::defaultCenter().post(
      "DISNotification", {}, {{"Characteristic", std::string("2A24")}, {"Value", kit::Data("\xc3\x28")}});
  // The name label keeps the value it got when the device was read.
  EXPECT_EQ(screen.disName->text(), "ZQ610");
}

// The printer takes at most its maximum write length at a time: a label goes in pieces of
// that length, in order, each with response, and each send writes it whole again.
TEST(PrinterBrowser, SendWritesTheLabelInPiecesWithResponse) {
  // 45 'L' bytes plus "^XZ" make 48 bytes.
  const kit::Data label = std::string(45, 'L') + "^XZ";
  BrowserApp road(label);
  // A maximum write length of 20 forces the 48-byte label into pieces.
  auto& screen = road.connectTo(labelPrinter("P1", "ZQ610", 20));
  road.app.settle();
  road.app.tap(*screen.btnSendToPrinter);
  // The second tap sends the whole label again rather than continuing from where the first
  // stopped.
  road.app.tap(*screen.btnSendToPrinter);
  road.app.settle();
  std::vector<size_t> sizes;
  kit::Data received;
  for (const auto& write : road.app.bluetooth().writes()) {
    EXPECT_EQ(write.characteristic, kWrite);
    EXPECT_EQ(write.type, kit::WriteType::withResponse);
    sizes.push_back(write.bytes.size());
    received += write.bytes;
  }
  // Each send is 20 + 20 + 8 = 48 bytes, so two sends give six writes.
  EXPECT_EQ(sizes, (std::vector<size_t>{20, 20, 8, 20, 20, 8}));
  EXPECT_EQ(received, label + label);
  // The counter is not reset between sends, so it ends at 6 for both sends together.
  EXPECT_EQ(road.browser->chunksIsAlreadySent, 6);
  EXPECT_TRUE(road.app.consoleContains("status 6/0"));
}

TEST(PrinterBrowser, NothingToSendWritesNothing) {
  // With no printData, tapping send issues no write at all.
  BrowserApp road(std::nullopt);
  auto& screen = road.connectTo(labelPrinter("P1", "ZQ610"));
  road.app.settle();
  road.app.tap(*screen.btnSendToPrinter);
  road.app.settle();
  EXPECT_TRUE(road.app.bluetooth().writes().empty());
}

TEST_F(PrinterBrowserTest, LeavingTheConnectionEndsItAndTheScanResumes) {
  connectTo(labelPrinter("P1", "ZQ610"));
  app.settle();
  // Popping the connection screen cancels the connection and starts the scan again.
  app.navigation()->popViewController(false);
  app.settle();
  EXPECT_EQ(count("cancel P1"), 1u);
  EXPECT_EQ(app.bluetooth().events().back(), "scan any duplicates");
  app.bluetooth().advertise("P1", -60);
  app.settle();
  // The printer's row is still there from before, and its new advertisement adds no second row.
  EXPECT_EQ(rowTexts(), (std::vector<std::string>{"ZQ610"})) << "a printer already listed is not listed twice";
}

TEST_F(PrinterBrowserTest, ReadErrorsGoToTheConsoleAndEndingTheConnectionStopsNotifyingFirst) {
  // Only the next read fails. The connection still goes on to notify, as the notify-off below
  // shows.
  app.bluetooth().failNext(kit::SimulatedBluetoothRadio::Operation::read,
                           {kit::BluetoothError::Code::readNotPermitted, "Reading is not permitted."});
  connectTo(labelPrinter("P1", "ZQ610"));
  app.settle();
  EXPECT_TRUE(app.consoleContains("Reading is not permitted."));

  // The printer is notifying, so ending the connection first turns that off.
  browser->cleanupPrinterConnection();
  app.settle();
  // Ending the connection turns off notification on kRead and logs it, then cancels the connection
  // and scans again, each step once.
  EXPECT_EQ(count("notify off P1 38EB4A81-C570-11E3-9507-0002A5D5C51B"), 1u);
  EXPECT_TRUE(app.consoleContains("Notification stopped on 38EB4A81-C570-11E3-9507-0002A5D5C51B.  Disconnecting"));
  EXPECT_EQ(count("cancel P1"), 1u);
  EXPECT_EQ(app.bluetooth().events().back(), "scan any duplicates");
}

TEST_F(PrinterBrowserTest, AFailedDiscoveryEndsTheConnection) {
  // A failed service discovery cancels the connection. The send button stays disabled, no alert
  // appears and scanning resumes.
  app.bluetooth().failNext(kit::SimulatedBluetoothRadio::Operation::discoverServices,
                           {kit::BluetoothError::Code::unknown, "Discovery failed."});
  auto& screen = connectTo(labelPrinter("P1", "ZQ610"));
  app.settle();
  EXPECT_EQ(count("cancel P1"), 1u);
  EXPECT_FALSE(screen.btnSendToPrinter->isEnabled());
  EXPECT_FALSE(app.alertSeen().has_value());
  EXPECT_EQ(app.bluetooth().events().back(), "scan any duplicates");
}

TEST_F(PrinterBrowserTest, DoneReturnsToTheOrderList) {
  connectTo(labelPrinter("P1", "ZQ610"));
  app.settle();
  app.tap(*app.top<ConnectPrintVC>().btnDone);
  // Done pops back to the order list, removing both the browser and the connection screen.
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"OrderVC"}));
}

TEST(PrinterBrowser, DoneWithoutAnOrderListDoesNothing) {
  AppHarness app;
  // Here the browser is the root, so there is no OrderVC below it.
  auto browser = kit::Storyboard::named("Main").instantiate<PrinterViewController>("PrinterViewController");
  app.window().setRootViewController(kit::NavigationController::withRootViewController(browser));
  app.window().makeKeyAndVisible();
  app.bluetooth().addDevice(labelPrinter("P1", "ZQ610"));
  app.bluetooth().advertise("P1", -60);
  app.settle();
  // Row 0 is the only printer listed.
  app.selectRow(*browser->tblView, 0);
  app.settle();
  app.tap(*app.top<ConnectPrintVC>().btnDone);
  // With no order list to return to, Done leaves both screens on the stack.
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"PrinterViewController", "ConnectPrintVC"}));
}

TEST(PrinterBrowser, BluetoothOffListsNothingAndSaysNothing) {
  AppHarness app;
  // The radio reports powered off before the browser appears.
  app.bluetooth().setState(kit::ManagerState::poweredOff);
  auto browser = kit::Storyboard::named("Main").instantiate<PrinterViewController>("PrinterViewController");
  app.window().setRootViewController(kit::NavigationController::withRootViewController(browser));
  app.window().makeKeyAndVisible();
  app.settle();
  // Nothing is asked of the radio while it is off, not even a scan.
  EXPECT_TRUE(app.bluetooth().events().empty());
  EXPECT_FALSE(app.alertSeen().has_value());
}

}  // namespace
