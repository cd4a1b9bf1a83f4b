// The desk's raw-port label printer and the printer simulator: the printer named in the
// settings, labels written to it through kit's printer connections, its attachment while it
// answers, and what the simulator files and answers.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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

// What the printer said to a person, gathered from any thread.
struct Said {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    };
  }
  shell::RawPortOptions options() {
    shell::RawPortOptions o;
    o.say = sink();
    return o;
  }
  std::string last() {
    std::lock_guard lock(mutex);
    return lines.empty() ? std::string() : lines.back();
  }
};

// A pseudo-terminal: a character device, as a USB printer's is, whose other end the test reads.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    path = ::ptsname(master);
    const int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    keep = slave;  // held, so the line keeps its raw settings
  }
  ~Pty() {
    ::close(keep);
    ::close(master);
  }
  std::string read(size_t count) {
    std::string got;
    char buffer[256];
    while (got.size() < count) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  int master = -1;
  int keep = -1;
  std::string path;
};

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
  Said said;
  const std::string address = "tcp://127.0.0.1:" + std::to_string(printer.port());
  auto installed = shell::RawPortPrinter::install(*PrinterAddress::parse(address), said.options());
  ASSERT_TRUE(waitUntil(app, [] { return kit::AccessoryManager::shared().connectedAccessories().size() == 1; }))
      << "a printer whose port answers is attached";
  auto accessories = kit::AccessoryManager::shared().connectedAccessories();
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
  EXPECT_EQ(said.last(), "Label sent to the printer " + address);
}

// A label that cannot go says why, for a person to read.
TEST(RawPortPrinter, ALabelThatCannotGoSaysWhy) {
  testsupport::AppHarness app;
  int port = 0;
  {
    TempFolder folder("corvane-labels");
    printersim::PrinterSimulator gone(0, folder.path());
    port = gone.port();
  }
  Said said;
  const std::string address = "tcp://127.0.0.1:" + std::to_string(port);
  auto installed = shell::RawPortPrinter::install(*PrinterAddress::parse(address), said.options());
  auto connection = kit::PrinterConnection::make(shell::RawPortPrinter::kSerialNumber);
  EXPECT_FALSE(connection->open());
  EXPECT_EQ(said.last().rfind("Label not printed: the printer " + address + " cannot be reached: ", 0), 0u)
      << said.last();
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
  EXPECT_TRUE(waitUntil(app, [&] { return accessories.connectedAccessories().size() == 1; }));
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
  Pty device;
  ASSERT_FALSE(shell::whyNoPrinter(*PrinterAddress::parse(device.path)));
  auto installed = shell::RawPortPrinter::install(*PrinterAddress::parse(device.path));
  ASSERT_TRUE(waitUntil(app, [] { return kit::AccessoryManager::shared().connectedAccessories().size() == 1; }));
  auto connection = kit::PrinterConnection::make(shell::RawPortPrinter::kSerialNumber);
  connection->setTimeToWaitAfterWrite(1);
  ASSERT_TRUE(connection->open());
  EXPECT_FALSE(connection->write("^XA^XZ").error);
  connection->close();
  EXPECT_EQ(device.read(6), "^XA^XZ");
}

// A path that is no printer's device is refused at once, without waiting on it: a FIFO with no
// reader would hold open() for good.
TEST(RawPortPrinter, APathThatIsNoDeviceIsRefusedWithoutWaiting) {
  TempFolder folder("corvane-lp");
  const std::string fifo = folder.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = folder.path() + "/file";
  std::ofstream(file).close();
  struct Case {
    std::string path;
    std::string kind;
  };
  const Case cases[] = {{fifo, "a FIFO"}, {file, "a regular file"}, {folder.path(), "a folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto address = *PrinterAddress::parse(c.path);
    EXPECT_EQ(shell::whyNoPrinter(address), c.path + " is " + c.kind + ", not a printer's device file");
    auto opening = std::async(std::launch::async, [address] {
      std::string why;
      return std::pair(shell::openPrinterPort(address, why), why);
    });
    if (opening.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the stuck open() go
      opening.wait();
      ::close(reader);
      ADD_FAILURE() << "open() waited on " << c.kind;
      continue;
    }
    auto [fd, why] = opening.get();
    EXPECT_EQ(fd, -1);
    if (fd >= 0) ::close(fd);
  }
  EXPECT_FALSE(shell::whyNoPrinter(*PrinterAddress::parse(folder.path() + "/not-plugged-in")))
      << "a device that is not there yet is a printer switched off";
}

// The watcher's looks never compete with a label for the port: none while a label is written, a
// label that starts during a look waits for it, and the first look delays nothing.
TEST(RawPortPrinter, LooksNeverCompeteWithALabel) {
  testsupport::AppHarness app;
  std::atomic<int> using_{0};
  std::atomic<int> mostAtOnce{0};
  std::atomic<int> looksDuringLabel{0};
  std::atomic<bool> labelOpen{false};
  std::atomic<std::thread::id> labelThread{};
  auto open = [&](const PrinterAddress&, std::string&) {
    const int now = ++using_;
    mostAtOnce = std::max(mostAtOnce.load(), now);
    if (labelOpen && std::this_thread::get_id() != labelThread.load()) ++looksDuringLabel;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a printer slow to answer
    --using_;
    return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  };
  const auto started = std::chrono::steady_clock::now();
  shell::RawPortOptions options;
  options.interval = std::chrono::milliseconds(10);
  options.open = open;
  auto installed = shell::RawPortPrinter::install(*PrinterAddress::parse("/dev/usb/lp0"), std::move(options));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150))
      << "the first look runs on the watcher's thread";
  ASSERT_TRUE(waitUntil(app, [] { return kit::AccessoryManager::shared().connectedAccessories().size() == 1; }));

  // Started while a look is most likely under way (each takes 150 of every 160 ms).
  std::thread label([&] {
    labelThread = std::this_thread::get_id();
    auto connection = kit::PrinterConnection::make(shell::RawPortPrinter::kSerialNumber);
    connection->setTimeToWaitAfterWrite(100);
    connection->setTimeToWaitBeforeClose(0);
    ASSERT_TRUE(connection->open());
    labelOpen = true;
    EXPECT_FALSE(connection->write(std::string(3 * 1024, 'x')).error);  // three pieces, 300 ms
    labelOpen = false;
    connection->close();
  });
  label.join();
  EXPECT_EQ(mostAtOnce, 1) << "a look and a label held the port together";
  EXPECT_EQ(looksDuringLabel, 0);
  EXPECT_EQ(kit::AccessoryManager::shared().connectedAccessories().size(), 1u);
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
  EXPECT_TRUE(waitUntil(app, [&] {
    return app.consoleContains("The printer bluetooth://00:11:22:33:44:55/1 is not connected: no Bluetooth adapter");
  }));
  EXPECT_TRUE(kit::AccessoryManager::shared().connectedAccessories().empty());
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
