#pragma once

// The desk's label printer, named in the settings and reached as a raw port:
//
//   tcp://HOST:PORT              a network printer (port 9100 when none is given)
//   /dev/usb/lp0                 a device file (any absolute path): a USB or parallel printer
//   bluetooth://AA:BB:CC:DD:EE:FF[/CHANNEL]
//                                Bluetooth serial (RFCOMM, channel 1 when none is given)
//
// Installed, it is what every kit::PrinterConnection reaches, and it appears to the application
// as an accessory speaking the printer's protocol for as long as it answers: a network printer
// while its port accepts a connection, a device file while it is a character device that can be
// opened for writing, a Bluetooth printer while the machine has an adapter and the printer
// accepts a connection. A watcher on a thread of its own looks at once and again every few
// seconds, and reports each change as the accessory notifications do, on the main queue. It
// never competes with a label: while a label is being written the look is skipped (a USB printer
// takes one open at a time, and each look pages a Bluetooth printer), a label written in full
// counts as a sign of life, and a label that starts while a look runs waits for it to end.
//
// Each label says what became of it (sent to the printer, or why not) through `say`.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "kit/foundation/ServiceSlot.h"

namespace shell {

struct PrinterAddress {
  enum class Kind { network, device, bluetooth };
  Kind kind = Kind::network;
  std::string host;              // network
  int port = 9100;               // network
  std::string path;              // device
  std::string bluetoothAddress;  // bluetooth, "AA:BB:CC:DD:EE:FF"
  int channel = 1;               // bluetooth

  // Nothing for text of none of the three forms.
  static std::optional<PrinterAddress> parse(const std::string& text);
  std::string describe() const;
};

// Opens the printer's port: a file descriptor to write the label to, or -1 with `why` set
// ("no Bluetooth adapter", "connection refused", ...). Never waits on a device file: a path that
// is no character device (a FIFO, a regular file) is refused.
int openPrinterPort(const PrinterAddress& address, std::string& why);

// Why `address` can be no printer, found without waiting on anything: a device path that exists
// and is not a character device ("is a FIFO, not a printer's device file"). Nothing when it may
// be one (a device path that does not exist yet is a printer not plugged in).
std::optional<std::string> whyNoPrinter(const PrinterAddress& address);

struct RawPortOptions {
  std::chrono::milliseconds interval = std::chrono::seconds(3);
  // Tells a person what became of each label; the console when empty. Any thread.
  std::function<void(const std::string&)> say;
  // How a look and a label open the port; openPrinterPort when empty (tests put a slow one).
  std::function<int(const PrinterAddress&, std::string& why)> open;
};

class RawPortPrinter {
 public:
  static constexpr const char* kSerialNumber = "RAWPORT-1";
  // Makes `address` the target of every printer connection and starts watching it, until the
  // guards go. The first look runs on the watcher's thread, so a printer that is switched off
  // delays nothing; one that answers is attached a moment after the start.
  [[nodiscard]] static kit::ServiceInstalls install(const PrinterAddress& address, RawPortOptions options = {});
  [[nodiscard]] static kit::ServiceInstalls install(const PrinterAddress& address, std::chrono::milliseconds interval) {
    RawPortOptions options;
    options.interval = interval;
    return install(address, std::move(options));
  }
};

}  // namespace shell
