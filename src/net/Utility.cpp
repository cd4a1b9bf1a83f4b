#include "net/Utility.h"

#include "kit/ui/AlertController.h"

Utility& Utility::shared() {
  // Stateless, so one instance for the process needs no reset between tests.
  static Utility instance;
  return instance;
}

void Utility::showAlert(const std::string& title, const std::string& message, kit::ViewController& screen) {
  auto alert = kit::AlertController::make(title, message, kit::AlertControllerStyle::alert);
  alert->addAction(kit::AlertAction::make("OK", kit::AlertActionStyle::defaultStyle));
  screen.presentViewController(alert, true);
}

void showNoInternetAlert(kit::ViewController& screen) {
  Utility::shared().showAlert("", "No internet connection", screen);
}
