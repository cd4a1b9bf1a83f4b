/*
 * Tracks whether a label printer accessory is attached and sends label bytes to it. A single
 * instance, made by shared(), learns the printer's serial number from the accessories already
 * connected and then from the system's connect and disconnect notifications, and tells a weakly
 * held delegate when the attached state changes. Each label gets a new connection built from the
 * current serial number, stored as the latest connection, and then opened, written and closed as
 * one task on a serial queue. mutex_ guards the serial number, the latest connection and the
 * delegate, while isConnected_ is an atomic read and written outside that lock.
 */
#include "printing/PrintManager.h"

#include <algorithm>
#include <any>
#include <utility>

#include "kit/accessory/AccessoryManager.h"
#include "kit/accessory/PrinterConnection.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DispatchQueue.h"
#include "model/SharedInstances.h"

namespace {

// The printer's timing settings, in milliseconds, applied to every connection in this order.
// A label connection never reads, so it has no read timings to set.
void applyTimings(kit::PrinterConnection& connection) {
  connection.setTimeToWaitAfterWrite(600);
  connection.setTimeToWaitBeforeClose(5000);
}

// A function-local static, so it is built on first use and its construction is thread-safe. It
// guards only the shared slot, not the instance's own mutex_.
std::mutex& sharedMutex() {
  static std::mutex mutex;
  return mutex;
}

// Made with new and never deleted, so the slot's destructor never runs at exit and the slot stays
// usable during static teardown.
std::shared_ptr<PrintManager>& sharedSlot() {
  static auto* slot = new std::shared_ptr<PrintManager>();
  return *slot;
}

// The pointer form of any_cast yields null on a type mismatch instead of throwing. The
// notification's object is tried first, then the userInfo entry, and a missing or wrongly typed
// value gives nullptr.
std::shared_ptr<kit::Accessory> accessoryOf(const kit::Notification& notification) {
  if (const auto* accessory = std::any_cast<std::shared_ptr<kit::Accessory>>(&notification.object)) return *accessory;
  auto entry = notification.userInfo.find(kit::kAccessoryKey);
  if (entry == notification.userInfo.end()) return nullptr;
  if (const auto* accessory = std::any_cast<std::shared_ptr<kit::Accessory>>(&entry->second)) return *accessory;
  return nullptr;
}

}  // namespace

std::shared_ptr<PrintManager> PrintManager::shared() {
  std::shared_ptr<PrintManager> made;
  {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (slot) return slot;
    // The constructor runs while the lock is held, so a second caller waits and then gets this
    // same instance. new is used because the constructor is private.
    slot.reset(new PrintManager());
    made = slot;
  }
  // Only the call that made an instance registers a reset. After a reset, the next shared() call
  // makes a fresh instance and registers again.
  registerSharedInstanceReset("PrintManager", [] {
    // dropped is declared before the lock, so the lock is released first and the old manager is
    // destroyed outside sharedMutex().
    std::shared_ptr<PrintManager> dropped;
    std::lock_guard lock(sharedMutex());
    dropped = std::exchange(sharedSlot(), nullptr);
  });
  return made;
}

PrintManager::PrintManager() {
  manager_ = &kit::AccessoryManager::shared();
  writeQueue_ = kit::DispatchQueue::makeSerial("PrintManager.labelWrites");
  // Runs before any delegate can be set, so a printer found here sets the state without notifying
  // anyone.
  findConnectedPrinter();
  auto& center = kit::NotificationCenter::defaultCenter();
  disconnectNotificationObserver_ =
      center.addObserver(kit::kAccessoryDidDisconnectNotification,
                         [this](const kit::Notification& notification) { accessoryDisconnected(notification); });
  connectedNotificationObserver_ =
      center.addObserver(kit::kAccessoryDidConnectNotification,
                         [this](const kit::Notification& notification) { accessoryConnected(notification); });
  manager_->registerForLocalNotifications();
}

PrintManager::~PrintManager() {
  disconnectNotificationObserver_.reset();
  connectedNotificationObserver_.reset();
}

bool PrintManager::speaksPrinterProtocol(const kit::Accessory& accessory) {
  return std::ranges::find(accessory.protocolStrings, std::string(kPrinterProtocol)) != accessory.protocolStrings.end();
}

