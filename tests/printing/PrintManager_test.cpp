// The shared label-printer manager: which accessories count as the printer, the serial number
// labels go to, and what reaches the printer (bytes, timings, closes, errors).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/accessory/AccessoryManager.h"
#include "kit/foundation/DispatchQueue.h"
#include "model/SharedInstances.h"
#include "printing/PrintManager.h"
#include "support/AppHarness.h"
#include "support/fakes/FakePrinter.h"

using testsupport::AppHarness;

namespace {

// Builds an accessory with a fixed name and manufacturer. The default protocol list holds the one
// string PrintManager accepts, so callers only vary the serial number or the protocols.
kit::Accessory printerAccessory(std::string serial, std::vector<std::string> protocols = {"com.zebra.rawport"}) {
  kit::Accessory accessory;
  accessory.name = "ZQ610";
  accessory.manufacturer = "Zebra";
  accessory.serialNumber = std::move(serial);
  accessory.protocolStrings = std::move(protocols);
  return accessory;
}

// Same name and manufacturer as the printer; only the protocol differs. Any test using it shows
// that the protocol alone decides what counts as the printer.
kit::Accessory headset() { return printerAccessory("HS-1", {"com.example.headset"}); }

// Timings expected at each open. The first value, 600, is also the pause logged as "wait 1 600"
// after every write in the label test below.
const kit::PrinterTimings kPrinterTimings{600, 5000};

// Records isConnected at each callback, so the recorded values show the state the manager had
// already reached when it told its delegate.
class RecordingDelegate : public EAAccessoryManagerConnectionStatusDelegate {
 public:
  void connectionStatusChanged() override { seen.push_back(PrintManager::shared()->isConnected()); }
  std::vector<bool> seen;
};

// Matching is exact: a different letter case, extra characters, a leading blank or a bare prefix
// all fail. The exact string passes wherever it sits in the list.
TEST(PrintManager, OnlyTheExactPrinterProtocolQualifies) {
  struct Case {
    const char* name;
    std::vector<std::string> protocols;
    bool printer;
  };
  const Case cases[] = {
      {"exact", {"com.zebra.rawport"}, true},
      {"among others", {"com.example.audio", "com.zebra.rawport", "x"}, true},
      {"other letter case", {"com.zebra.RawPort"}, false},
      {"characters added", {"com.zebra.rawport2"}, false},
      {"leading blank", {" com.zebra.rawport"}, false},
      {"prefix only", {"com.zebra.raw"}, false},
      {"no protocols", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case resets the shared accessory list and manager, so one case's
    // accessory cannot leak into the next.
    AppHarness app;
    kit::AccessoryManager::shared().accessoryConnected(printerAccessory("SN-1", c.protocols));
    auto manager = PrintManager::shared();
    EXPECT_EQ(manager->isConnected(), c.printer);
    // A serial number is reported only when the accessory qualifies; otherwise it is nullopt.
    EXPECT_EQ(manager->serialNumber(), c.printer ? std::optional<std::string>("SN-1") : std::nullopt);
  }
}

TEST(PrintManager, StartsWithTheLastPrinterInTheSystemListAndOpensNothing) {
  AppHarness app;
  auto& accessories = kit::AccessoryManager::shared();
  accessories.accessoryConnected(printerAccessory("FIRST"));
  accessories.accessoryConnected(headset());
  accessories.accessoryConnected(printerAccessory("SECOND"));
  auto manager = PrintManager::shared();
  EXPECT_TRUE(manager->isConnected());
  // The accessories connect as FIRST, the headset, then SECOND. The last qualifying one in that
  // order wins, so SECOND.
  EXPECT_EQ(manager->serialNumber(), "SECOND");
  // Starting up opens no connection; connections are made only when a label is printed.
  EXPECT_TRUE(app.printer().connections().empty());
  EXPECT_TRUE(accessories.isRegisteredForLocalNotifications());
}

TEST(PrintManager, OnlyPrinterAccessoriesChangeTheConnectionState) {
  AppHarness app;
  auto& accessories = kit::AccessoryManager::shared();
  auto manager = PrintManager::shared();
  auto delegate = std::make_shared<RecordingDelegate>();
  manager->setConnectionDelegate(delegate);
  ASSERT_FALSE(manager->isConnected());

  // The headset's record is kept so its connectionID can disconnect it later.
  auto phones = accessories.accessoryConnected(headset());
  EXPECT_FALSE(manager->isConnected()) << "a headset is not the printer";

  // A printer attached after start brings its serial number with it.
  auto first = accessories.accessoryConnected(printerAccessory("LATE-1"));
  EXPECT_TRUE(manager->isConnected());
  EXPECT_EQ(manager->serialNumber(), "LATE-1");

  accessories.accessoryDisconnected(phones->connectionID);
  EXPECT_TRUE(manager->isConnected()) << "a headset leaving does not detach the printer";

  // With two printers attached, losing one keeps the other.
  auto second = accessories.accessoryConnected(printerAccessory("LATE-2"));
  // Removing the newer printer falls back to the one still attached, so the serial number returns
  // to LATE-1.
  accessories.accessoryDisconnected(second->connectionID);
  EXPECT_TRUE(manager->isConnected());
  EXPECT_EQ(manager->serialNumber(), "LATE-1");

  accessories.accessoryDisconnected(first->connectionID);
  EXPECT_FALSE(manager->isConnected());
  // Six changes follow setting the delegate, but only the four printer ones call it. LATE-1 in
  // gives true, LATE-2 in gives true, LATE-2 out with LATE-1 left gives true, and LATE-1 out gives
  // false. The headset's arrival and departure call nothing.
  EXPECT_EQ(delegate->seen, (std::vector<bool>{true, true, true, false}));
}

TEST(PrintManager, LabelGoesUnchangedOverAFreshConnectionThatIsClosedAfterItsWrite) {
  AppHarness app;
  kit::AccessoryManager::shared().accessoryConnected(printerAccessory("XXZQ1234"));
  auto manager = PrintManager::shared();

  // The explicit length 24 keeps the embedded NUL byte and the text after it, which a C-string
  // length would cut at the NUL.
  kit::Data label("^XA\0^FO50,50^FDCorvane^FS", 24);
  label += std::string(2100, '\xff');  // binary, and longer than two pieces
  manager->printLabelData(label);
  app.settle();

  // The bytes arrive exactly as given, NUL and 0xff bytes included.
  EXPECT_EQ(app.printer().received(), label);
  auto connections = app.printer().connections();
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].serialNumber, "XXZQ1234");
  EXPECT_EQ(connections[0].timingsAtOpen, kPrinterTimings);
  EXPECT_TRUE(connections[0].closed);
  // 24 + 2100 = 2124 bytes go out as 1024, 1024 and 2124 − 2048 = 76, each write followed by a 600
  // wait. Connection 1 is made for the serial number, opened before the first write and closed
  // after the last wait.
  EXPECT_EQ(app.printer().events(),
            (std::vector<std::string>{"make 1 XXZQ1234", "open 1", "write 1 1024", "wait 1 600", "write 1 1024",
                                      "wait 1 600", "write 1 76", "wait 1 600", "close 1"}));
  EXPECT_FALSE(app.consoleContains("Error executing data writing"));
}

