#pragma once

// A byte connection to a label printer attached as an accessory, addressed by the accessory's
// serial number. Connections are made through a settable factory: the shell's makes RFCOMM or
// raw-TCP connections, tests install a FakePrinter. Until a factory is set, connections never
// open.
//
// write() sends the whole buffer unchanged and in order, in pieces of at most 1024 bytes, and
// waits timeToWaitAfterWrite milliseconds after each piece; it blocks, so it belongs on a
// background queue. It fails with "not-open" when the connection is not open and with
// "write-failed" when no byte of a piece can be written.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Data.h"
#include "kit/foundation/ServiceSlot.h"

namespace kit {

inline constexpr const char* kPrinterErrorNotOpen = "not-open";
inline constexpr const char* kPrinterErrorWriteFailed = "write-failed";

struct PrinterError {
  std::string code;  // kPrinterErrorNotOpen or kPrinterErrorWriteFailed
  std::string description;
  friend bool operator==(const PrinterError&, const PrinterError&) = default;
};

struct PrinterWriteResult {
  long bytesWritten = 0;  // -1 with an error
  std::optional<PrinterError> error;
};

class PrinterConnection {
 public:
  static constexpr size_t kMaxPieceSize = 1024;
  using Factory = std::function<std::shared_ptr<PrinterConnection>(const std::optional<std::string>& serialNumber)>;

  // A new, closed connection from the installed factory.
  static std::shared_ptr<PrinterConnection> make(const std::optional<std::string>& serialNumber);
  // Until the guard goes; nullptr means the default (connections that never open).
  [[nodiscard]] static ServiceInstall setFactory(Factory factory);

  explicit PrinterConnection(std::optional<std::string> serialNumber) : serialNumber_(std::move(serialNumber)) {}
  virtual ~PrinterConnection() = default;
  PrinterConnection(const PrinterConnection&) = delete;
  PrinterConnection& operator=(const PrinterConnection&) = delete;

  const std::optional<std::string>& serialNumber() const { return serialNumber_; }

  // Timing settings, in milliseconds. A connection only writes, so only the waits around writing
  // and closing have a meaning: after each piece, and before closing, for what the connection
  // still holds to reach the printer (at most this long).
  int timeToWaitAfterWrite() const { return timeToWaitAfterWrite_; }
  void setTimeToWaitAfterWrite(int ms) { timeToWaitAfterWrite_ = ms; }
  int timeToWaitBeforeClose() const { return timeToWaitBeforeClose_; }
  void setTimeToWaitBeforeClose(int ms) { timeToWaitBeforeClose_ = ms; }

  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  PrinterWriteResult write(const Data& data);

 protected:
  // Writes from the start of `bytes`; returns how many were taken (0 or less: none could be).
  virtual long writeBytes(std::string_view bytes) = 0;
  // Waits `ms` milliseconds between pieces (a real connection sleeps; a fake records).
  virtual void waitMilliseconds(int ms) = 0;

 private:
  std::optional<std::string> serialNumber_;
  int timeToWaitAfterWrite_ = 50;
  int timeToWaitBeforeClose_ = 0;
};

}  // namespace kit
