#pragma once

// The one label-printer manager. It knows whether a label printer is attached as a Bluetooth
// accessory (one that speaks "com.zebra.rawport") and sends a downloaded label file to it,
// unchanged:
//
//   auto printManager = PrintManager::shared();   // a screen keeps it from its creation
//   if (printManager->isConnected()) printManager->printLabelData(bytes);
//
// Only accessories that speak the printer's protocol count: a headset coming or going changes
// nothing. The printer's serial number is taken when it is found at start or when it connects
// later. Each label goes over a fresh connection that is opened, written and closed on the
// manager's own serial background queue, so two labels never interleave and a slow printer
// never holds the main thread. Write errors go to the console only; nothing is shown.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/foundation/Data.h"
#include "kit/foundation/NotificationCenter.h"

namespace kit {
class AccessoryManager;
class DispatchQueue;
class PrinterConnection;
struct Accessory;
}  // namespace kit

// Told that the manager's isConnected() changed. Screens that show printing adopt it; the
// manager keeps its delegate weakly.
class EAAccessoryManagerConnectionStatusDelegate {
 public:
  virtual ~EAAccessoryManagerConnectionStatusDelegate() = default;
  virtual void connectionStatusChanged() = 0;
};

class PrintManager {
 public:
  // The protocol string a label printer accessory announces.
  static constexpr const char* kPrinterProtocol = "com.zebra.rawport";

  // The single instance, made on first use (from any thread) and kept for the process.
  static std::shared_ptr<PrintManager> shared();

  ~PrintManager();
  PrintManager(const PrintManager&) = delete;
  PrintManager& operator=(const PrintManager&) = delete;

  // True while a printer accessory is attached.
  bool isConnected() const { return isConnected_.load(); }
  // The serial number of the printer labels go to; nothing until one has been seen.
  std::optional<std::string> serialNumber() const;

  // Sends `bytes` unchanged to the printer over a fresh connection and returns at once; the
  // connection is opened, written and closed on the manager's queue. Main thread.
  void printLabelData(const kit::Data& bytes);

  void setConnectionDelegate(std::weak_ptr<EAAccessoryManagerConnectionStatusDelegate> delegate);

  // The connection made for the latest label, if any (it is closed once its write is over).
  std::shared_ptr<kit::PrinterConnection> printerConnection() const;

  // Whether `accessory` is a label printer: its protocol list holds the printer's protocol
  // exactly (case and length included).
  static bool speaksPrinterProtocol(const kit::Accessory& accessory);

 private:
  PrintManager();
  void findConnectedPrinter();
  void changeConnectionStatus(bool connected);
  void accessoryConnected(const kit::Notification& notification);
  void accessoryDisconnected(const kit::Notification& notification);
  void sendToPrinter(std::shared_ptr<kit::PrinterConnection> connection, kit::Data bytes);
  static void writeData(const std::shared_ptr<kit::PrinterConnection>& connection, const kit::Data& bytes);

  kit::AccessoryManager* manager_ = nullptr;
  std::atomic<bool> isConnected_{false};
  mutable std::mutex mutex_;  // serialNumber_, printerConnection_, connectionDelegate_
  std::weak_ptr<EAAccessoryManagerConnectionStatusDelegate> connectionDelegate_;
  std::shared_ptr<kit::PrinterConnection> printerConnection_;
  std::optional<std::string> serialNumber_;
  std::shared_ptr<kit::DispatchQueue> writeQueue_;
  kit::ObserverToken disconnectNotificationObserver_;
  kit::ObserverToken connectedNotificationObserver_;
};
