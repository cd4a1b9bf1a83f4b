/*
 * install registers a factory that holds the printer only weakly, so a factory call after the
 * printer is gone yields nullptr; each call adds a record and a Connection that indexes into it.
 * Every connection shares the printer's mutex, records, received buffer and event log, so writes
 * from any queue land in one order. open checks the serial number and the fail switch, writeBytes
 * applies the shared accept limit, and close counts only after a successful open.
 */
#include "support/fakes/FakePrinter.h"

#include <algorithm>

namespace kit {

class FakePrinter::Connection : public PrinterConnection {
 public:
  Connection(std::shared_ptr<FakePrinter> printer, size_t index, std::optional<std::string> serial)
      : PrinterConnection(std::move(serial)), printer_(std::move(printer)), index_(index) {}

  bool open() override {
    auto& p = *printer_;
    std::lock_guard lock(p.mutex_);
    auto& record = p.records_[index_];
    // Timings are captured on every open call, even one that then fails, so a test sees the
    // settings applied before opening.
    record.timingsAtOpen = PrinterTimings{timeToWaitAfterWrite(), timeToWaitBeforeClose()};
    // With no printer serial any connection is reachable, even one without a serial; otherwise the
    // connection's serial must be present and equal.
    const bool reachable = !p.serial_ || (serialNumber() && *serialNumber() == *p.serial_);
    open_ = reachable && !p.openFails_;
    // Once any open succeeds, opened stays true through later failed opens.
    record.opened = record.opened || open_;
    p.events_.push_back((open_ ? "open " : "open failed ") + std::to_string(index_ + 1));
    return open_;
  }

  void close() override {
    auto& p = *printer_;
    std::lock_guard lock(p.mutex_);
    // Closing a connection that never opened, or closing it twice, records nothing.
    if (!open_) return;
    open_ = false;
    p.records_[index_].closed = true;
    p.events_.push_back("close " + std::to_string(index_ + 1));
  }

  bool isOpen() const override {
    std::lock_guard lock(printer_->mutex_);
    return open_;
  }

 protected:
  long writeBytes(std::string_view bytes) override {
    auto& p = *printer_;
    std::lock_guard lock(p.mutex_);
    size_t room = bytes.size();
    // Room left under the limit, clamped at zero: a limit of 1500 with 1024 already received lets
    // 476 bytes of a 1024-byte write through, and the next write gets 0.
    if (p.acceptLimit_) room = std::min(room, *p.acceptLimit_ - std::min(*p.acceptLimit_, p.received_.size()));
    if (room == 0) {
      p.events_.push_back("write refused " + std::to_string(index_ + 1));
      return 0;
    }
    p.received_.append(bytes.substr(0, room));
    p.records_[index_].received.append(bytes.substr(0, room));
    p.events_.push_back("write " + std::to_string(index_ + 1) + " " + std::to_string(room));
    return static_cast<long>(room);
  }

  void waitMilliseconds(int ms) override {
    std::lock_guard lock(printer_->mutex_);
    printer_->events_.push_back("wait " + std::to_string(index_ + 1) + " " + std::to_string(ms));
  }

 private:
  std::shared_ptr<FakePrinter> printer_;
  size_t index_;
  bool open_ = false;  // guarded by the printer's mutex
};

ServiceInstall FakePrinter::install() {
  std::weak_ptr<FakePrinter> weak = weak_from_this();
  return PrinterConnection::setFactory(
      [weak](const std::optional<std::string>& serial) -> std::shared_ptr<PrinterConnection> {
        auto p = weak.lock();
        return p ? p->makeConnection(serial) : nullptr;
      });
}

std::shared_ptr<PrinterConnection> FakePrinter::makeConnection(const std::optional<std::string>& serial) {
  size_t index;
  {
    std::lock_guard lock(mutex_);
    index = records_.size();
    records_.push_back(ConnectionRecord{serial, std::nullopt, false, false, {}});
    events_.push_back("make " + std::to_string(index + 1) + " " + serial.value_or("-"));
  }
  return std::make_shared<Connection>(shared_from_this(), index, serial);
}

void FakePrinter::setSerialNumber(std::optional<std::string> serial) {
  std::lock_guard lock(mutex_);
  serial_ = std::move(serial);
}

void FakePrinter::setOpenFails(bool fails) {
  std::lock_guard lock(mutex_);
  openFails_ = fails;
}

void FakePrinter::setAcceptLimit(std::optional<size_t> bytes) {
  std::lock_guard lock(mutex_);
  acceptLimit_ = bytes;
}

std::vector<FakePrinter::ConnectionRecord> FakePrinter::connections() const {
  std::lock_guard lock(mutex_);
  return records_;
}

Data FakePrinter::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::string> FakePrinter::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

}  // namespace kit
