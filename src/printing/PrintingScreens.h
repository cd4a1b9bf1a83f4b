#pragma once

namespace kit {
class Storyboard;
}

// The Bluetooth LE printer browser ("PrinterViewController") and its connection screen
// ("ConnectPrintVC").
void registerPrintingScreens(kit::Storyboard& storyboard);
