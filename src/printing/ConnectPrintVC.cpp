/*
 * Connects to the chosen Bluetooth printer and shows what it learns. viewDidLoad asks the
 * browser's central to connect and subscribes to three browser notifications, which reach the
 * screen only while it is alive. The write notification stores the write characteristic and
 * enables Print. The read and device-information notifications show text only after isUTF8 accepts
 * its bytes. Print copies the printer, bytes and characteristic onto the global queue and writes
 * there in chunks no longer than the printer's maximum write length.
 */
#include "printing/ConnectPrintVC.h"

#include <algorithm>
#include <any>
#include <initializer_list>
#include <string>
#include <string_view>

#include "kit/foundation/DispatchQueue.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "printing/PrinterViewController.h"
#include "ui/Controls.h"
#include "ui/Palette.h"
#include "ui/Wiring.h"

namespace {

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isUTF8(std::string_view bytes) {
  // The lead byte fixes the sequence length and its payload bits; continuation bytes add six bits
  // each; the finished code point is then range-checked.
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    // ASCII bytes stand alone and need no further check.
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      // For example, "é" is 0xC3 0xA9: the lead gives length 2 and code 0x03, then (0x03 << 6) |
      // 0x29 = 0xE9, which is at least 0x80 and so is accepted.
      length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = lead & 0x07;
    } else {
      // A stray continuation byte (10xxxxxx) or a lead of 0xF8 or above starts no valid sequence.
      return false;
    }
    // A sequence cut short by the end of the bytes is rejected.
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      // Every continuation byte must have the form 10xxxxxx.
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms, since 0xC0 0x80 decodes to 0 < 0x80. The range catches
    // surrogates, since 0xED 0xA0 0x80 decodes to 0xD800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// The userInfo's text value under `key` when its bytes are UTF-8 text.
std::optional<std::string> textValue(const kit::Notification& notification, const char* key) {
  auto entry = notification.userInfo.find(key);
  if (entry == notification.userInfo.end()) return std::nullopt;
  // The value must be held as kit::Data; a missing key, another type or bytes that fail isUTF8 all
  // give nothing.
  const auto* bytes = std::any_cast<kit::Data>(&entry->second);
  if (!bytes || !isUTF8(*bytes)) return std::nullopt;
  return *bytes;
}

}  // namespace

// ---- Screen

void ConnectPrintVC::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::white());
  setView(root);
  const double width = kit::Screen::width;
  // Content starts below the status and navigation bars, so the screen's own header sits where the
  // hidden back button would be.
  const double top = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight;

  btnBack = kit::View::make<kit::Button>(kit::Rect{8, top + 4, 40, 36});
  btnBack->setImage(kit::Image::named("back"), kit::ControlState::normal);
  lblTitle = makeLabel({56, top + 4, width - 112, 36}, kit::Font::boldSystem(18));
  lblTitle->setTextAlignment(kit::TextAlignment::center);
  lblTitle->setText("Connecting...");
  root->addSubview(btnBack);
  root->addSubview(lblTitle);

  double y = top + 52;
  // The six device-information labels are assigned through pointers to the fields, 22 points high
  // and 26 apart, so the loop ends with y at top + 208.
  for (auto* label : {&disName, &disSerialNumber, &disManufacturerName, &disFirmwareRevision, &disHardwareRevision,
                      &disSoftwareRevision}) {
    *label = makeLabel({16, y, width - 32, 22}, kit::Font::system(15), kit::Color::darkGray());
    root->addSubview(*label);
    y += 26;
  }
  // The response view starts 8 points below the last label, so at top + 216, and ends at top +
  // 376.
  txtResponseView = kit::View::make<kit::TextView>(kit::Rect{16, y + 8, width - 32, 160});
  txtResponseView->setEditable(false);
  root->addSubview(txtResponseView);

  btnSendToPrinter = makeButton("Print", Palette::brandBlue());
  // The two buttons split the width less 40: on a 375-point screen each is 167.5 wide, the first
  // at 16, the second at 191.5, leaving 8 between them and 16 at each edge.
  btnSendToPrinter->setFrame({16, y + 184, (width - 40) / 2, 44});
  btnDone = makeButton("Done", Palette::brandBlue());
  btnDone->setFrame({24 + (width - 40) / 2, y + 184, (width - 40) / 2, 44});
  root->addSubview(btnSendToPrinter);
  root->addSubview(btnDone);

  wire(*btnBack, *this, &ConnectPrintVC::btnBackAction);
  wire(*btnDone, *this, &ConnectPrintVC::btnDoneAction);
  wire(*btnSendToPrinter, *this, &ConnectPrintVC::btnPrintAction);
}

