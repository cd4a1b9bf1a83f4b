#include "RawPortPrinter.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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
#include "kit/foundation/BoundedFile.h"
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

// What the labels' connections and the watcher share: the port, and who is using it.
struct Port {
  PrinterAddress address;
  std::function<void(const std::string&)> say;
  std::function<int(const PrinterAddress&, std::string&)> open;
  // Held by a label from open to close and by a look while it opens and closes the port, so
  // that they never compete for it.
  std::mutex inUse;
  // When a label last went out in full (steady clock, nanoseconds; 0: never).
  std::atomic<int64_t> lastLabelSent{0};

  static int64_t now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
};

// Bytes the kernel still holds for the printer (a socket's send queue), 0 when it cannot tell.
int unsent(int fd) {
  int pending = 0;
  return ::ioctl(fd, TIOCOUTQ, &pending) == 0 ? pending : 0;
}

// A label's connection: opened when the label starts, every byte written, closed after it.
class RawPortConnection : public kit::PrinterConnection {
 public:
  RawPortConnection(std::optional<std::string> serial, std::shared_ptr<Port> port)
      : PrinterConnection(std::move(serial)), port_(std::move(port)) {}
  ~RawPortConnection() override { close(); }

  bool open() override {
    if (fd_ >= 0) return true;
    held_ = std::unique_lock(port_->inUse);  // a look in progress ends within its connect time-out
    std::string why;
    fd_ = port_->open(port_->address, why);
    if (fd_ < 0) {
      held_.unlock();
      port_->say("Label not printed: the printer " + port_->address.describe() + " cannot be reached: " + why);
      return false;
    }
    wrote_ = false;
    failure_.clear();
    return true;
  }
  void close() override {
    if (fd_ < 0) return;
    // The printer gets what the kernel still holds before the port goes, for a while at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeToWaitBeforeClose());
    while (unsent(fd_) > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd_);
    fd_ = -1;
    if (!failure_.empty()) {
      port_->say("Label not printed in full: the printer " + port_->address.describe() +
                 " stopped taking it: " + failure_);
    } else if (wrote_) {
      port_->lastLabelSent = Port::now();
      port_->say("Label sent to the printer " + port_->address.describe());
    }
    if (held_.owns_lock()) held_.unlock();
  }
  bool isOpen() const override { return fd_ >= 0; }

 protected:
  long writeBytes(std::string_view bytes) override {
    const ssize_t n = port_->address.kind == PrinterAddress::Kind::device
                          ? ::write(fd_, bytes.data(), bytes.size())
                          : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      wrote_ = true;
    } else {
      failure_ = n < 0 ? std::strerror(errno) : "it took nothing";
    }
    return static_cast<long>(n);
  }
  void waitMilliseconds(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  std::shared_ptr<Port> port_;
  std::unique_lock<std::mutex> held_;
  int fd_ = -1;
  bool wrote_ = false;
  std::string failure_;
};

// Looks at the printer at once and then every `interval`, on a thread of its own, and attaches
// or detaches the accessory on the main queue when the answer changes.
class Watcher {
 public:
  Watcher(std::shared_ptr<Port> port, std::chrono::milliseconds interval)
      : port_(std::move(port)), interval_(interval), thread_([this] { run(); }) {}
  ~Watcher() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  // Whether the printer answers; `was` when a label holds the port (its outcome says more).
  bool answers(bool was) {
    std::unique_lock busy(port_->inUse, std::try_to_lock);
    if (!busy.owns_lock()) return was;
    const int64_t sent = port_->lastLabelSent;
    if (sent != 0 && Port::now() - sent < std::chrono::nanoseconds(interval_).count()) return true;
    std::string why;
    const int fd = port_->open(port_->address, why);
    if (fd < 0) {
      if (why != lastWhy_) kit::console("The printer " + port_->address.describe() + " is not connected: " + why);
      lastWhy_ = why;
      return false;
    }
    ::close(fd);
    lastWhy_.clear();
    return true;
  }

  void attach() {
    kit::Accessory printer;
    printer.name = "Label printer " + port_->address.describe();
    printer.serialNumber = RawPortPrinter::kSerialNumber;
    printer.protocolStrings = {"com.zebra.rawport"};
    connectionID_ = kit::AccessoryManager::shared().accessoryConnected(printer)->connectionID;
  }

  void run() {
    std::unique_lock lock(mutex_);
    bool attached = false;
    bool first = true;
    while (first || !wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
      first = false;
      lock.unlock();
      const bool now = answers(attached);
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

  std::shared_ptr<Port> port_;
  std::chrono::milliseconds interval_;
  std::string lastWhy_;
  uint64_t connectionID_ = 0;  // main queue only
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

int openDevice(const std::string& path, std::string& why) {
  // Without O_NONBLOCK a FIFO with no reader, or a serial line waiting for its carrier, would
  // hold the caller in open() for good.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat kind {};
  if (::fstat(fd, &kind) != 0 || !S_ISCHR(kind.st_mode)) {
    why = std::string("it is ") + kit::fileKindName(kind.st_mode) + ", not a printer's device file";
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // a label's write waits for the printer
  return fd;
}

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
    case PrinterAddress::Kind::device: return openDevice(address.path, why);
  }
  why = "unknown kind of printer";
  return -1;
}

std::optional<std::string> whyNoPrinter(const PrinterAddress& address) {
  if (address.kind != PrinterAddress::Kind::device) return std::nullopt;
  struct stat kind {};
  if (::stat(address.path.c_str(), &kind) != 0 || S_ISCHR(kind.st_mode)) return std::nullopt;
  return address.path + " is " + kit::fileKindName(kind.st_mode) + ", not a printer's device file";
}

kit::ServiceInstalls RawPortPrinter::install(const PrinterAddress& address, RawPortOptions options) {
  auto port = std::make_shared<Port>();
  port->address = address;
  port->say = options.say ? std::move(options.say) : [](const std::string& line) { kit::console(line); };
  port->open = options.open ? std::move(options.open) : openPrinterPort;
  kit::ServiceInstalls installs;
  installs.add(kit::PrinterConnection::setFactory(
      [port](const std::optional<std::string>& serial) { return std::make_shared<RawPortConnection>(serial, port); }));
  auto watcher = std::make_shared<Watcher>(port, options.interval);
  installs.add(kit::ServiceInstall([watcher]() mutable {
    watcher.reset();
    kit::AccessoryManager::shared().reset();
  }));
  return installs;
}

}  // namespace shell
