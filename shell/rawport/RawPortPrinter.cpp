#include "RawPortPrinter.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

#include "kit/accessory/AccessoryManager.h"
#include "kit/accessory/PrinterConnection.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"

namespace shell {
namespace {

constexpr int kConnectTimeoutMs = 2000;

// The kernel's Bluetooth socket address (linux/bluetooth.h, rfcomm.h), spelt here so that the
// build needs no Bluetooth headers.
constexpr int kAfBluetooth = 31;
constexpr int kBtProtoRfcomm = 3;
struct RfcommAddress {
  sa_family_t family;
  unsigned char address[6];  // least significant byte first
  uint8_t channel;
};

bool hasBluetoothAdapter() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/bluetooth", error)) {
    if (entry.path().filename().string().rfind("hci", 0) == 0) return true;
  }
  return false;
}

// Connects `fd` within the time-out; false with `why` set otherwise.
bool connectWithin(int fd, const sockaddr* address, socklen_t length, std::string& why) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (::connect(fd, address, length) != 0) {
    if (errno != EINPROGRESS) {
      why = std::strerror(errno);
      return false;
    }
    pollfd waiting{fd, POLLOUT, 0};
    if (::poll(&waiting, 1, kConnectTimeoutMs) <= 0) {
      why = "no answer";
      return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) {
      why = std::strerror(error);
      return false;
    }
  }
  ::fcntl(fd, F_SETFL, flags);
  timeval timeout{10, 0};  // a write that cannot go on for this long has failed
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return true;
}

int openNetwork(const PrinterAddress& address, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (const int error = ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found); error != 0) {
    why = ::gai_strerror(error);
    return -1;
  }
  int fd = -1;
  for (addrinfo* each = found; each; each = each->ai_next) {
    fd = ::socket(each->ai_family, each->ai_socktype | SOCK_CLOEXEC, each->ai_protocol);
    if (fd < 0) continue;
    if (connectWithin(fd, each->ai_addr, each->ai_addrlen, why)) break;
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  return fd;
}