TEST(PrintManager, EachLabelHasItsOwnConnection) {
  AppHarness app;
  kit::AccessoryManager::shared().accessoryConnected(printerAccessory("XXZQ1234"));
  auto manager = PrintManager::shared();
  manager->printLabelData("first");
  manager->printLabelData("");  // an empty file still opens and closes, writing nothing
  app.settle();
  auto connections = app.printer().connections();
  // Two calls give two connections, and the second opens even though its label has no bytes.
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_EQ(connections[0].received, "first");
  EXPECT_EQ(connections[1].received, "");
  EXPECT_TRUE(connections[0].closed);
  EXPECT_TRUE(connections[1].closed);
}

TEST(PrintManager, WriteErrorsGoToTheConsoleOnly) {
  struct Case {
    const char* name;
    bool printerAttached;
    bool openFails;
    std::optional<size_t> acceptLimit;
  };
  // Three ways a write fails: no printer, so no serial number to connect to; an open that fails;
  // and a printer that accepts only 10 of the 3000 bytes.
  const Case cases[] = {
      {"no printer seen: no serial number reaches it", false, false, std::nullopt},
      {"the printer refuses to open", true, true, std::nullopt},
      {"the printer stops taking bytes", true, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    if (c.printerAttached) kit::AccessoryManager::shared().accessoryConnected(printerAccessory("XXZQ1234"));
    app.printer().setOpenFails(c.openFails);
    app.printer().setAcceptLimit(c.acceptLimit);
    PrintManager::shared()->printLabelData(std::string(3000, 'L'));
    app.settle();
    // The trailing space is part of the expected message. On failure, the console lines are
    // printed to show what was logged instead.
    EXPECT_TRUE(app.consoleContains("Error executing data writing ")) << ::testing::PrintToString(app.consoleLines());
    // A failed write shows neither an alert nor a toast.
    EXPECT_FALSE(app.alertSeen().has_value());
    EXPECT_FALSE(app.lastToast().has_value());
  }
}

// On real threads: labels printed back to back reach the printer one after the other, each
// from its open to its close, never interleaved.
TEST(PrintManager, LabelsPrintedBackToBackDoNotInterleave) {
  AppHarness app;
  // Real threads are used by the manager created while this factory is installed; restore undoes
  // the install once that manager is gone.
  auto realThreads = kit::DispatchQueue::installFactory({});  // for the manager made below
  kit::AccessoryManager::shared().accessoryConnected(printerAccessory("XXZQ1234"));
  const std::vector<std::string> labels = {std::string(2500, 'a'), std::string(1500, 'b'), std::string(3100, 'c')};
  {
    auto manager = PrintManager::shared();
    for (const auto& label : labels) manager->printLabelData(label);
  }
  resetSharedInstances();  // drops the manager, whose queue finishes its writes first
  realThreads.restore();

  // The three labels arrive whole and in call order: 2500 'a' bytes, then 1500 'b', then 3100 'c'.
  EXPECT_EQ(app.printer().received(), labels[0] + labels[1] + labels[2]);
  std::vector<std::string> lifecycle;
  for (const auto& event : app.printer().events()) {
    // rfind from position 0 matches only at the start, so this keeps just the events beginning
    // with "open" or "close".
    if (event.rfind("open", 0) == 0 || event.rfind("close", 0) == 0) lifecycle.push_back(event);
  }
  // Each label's connection closes before the next opens, and the connections are numbered 1 to 3
  // in call order.
  EXPECT_EQ(lifecycle, (std::vector<std::string>{"open 1", "close 1", "open 2", "close 2", "open 3", "close 3"}));
}

}  // namespace