void ConnectPrintVC::viewDidLoad() {
  // The screen's own header has the back button; the bar's would stand above it.
  navigationItem().setHidesBackButton(true);
  // Print stays disabled until the write notification supplies a characteristic.
  btnSendToPrinter->setEnabled(false);
  auto central = printerView ? printerView->centralManager : nullptr;
  // Without the browser's central or a chosen printer nothing connects and no observer is added,
  // so the title stays "Connecting..." and Print stays disabled.
  if (!central || !selectedPrinter) return;
  // Scanning stops before the connection is asked for, through the browser's own central.
  central->stopScan();
  central->connect(selectedPrinter);

  auto& center = kit::NotificationCenter::defaultCenter();
  // Observers are keyed to the screen's weak owner, and each handler locks a weak self, so a
  // notification arriving after the screen is gone does nothing.
  std::weak_ptr<const void> owner = weak_from_this();
  auto weak = weakSelf(*this);
  center.addObserver(owner, printerBLE::kWriteNotification, [weak](const kit::Notification& notification) {
    if (auto self = weak.lock()) self->discoverWriteCharacteristicWithNotify(notification);
  });
  center.addObserver(owner, printerBLE::kReadNotification, [weak](const kit::Notification& notification) {
    if (auto self = weak.lock()) self->receivedDataFromReadCharacteristicWithNotify(notification);
  });
  center.addObserver(owner, printerBLE::kDISNotification, [weak](const kit::Notification& notification) {
    if (auto self = weak.lock()) self->receivedDataFromDISCharacteristicWithNotify(notification);
  });
}

void ConnectPrintVC::btnBackAction() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Back to the patient's order list, the first one from the bottom of the stack.
void ConnectPrintVC::btnDoneAction() {
  auto navigation = navigationController();
  if (!navigation) return;
  // The stack is searched from the bottom, so the lowest "OrderVC" wins; with none on the stack
  // the button does nothing.
  for (const auto& screen : navigation->viewControllers()) {
    if (std::string_view(screen->className()) == "OrderVC") {
      navigation->popToViewController(*screen, true);
      return;
    }
  }
}

void ConnectPrintVC::btnPrintAction() { sendPrintData(); }

// ---- The browser's notifications

void ConnectPrintVC::discoverWriteCharacteristicWithNotify(const kit::Notification& notification) {
  // The characteristic is cleared first, so a notification without one (or holding another type)
  // still enables Print, but sendPrintData then returns without writing.
  writeCharacteristic = nullptr;
  auto entry = notification.userInfo.find(printerBLE::kCharacteristicKey);
  if (entry != notification.userInfo.end()) {
    if (const auto* found = std::any_cast<std::shared_ptr<kit::Characteristic>>(&entry->second)) {
      writeCharacteristic = *found;
    }
  }
  lblTitle->setText("Connected");
  btnSendToPrinter->setEnabled(true);
}

void ConnectPrintVC::receivedDataFromReadCharacteristicWithNotify(const kit::Notification& notification) {
  // Only UTF-8 text replaces the view's contents; other bytes leave the previous reply showing.
  if (auto text = textValue(notification, printerBLE::kValueKey)) txtResponseView->setText(*text);
}

void ConnectPrintVC::receivedDataFromDISCharacteristicWithNotify(const kit::Notification& notification) {
  applyDeviceInformation(notification);
}

void ConnectPrintVC::applyDeviceInformation(const kit::Notification& notification) {
  auto entry = notification.userInfo.find(printerBLE::kCharacteristicKey);
  if (entry == notification.userInfo.end()) return;
  // In this notification the characteristic key holds the UUID as text, not a characteristic
  // object.
  const auto* characteristic = std::any_cast<std::string>(&entry->second);
  auto text = textValue(notification, printerBLE::kValueKey);
  if (!characteristic || !text) return;
  // Maps the Device Information UUIDs to their labels; any UUID not in the table changes no label.
  const std::pair<const char*, kit::Label*> labels[] = {
      {"2A24", disName.get()},
      {"2A25", disSerialNumber.get()},
      {"2A26", disFirmwareRevision.get()},
      {"2A27", disHardwareRevision.get()},
      {"2A28", disSoftwareRevision.get()},
      {"2A29", disManufacturerName.get()},
  };
  for (const auto& [uuid, label] : labels) {
    // The comparison is exact, case included, so only these uppercase forms match.
    if (*characteristic == uuid) label->setText(*text);
  }
}

// A printer takes at most its maximum write length in one write, so a label goes in pieces of
// that length, in order; each write is confirmed, and the confirmations reach the browser.
void ConnectPrintVC::sendPrintData() {
  // Any missing input sends nothing, and nothing tells the person.
  if (!selectedPrinter || !printData || !writeCharacteristic) return;
  kit::DispatchQueue::global().async(
      [printer = selectedPrinter, data = *printData, characteristic = writeCharacteristic] {
        // The floor of 1 keeps the step from being zero, which would never advance the offset.
        const size_t piece = std::max<size_t>(1, printer->maximumWriteValueLength(kit::WriteType::withResponse));
        // For 500 bytes in pieces of 182, writes go out at offsets 0, 182 and 364, the last one
        // with the 136 bytes substr leaves.
        for (size_t offset = 0; offset < data.size(); offset += piece) {
          printer->writeValue(data.substr(offset, piece), characteristic, kit::WriteType::withResponse);
        }
      });
}
