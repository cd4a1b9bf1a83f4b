// The desk's raw-port label printer and the printer simulator: the printer named in the
// settings, labels written to it through kit's printer connections, its attachment while it
// answers, and what the simulator files and answers.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "PrinterSimulator.h"
#include "RawPortPrinter.h"
#include "kit/accessory/AccessoryManager.h"
#include "kit/accessory/PrinterConnection.h"
#include "support/AppHarness.h"
#include "support/TempFolder.h"

using shell::PrinterAddress;

namespace {

std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool waitUntil(testsupport::AppHarness& app, const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) {
    usleep(10000);
    app.settle();
  }
  return done();
}

TEST(PrinterAddress, TheThreeFormsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::string> described;
  };
  const Case cases[] = {
      {"tcp://printer.lab.test:9100", "tcp://printer.lab.test:9100"},
      {"tcp://10.0.0.7", "tcp://10.0.0.7:9100"},
      {"tcp://[::1]:6101", "tcp://::1:6101"},
      {"tcp://host:0", std::nullopt},
      {"tcp://host:70000", std::nullopt},
      {"tcp://host:9100; rm -rf /", std::nullopt},
      {"/dev/usb/lp0", "/dev/usb/lp0"},
      {"bluetooth://00:11:22:AA:bb:CC", "bluetooth://00:11:22:AA:bb:CC/1"},
      {"bluetooth://00:11:22:AA:BB:CC/3", "bluetooth://00:11:22:AA:BB:CC/3"},
      {"bluetooth://00:11:22:AA:BB", std::nullopt},
      {"bluetooth://00:11:22:AA:BB:CC/31", std::nullopt},
      {"lp0", std::nullopt},
      {"http://printer:9100", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto address = PrinterAddress::parse(c.text);
    EXPECT_EQ(address ? std::optional(address->describe()) : std::nullopt, c.described) << c.text;
  }
}

// A label over kit's printer connection reaches the simulator byte for byte, in pieces.
TEST(RawPortPrinter, ALabelReachesTheNetworkPrinterUnchanged) {
  testsupport::AppHarness app;
  TempFolder folder("corvane-labels");
  printersim::PrinterSimulator printer(0, folder.path());
  auto installed =
      shell::RawPortPrinter::install(*PrinterAddress::parse("tcp://127.0.0.1:" + std::to_string(printer.port())));
  auto accessories = kit::AccessoryManager::shared().connectedAccessories();
  ASSERT_EQ(accessories.size(), 1u) << "a printer whose port answers is attached at once";
  EXPECT_EQ(accessories[0]->protocolStrings, std::vector<std::string>{"com.zebra.rawport"});

  std::string label = "^XA^FO50,50^FDSPECIMEN^FS^XZ";
  label += std::string(1500, '\0') + "\xff~HS";  // any byte value, two pieces
  auto connection = kit::PrinterConnection::make(accessories[0]->serialNumber);
  connection->setTimeToWaitAfterWrite(1);
  ASSERT_TRUE(connection->open());
  auto result = connection->write(label);
  connection->close();
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.bytesWritten, static_cast<long>(label.size()));
  ASSERT_TRUE(waitUntil(app, [&] { return printer.labels().size() == 1; }));
  EXPECT_EQ(contentsOf(printer.labels()[0]), label);
}

// A network printer is attached while its port answers: the watcher notices it go and come.
TEST(RawPortPrinter, ANetworkPrinterIsAttachedWhileItsPortAnswers) {
  testsupport::AppHarness app;
  TempFolder folder("corvane-labels");
  auto simulator = std::make_unique<printersim::PrinterSimulator>(0, folder.path());
  const int port = simulator->port();
  auto installed = shell::RawPortPrinter::install(*PrinterAddress::parse("tcp://127.0.0.1:" + std::to_string(port)),
                                                  std::chrono::milliseconds(20));
  auto& accessories = kit::AccessoryManager::shared();
  EXPECT_EQ(accessories.connectedAccessories().size(), 1u);
  simulator.reset();
  EXPECT_TRUE(waitUntil(app, [&] { return accessories.connectedAccessories().empty(); }));
  EXPECT_TRUE(app.consoleContains("is not connected: "));
  EXPECT_TRUE(folder.path().empty() || std::filesystem::is_empty(folder.path()))
      << "a port that was only looked at files no label";
  simulator = std::make_unique<printersim::PrinterSimulator>(port, folder.path());
  EXPECT_TRUE(waitUntil(app, [&] { return accessories.connectedAccessories().size() == 1; }));
}

TEST(RawPortPrinter, ADeviceFileTakesTheLabel) {
  testsupport::AppHarness app;
  TempFolder folder("corvane-lp");
  const std::string device = folder.path() + "/lp0";
  std::ofstream(device).close();
  auto installed = shell::RawPortPrinter::install(*PrinterAddress::parse(device));
  ASSERT_EQ(kit::AccessoryManager::shared().connectedAccessories().size(), 1u);
  auto connection = kit::PrinterConnection::make(shell::RawPortPrinter::kSerialNumber);
  ASSERT_TRUE(connection->open());
  EXPECT_FALSE(connection->write("^XA^XZ").error);
  connection->close();
  EXPECT_EQ(contentsOf(device), "^XA^XZ");
}

// Without an adapter, Bluetooth serial says so and the printer is not attached.
TEST(RawPortPrinter, BluetoothSerialWithoutAnAdapterSaysSo) {
  if (std::filesystem::exists("/sys/class/bluetooth") && !std::filesystem::is_empty("/sys/class/bluetooth")) {
    GTEST_SKIP() << "this machine has a Bluetooth adapter";
  }
  testsupport::AppHarness app;
  auto address = *PrinterAddress::parse("bluetooth://00:11:22:33:44:55");
  std::string why;
  EXPECT_EQ(shell::openPrinterPort(address, why), -1);
  EXPECT_EQ(why, "no Bluetooth adapter");
  auto installed = shell::RawPortPrinter::install(address);
  EXPECT_TRUE(kit::AccessoryManager::shared().connectedAccessories().empty());
  EXPECT_TRUE(
      app.consoleContains("The printer bluetooth://00:11:22:33:44:55/1 is not connected: no Bluetooth adapter"));
  auto connection = kit::PrinterConnection::make(shell::RawPortPrinter::kSerialNumber);
  EXPECT_FALSE(connection->open());
  EXPECT_EQ(connection->write("^XA^XZ").error->code, kit::kPrinterErrorNotOpen);
}

// The simulator answers status queries as a printer does and files no label for them.
TEST(PrinterSimulator, AnswersStatusQueriesAndFilesNoLabelForThem) {
  TempFolder folder("corvane-labels");
  printersim::PrinterSimulator printer(0, folder.path());
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(printer.port()));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::send(fd, "~H", 2, 0), 2);
  usleep(50000);
  ASSERT_EQ(::send(fd, "S", 1, 0), 1);  // a query cut between two reads is still one query
  std::string answer;
  char buffer[256];
  while (std::count(answer.begin(), answer.end(), '\x03') < 3) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  EXPECT_EQ(answer.front(), '\x02');
  EXPECT_EQ(answer, printersim::answersTo("~HS"));
  usleep(200000);
  EXPECT_TRUE(printer.labels().empty());
}

}  // namespace