int openBluetooth(const PrinterAddress& address, std::string& why) {
  if (!hasBluetoothAdapter()) {
    why = "no Bluetooth adapter";
    return -1;
  }
  const int fd = ::socket(kAfBluetooth, SOCK_STREAM | SOCK_CLOEXEC, kBtProtoRfcomm);
  if (fd < 0) {
    why = std::string("no Bluetooth serial sockets: ") + std::strerror(errno);
    return -1;
  }
  RfcommAddress target{};
  target.family = kAfBluetooth;
  for (int i = 0; i < 6; ++i) {
    target.address[5 - i] = static_cast<unsigned char>(
        std::stoi(address.bluetoothAddress.substr(static_cast<size_t>(i) * 3, 2), nullptr, 16));
  }
  target.channel = static_cast<uint8_t>(address.channel);
  if (!connectWithin(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target, why)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A label's connection: opened when the label starts, every byte written, closed after it.
class RawPortConnection : public kit::PrinterConnection {
 public:
  RawPortConnection(std::optional<std::string> serial, PrinterAddress address)
      : PrinterConnection(std::move(serial)), address_(std::move(address)) {}
  ~RawPortConnection() override { close(); }

  bool open() override {
    if (fd_ >= 0) return true;
    std::string why;
    fd_ = openPrinterPort(address_, why);
    if (fd_ < 0) kit::console("The printer " + address_.describe() + " cannot be reached: " + why);
    return fd_ >= 0;
  }
  void close() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
  }
  bool isOpen() const override { return fd_ >= 0; }

 protected:
  long writeBytes(std::string_view bytes) override {
    const ssize_t n = address_.kind == PrinterAddress::Kind::device
                          ? ::write(fd_, bytes.data(), bytes.size())
                          : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return static_cast<long>(n);
  }
  void waitMilliseconds(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  PrinterAddress address_;
  int fd_ = -1;
};

// Looks at the printer every `interval` on a thread of its own and attaches or detaches the
// accessory on the main queue when the answer changes.
class Watcher {
 public:
  Watcher(PrinterAddress address, std::chrono::milliseconds interval)
      : address_(std::move(address)), interval_(interval) {
    if (answers()) attach();
    thread_ = std::thread([this] { run(); });
  }
  ~Watcher() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  bool answers() {
    std::string why;
    const int fd = openPrinterPort(address_, why);
    if (fd < 0) {
      if (why != lastWhy_) kit::console("The printer " + address_.describe() + " is not connected: " + why);
      lastWhy_ = why;
      return false;
    }
    ::close(fd);
    lastWhy_.clear();
    return true;
  }

  void attach() {
    kit::Accessory printer;
    printer.name = "Label printer " + address_.describe();
    printer.serialNumber = RawPortPrinter::kSerialNumber;
    printer.protocolStrings = {"com.zebra.rawport"};
    connectionID_ = kit::AccessoryManager::shared().accessoryConnected(printer)->connectionID;
  }

  void run() {
    std::unique_lock lock(mutex_);
    bool attached = connectionID_ != 0;
    while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
      lock.unlock();
      const bool now = answers();
      lock.lock();
      if (now == attached || stopping_) continue;
      attached = now;
      kit::MainQueue::main().async([this, now, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        if (now) {
          attach();
        } else {
          kit::AccessoryManager::shared().accessoryDisconnected(connectionID_);
          connectionID_ = 0;
        }
      });
    }
  }

  PrinterAddress address_;
  std::chrono::milliseconds interval_;
  std::string lastWhy_;
  uint64_t connectionID_ = 0;  // main queue only (and the constructor)
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

std::optional<PrinterAddress> PrinterAddress::parse(const std::string& text) {
  static const std::regex network(R"(tcp://([A-Za-z0-9.\-]+|\[[0-9A-Fa-f:]+\])(?::([0-9]{1,5}))?/?)");
  static const std::regex bluetooth(R"(bluetooth://((?:[0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2})(?:/([0-9]{1,2}))?)");
  std::smatch match;
  PrinterAddress address;
  if (std::regex_match(text, match, network)) {
    address.kind = Kind::network;
    address.host = match[1].str();
    if (address.host.front() == '[') address.host = address.host.substr(1, address.host.size() - 2);
    if (match[2].matched) address.port = std::stoi(match[2].str());
    if (address.port < 1 || address.port > 65535) return std::nullopt;
    return address;
  }
  if (std::regex_match(text, match, bluetooth)) {
    address.kind = Kind::bluetooth;
    address.bluetoothAddress = match[1].str();
    if (match[2].matched) address.channel = std::stoi(match[2].str());
    if (address.channel < 1 || address.channel > 30) return std::nullopt;
    return address;
  }
  if (text.size() > 1 && text.front() == '/') {
    address.kind = Kind::device;
    address.path = text;
    return address;
  }
  return std::nullopt;
}

std::string PrinterAddress::describe() const {
  switch (kind) {
    case Kind::network: return "tcp://" + host + ":" + std::to_string(port);
    case Kind::device: return path;
    case Kind::bluetooth: return "bluetooth://" + bluetoothAddress + "/" + std::to_string(channel);
  }
  return "";
}

int openPrinterPort(const PrinterAddress& address, std::string& why) {
  switch (address.kind) {
    case PrinterAddress::Kind::network: return openNetwork(address, why);
    case PrinterAddress::Kind::bluetooth: return openBluetooth(address, why);
    case PrinterAddress::Kind::device: {
      const int fd = ::open(address.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) why = std::strerror(errno);
      return fd;
    }
  }
  why = "unknown kind of printer";
  return -1;
}

kit::ServiceInstalls RawPortPrinter::install(const PrinterAddress& address, std::chrono::milliseconds interval) {
  kit::ServiceInstalls installs;
  installs.add(kit::PrinterConnection::setFactory([address](const std::optional<std::string>& serial) {
    return std::make_shared<RawPortConnection>(serial, address);
  }));
  auto watcher = std::make_shared<Watcher>(address, interval);
  installs.add(kit::ServiceInstall([watcher]() mutable {
    watcher.reset();
    kit::AccessoryManager::shared().reset();
  }));
  return installs;
}

}  // namespace shell
