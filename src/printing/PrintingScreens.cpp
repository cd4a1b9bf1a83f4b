/*
 * Registers the printer browser and connection screen with a storyboard under the names used to
 * instantiate them.
 */
#include "printing/PrintingScreens.h"

#include "kit/ui/Storyboard.h"
#include "printing/ConnectPrintVC.h"
#include "printing/PrinterViewController.h"

void registerPrintingScreens(kit::Storyboard& storyboard) {
  storyboard.registerController<PrinterViewController>("PrinterViewController");
  storyboard.registerController<ConnectPrintVC>("ConnectPrintVC");
}
