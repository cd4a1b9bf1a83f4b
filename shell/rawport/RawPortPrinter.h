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
// while its port accepts a connection, a device file while it can be opened for writing, a
// Bluetooth printer while the machine has an adapter and the printer accepts a connection. A
// watcher looks again every few seconds and reports each change as the accessory notifications
// do, on the main queue.

#include <chrono>
#include <optional>
#include <string>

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
// ("no Bluetooth adapter", "connection refused", ...).
int openPrinterPort(const PrinterAddress& address, std::string& why);

class RawPortPrinter {
 public:
  static constexpr const char* kSerialNumber = "RAWPORT-1";
  // Makes `address` the target of every printer connection and starts watching it, until the
  // guards go. The first look happens before this returns, so a printer that answers is
  // attached by the time the application starts.
  [[nodiscard]] static kit::ServiceInstalls install(const PrinterAddress& address,
                                                    std::chrono::milliseconds interval = std::chrono::seconds(3));
};

}  // namespace shell
