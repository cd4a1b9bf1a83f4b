/*
 * Holds the process-wide connection factory behind a mutex and builds the chunked write on the
 * subclass's writeBytes and waitMilliseconds. make falls back to a connection that never opens,
 * both when no factory is installed and when the factory returns null.
 */
#include "kit/accessory/PrinterConnection.h"

#include <algorithm>
#include <mutex>

namespace kit {
namespace {

// Never opens, so write on it always fails with not-open.
class UnavailablePrinterConnection : public PrinterConnection {
 public:
  using PrinterConnection::PrinterConnection;
  bool open() override { return false; }
  void close() override {}
  bool isOpen() const override { return false; }

 protected:
  long writeBytes(std::string_view) override { return 0; }
  void waitMilliseconds(int) override {}
};

std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}
PrinterConnection::Factory& factory() {
  static PrinterConnection::Factory* f = new PrinterConnection::Factory();
  return *f;
}

}  // namespace

std::shared_ptr<PrinterConnection> PrinterConnection::make(const std::optional<std::string>& serialNumber) {
  Factory make;
  {
    std::lock_guard lock(factoryMutex());
    // The factory is copied under the lock and called outside it, so a slow factory never holds
    // the lock and a concurrent setFactory cannot change it mid-call.
    make = factory();
  }
  std::shared_ptr<PrinterConnection> connection = make ? make(serialNumber) : nullptr;
  return connection ? connection : std::make_shared<UnavailablePrinterConnection>(serialNumber);
}

ServiceInstall PrinterConnection::setFactory(Factory f) {
  auto swap = [](Factory next) {
    std::lock_guard lock(factoryMutex());
    return std::exchange(factory(), std::move(next));
  };
  // The new factory takes effect at once, and the guard puts back the one it replaced, so nested
  // installs unwind in reverse order.
  return ServiceInstall([swap, previous = swap(std::move(f))] { swap(previous); });
}

PrinterWriteResult PrinterConnection::write(const Data& data) {
  if (!isOpen()) return {-1, PrinterError{kPrinterErrorNotOpen, "The connection to the printer is not open"}};
  std::string_view rest = data;
  long total = 0;
  while (!rest.empty()) {
    // For example, 2500 bytes go as pieces of 1024, 1024 and 452, with a wait after each.
    std::string_view piece = rest.substr(0, std::min(rest.size(), kMaxPieceSize));
    rest.remove_prefix(piece.size());
    while (!piece.empty()) {
      const long n = writeBytes(piece);
      // A failure reports -1, dropping the count of bytes already sent.
      if (n <= 0) return {-1, PrinterError{kPrinterErrorWriteFailed, "The printer took no byte of the data"}};
      // A partial write loops on the rest of the piece, and a count larger than the piece is
      // clamped to it.
      const auto taken = std::min(static_cast<size_t>(n), piece.size());
      piece.remove_prefix(taken);
      total += static_cast<long>(taken);
    }
    waitMilliseconds(timeToWaitAfterWrite());
  }
  return {total, std::nullopt};
}

}  // namespace kit
