#pragma once

// Label printers for the desk: the application sees a printer attached as an accessory (the
// raw-port protocol) and one Bluetooth LE printer in range (on kit's simulated radio). What
// they are sent is written, byte for byte, to a file per label in the label folder, so a person
// can look at the labels they printed.

#include <memory>
#include <string>

#include "kit/foundation/ServiceSlot.h"

namespace shell {

class DeskPrinters {
 public:
  static constexpr const char* kSerialNumber = "DESK0001";
  static constexpr const char* kBluetoothName = "Desk Label Printer";

  // Installs both printers writing into `folder` (made when missing), until the guards go. With
  // a `printer` named (RawPortPrinter's forms), labels for the accessory printer go to it
  // instead, and it is attached while it answers; a setting that names no printer (mistyped, a
  // FIFO, a regular file) is refused with a notice and leaves the printer detached. With `bluez`,
  // Bluetooth LE is the machine's (BlueZ on the system bus) instead of the simulated printer.
  [[nodiscard]] static kit::ServiceInstalls install(const std::string& folder, const std::string& printer = "",
                                                    bool bluez = false);
  // The file the next label goes to (for tests and the console line).
  static std::string nextLabelPath(const std::string& folder, const std::string& source);
};

}  // namespace shell
