/*
 * Tests the accessory manager's connect and disconnect notifications and the printer connection's
 * writes against a FakePrinter installed in its place. The shared AccessoryManager is reset when
 * each test starts and again when it ends, so connected accessories and the registration for
 * notifications do not carry over between tests. The printer tests read the fake's event lines and
 * connection records to check how a label is cut into pieces, which timings were set when the
 * connection opened, and what each failure returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "kit/accessory/AccessoryManager.h"
#include "support/fakes/FakePrinter.h"

namespace kit::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AccessoryTest : public DeviceTest {
 protected:
  AccessoryTest() { AccessoryManager::shared().reset(); }
  ~AccessoryTest() override { AccessoryManager::shared().reset(); }
  // The member refers to the shared singleton, which the constructor has just reset.
  AccessoryManager& manager = AccessoryManager::shared();
};

Accessory printerAccessory(std::string serial) {
  Accessory a;
  a.name = "ZQ610";
  a.serialNumber = std::move(serial);
  // The protocol strings are kept in the order given, which the test at 498 checks.
  a.protocolStrings = {"com.example.other", "com.zebra.rawport"};
  return a;
}

TEST_F(AccessoryTest, ConnectAndDisconnectArePostedOnceRegisteredWithTheAccessory) {
  std::vector<std::string> seen;
  // record makes one observer for each notification kind, which takes the accessory both from the
  // notification's object and from userInfo under kAccessoryKey and notes when the two differ;
  // std::any_cast throws if either one is not a shared_ptr<Accessory>.
  auto record = [&seen](const char* kind) {
    return [&seen, kind](const Notification& n) {
      auto accessory = std::any_cast<std::shared_ptr<Accessory>>(n.object);
      auto keyed = std::any_cast<std::shared_ptr<Accessory>>(n.userInfo.at(kAccessoryKey));
      seen.push_back(std::string(kind) + " " + accessory->name + (keyed == accessory ? "" : " (key differs)"));
    };
  };
  auto connectToken =
      NotificationCenter::defaultCenter().addObserver(kAccessoryDidConnectNotification, record("connect"));
  auto disconnectToken =
      NotificationCenter::defaultCenter().addObserver(kAccessoryDidDisconnectNotification, record("disconnect"));

  Accessory headset;
  headset.name = "Headset";
  headset.protocolStrings = {"com.example.audio"};
  // An accessory that connects before registration is still listed, as the check at 490 shows, but
  // it posts no notification.
  auto early = manager.accessoryConnected(headset);
  EXPECT_THAT(seen, IsEmpty()) << "nothing is posted before registering";

  manager.registerForLocalNotifications();
  auto printer = manager.accessoryConnected(printerAccessory("XXZQ1234"));
  EXPECT_THAT(manager.connectedAccessories(), ElementsAre(early, printer)) << "the order they connected in";
  EXPECT_NE(early->connectionID, printer->connectionID);

  manager.accessoryDisconnected(early->connectionID);
  // Disconnecting the same connection ID a second time posts nothing more, so only one disconnect
  // line appears.
  manager.accessoryDisconnected(early->connectionID);  // already gone: nothing
  EXPECT_THAT(seen, ElementsAre("connect ZQ610", "disconnect Headset"));
  EXPECT_FALSE(early->connected);
  EXPECT_THAT(manager.connectedAccessories(), ElementsAre(printer));
  EXPECT_THAT(printer->protocolStrings, ElementsAre("com.example.other", "com.zebra.rawport"));
}

// 600 is the wait after each write and 5000 the wait before close; both must be set before open,
// because the record keeps the timings found at open.
void applyLabelTimings(PrinterConnection& c) {
  c.setTimeToWaitAfterWrite(600);
  c.setTimeToWaitBeforeClose(5000);
}

TEST_F(AccessoryTest, PrinterConnectionWritesInPiecesInOrderWaitingAfterEach) {
  auto printer = std::make_shared<FakePrinter>("XXZQ1234");
  auto installed = printer->install();
  auto connection = PrinterConnection::make("XXZQ1234");
  applyLabelTimings(*connection);
  ASSERT_TRUE(connection->open());
  std::string label;
  // The label holds 2500 bytes that cycle through 0 to 250, so zero bytes are included and 251 to
  // 255 never occur.
  for (int i = 0; i < 2500; ++i) label.push_back(static_cast<char>(i % 251));  // every byte value but a few, zeros too
  const auto result = connection->write(label);
  connection->close();

  EXPECT_EQ(result.bytesWritten, 2500);
  EXPECT_FALSE(result.error.has_value());
  EXPECT_EQ(printer->received(), label);
  // 2500 bytes go out as 1024 + 1024 + 452, each piece followed by a 600 wait; the before-close
  // timing appears only in timingsAtOpen.
  EXPECT_THAT(printer->events(), ElementsAre("make 1 XXZQ1234", "open 1", "write 1 1024", "wait 1 600", "write 1 1024",
                                             "wait 1 600", "write 1 452", "wait 1 600", "close 1"));
  const auto records = printer->connections();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].timingsAtOpen, (PrinterTimings{600, 5000}));
  EXPECT_TRUE(records[0].closed);
}

TEST_F(AccessoryTest, PrinterConnectionFailures) {
  auto printer = std::make_shared<FakePrinter>("XXZQ1234");
  auto installed = printer->install();

  auto noSerial = PrinterConnection::make(std::nullopt);
  EXPECT_FALSE(noSerial->open()) << "without a serial number no printer is reached";
  auto notOpen = noSerial->write("^XA^XZ");
  // Writing on a connection that is not open returns -1 with the code "not-open".
  EXPECT_EQ(notOpen.bytesWritten, -1);
  ASSERT_TRUE(notOpen.error.has_value());
  EXPECT_EQ(notOpen.error->code, "not-open");

  // The printer accepts only 1500 of the 3000 bytes, so the write reports -1 and "write-failed"
  // while the 1500 bytes stay received.
  printer->setAcceptLimit(1500);
  auto c = PrinterConnection::make("XXZQ1234");
  ASSERT_TRUE(c->open());
  auto partial = c->write(std::string(3000, 'x'));
  EXPECT_EQ(partial.bytesWritten, -1);
  ASSERT_TRUE(partial.error.has_value());
  EXPECT_EQ(partial.error->code, "write-failed");
  EXPECT_EQ(printer->received().size(), 1500u) << "what the printer took stays taken";

  printer->setOpenFails(true);
  EXPECT_FALSE(PrinterConnection::make("XXZQ1234")->open());
  // Three records exist by now, and after restore the count stays at three, so no later connection
  // reaches the fake.
  EXPECT_EQ(printer->connections().size(), 3u);

  installed.restore();
  auto unavailable = PrinterConnection::make("XXZQ1234");
  // make still returns an object after the fake is removed, and only its open fails.
  ASSERT_NE(unavailable, nullptr);
  EXPECT_FALSE(unavailable->open()) << "without a factory nothing opens";
  EXPECT_EQ(printer->connections().size(), 3u);
}

}  // namespace
}  // namespace kit::testing