std::optional<std::string> PrintManager::serialNumber() const {
  std::lock_guard lock(mutex_);
  return serialNumber_;
}

std::shared_ptr<kit::PrinterConnection> PrintManager::printerConnection() const {
  std::lock_guard lock(mutex_);
  return printerConnection_;
}

void PrintManager::setConnectionDelegate(std::weak_ptr<EAAccessoryManagerConnectionStatusDelegate> delegate) {
  std::lock_guard lock(mutex_);
  connectionDelegate_ = std::move(delegate);
}

// The last printer in the system's list is the one labels go to. No connection is opened here:
// each label opens its own.
void PrintManager::findConnectedPrinter() {
  // The loop keeps the last match: with printers A then B listed, B is chosen.
  std::shared_ptr<kit::Accessory> printer;
  for (const auto& accessory : manager_->connectedAccessories()) {
    if (speaksPrinterProtocol(*accessory)) printer = accessory;
  }
  // With no printer, the serial number and isConnected_ keep their current values, which are false
  // and empty at start.
  if (!printer) return;
  {
    std::lock_guard lock(mutex_);
    serialNumber_ = printer->serialNumber;
  }
  isConnected_ = true;
}

void PrintManager::changeConnectionStatus(bool connected) {
  // Set before the delegate is called, so the delegate reads the new value from isConnected().
  isConnected_ = connected;
  std::shared_ptr<EAAccessoryManagerConnectionStatusDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    delegate = connectionDelegate_.lock();
  }
  // Called outside mutex_, so the delegate can call serialNumber() or printerConnection() without
  // blocking on the non-recursive mutex.
  if (delegate) delegate->connectionStatusChanged();
}

void PrintManager::accessoryConnected(const kit::Notification& notification) {
  auto accessory = accessoryOf(notification);
  // Accessories that do not speak the printer protocol change nothing.
  if (!accessory || !speaksPrinterProtocol(*accessory)) return;
  {
    std::lock_guard lock(mutex_);
    serialNumber_ = accessory->serialNumber;
  }
  changeConnectionStatus(true);
}

// Another printer may still be attached; labels then go to it.
void PrintManager::accessoryDisconnected(const kit::Notification& notification) {
  auto accessory = accessoryOf(notification);
  if (!accessory || !speaksPrinterProtocol(*accessory)) return;
  std::shared_ptr<kit::Accessory> remaining;
  for (const auto& other : manager_->connectedAccessories()) {
    if (speaksPrinterProtocol(*other)) remaining = other;
  }
  // If no printer remains, serialNumber_ keeps the departed printer's value and only isConnected_
  // drops to false.
  if (remaining) {
    std::lock_guard lock(mutex_);
    serialNumber_ = remaining->serialNumber;
  }
  changeConnectionStatus(remaining != nullptr);
}

void PrintManager::printLabelData(const kit::Data& bytes) {
  // serialNumber() takes mutex_ itself, so it is called before the lock below. It may be empty if
  // no printer has been seen.
  auto connection = kit::PrinterConnection::make(serialNumber());
  applyTimings(*connection);
  {
    std::lock_guard lock(mutex_);
    // Replaces the previous label's connection. That earlier connection lives on in its own queued
    // task until the task ends.
    printerConnection_ = connection;
  }
  sendToPrinter(std::move(connection), bytes);
}

void PrintManager::sendToPrinter(std::shared_ptr<kit::PrinterConnection> connection, kit::Data bytes) {
  // The closure holds its own shared_ptr and the moved bytes, so both outlive this call and the
  // caller's buffer.
  writeQueue_->async([connection = std::move(connection), bytes = std::move(bytes)] { writeData(connection, bytes); });
}

// On the write queue: one label at a time, from open to close.
void PrintManager::writeData(const std::shared_ptr<kit::PrinterConnection>& connection, const kit::Data& bytes) {
  if (!connection) return;
  connection->open();  // a failed open shows up as the write's not-open error
  auto result = connection->write(bytes);
  if (result.error) kit::console("Error executing data writing " + result.error->description);
  connection->close();
}
