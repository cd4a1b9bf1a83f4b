#pragma once

// A label printer that tests talk to through PrinterConnection. install() makes it the target
// of every new connection until the guard goes; it records each connection (its serial number and
// the timing settings it had when opened), opens, the bytes it accepted in order, the waits
// between pieces and the closes, as event lines:
//   "make 1 XXZQ1234", "open 1", "write 1 1024", "wait 1 600", "close 1"
// (the number is the connection's, counted from 1; "-" stands for no serial number). It can
// refuse to open, and stop accepting bytes after a given count.
//
// Writes may come from background queues; the record is safe to read from the test thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/accessory/PrinterConnection.h"

namespace kit {

struct PrinterTimings {
  int timeToWaitAfterWrite = 0;
  int timeToWaitBeforeClose = 0;
  friend bool operator==(const PrinterTimings&, const PrinterTimings&) = default;
};

class FakePrinter : public std::enable_shared_from_this<FakePrinter> {
 public:
  // A printer that answers to `serialNumber`.
  explicit FakePrinter(std::optional<std::string> serialNumber = "XXZQ1234") : serial_(std::move(serialNumber)) {}
  // Makes this printer the connection factory until the guard goes.
  [[nodiscard]] ServiceInstall install();

  struct ConnectionRecord {
    std::optional<std::string> serialNumber;
    std::optional<PrinterTimings> timingsAtOpen;  // set when open() was called
    bool opened = false;                          // open() succeeded
    bool closed = false;
    Data received;
  };

  // Connections open only with this printer's serial number; nullopt: with any, even none.
  void setSerialNumber(std::optional<std::string> serial);
  void setOpenFails(bool fails);
  // After this many bytes in total the printer takes no more; nullopt: no limit.
  void setAcceptLimit(std::optional<size_t> bytes);

  std::vector<ConnectionRecord> connections() const;
  // Every byte accepted, over all connections, in order.
  Data received() const;
  std::vector<std::string> events() const;

 private:
  class Connection;
  std::shared_ptr<PrinterConnection> makeConnection(const std::optional<std::string>& serial);

  mutable std::mutex mutex_;
  std::optional<std::string> serial_;
  bool openFails_ = false;
  std::optional<size_t> acceptLimit_;
  std::vector<ConnectionRecord> records_;
  Data received_;
  std::vector<std::string> events_;
};

}  // namespace kit
