#pragma once

// The Bluetooth LE printer connection screen, pushed by the printer browser for the chosen
// device. The browser stays the central and the peripheral's delegate; this screen asks its
// central to connect and learns the rest from the browser's notifications: "Connected" and the
// send button once the write characteristic is known, the Device Information labels, and the
// printer's replies as text. Send writes the print data to the printer in pieces no larger
// than the printer takes in one write, in order, each with response, from the global queue.
// Done returns to the patient's order list. Nothing here shows an error.

#include <memory>
#include <optional>

#include "kit/bluetooth/Gatt.h"
#include "kit/bluetooth/Peripheral.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"

class PrinterViewController;

class ConnectPrintVC : public kit::ViewController {
 public:
  const char* className() const override { return "ConnectPrintVC"; }

  // ---- Outlets (built by loadView)
  std::shared_ptr<kit::Label> disName;              // model number (2A24)
  std::shared_ptr<kit::Label> disSerialNumber;      // 2A25
  std::shared_ptr<kit::Label> disManufacturerName;  // 2A29
  std::shared_ptr<kit::Label> disFirmwareRevision;  // 2A26
  std::shared_ptr<kit::Label> disHardwareRevision;  // 2A27
  std::shared_ptr<kit::Label> disSoftwareRevision;  // 2A28
  std::shared_ptr<kit::Label> lblTitle;
  std::shared_ptr<kit::TextView> txtResponseView;
  std::shared_ptr<kit::Button> btnDone;
  std::shared_ptr<kit::Button> btnSendToPrinter;
  std::shared_ptr<kit::Button> btnBack;

  // ---- Inputs, set by the browser before the push
  std::shared_ptr<kit::Peripheral> selectedPrinter;
  std::optional<kit::Data> printData;
  std::shared_ptr<PrinterViewController> printerView;

  std::shared_ptr<kit::Characteristic> writeCharacteristic;

  // ---- Screen
  void loadView() override;
  void viewDidLoad() override;
  void btnBackAction();
  void btnDoneAction();
  void btnPrintAction();

  // ---- The browser's notifications
  void discoverWriteCharacteristicWithNotify(const kit::Notification& notification);
  void receivedDataFromReadCharacteristicWithNotify(const kit::Notification& notification);
  void receivedDataFromDISCharacteristicWithNotify(const kit::Notification& notification);
  void applyDeviceInformation(const kit::Notification& notification);

  // The print data to the write characteristic, in pieces, from the global queue.
  void sendPrintData();
};
