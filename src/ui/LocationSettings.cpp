/*
 * Shares the location steps of two screens: starting continuous updates on a fresh manager, a
 * second check after a failure, and the alert that offers the settings page. Messages go out
 * through the caller's LocationAlert, so the caller chooses how to show them;
 * presentLocationSettingsAlert is one such way.
 */
#include "ui/LocationSettings.h"

#include "kit/foundation/Console.h"
#include "kit/foundation/DecimalText.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Application.h"
#include "kit/ui/ViewController.h"

void startContinuousLocationUpdates(std::shared_ptr<kit::LocationManager>& manager,
                                    std::weak_ptr<kit::LocationManagerDelegate> delegate, const LocationAlert& alert) {
  // With services off, no manager is made and `manager` keeps its previous value.
  if (!kit::LocationManager::locationServicesEnabled()) {
    alert(kit::localizedString("Please enable location service"));
    return;
  }
  // Replaces the caller's manager through the reference, so the caller holds the new one.
  manager = kit::LocationManager::make();
  manager->setDelegate(std::move(delegate));
  manager->requestAlwaysAuthorization();
  manager->setDesiredAccuracy(kit::kLocationAccuracyBest);
  manager->startUpdatingLocation();
  manager->startMonitoringSignificantLocationChanges();

  // Services are checked again before the authorisation; if they are off by now, no alert follows.
  if (!kit::LocationManager::locationServicesEnabled()) return;
  switch (kit::LocationManager::authorizationStatus()) {
    case kit::AuthorizationStatus::restricted: alert("Please enable location and provide location permission"); break;
    case kit::AuthorizationStatus::denied:
      alert("Please enable location and provide location permission");
      kit::console("Denied.");
      break;
    case kit::AuthorizationStatus::notDetermined:
    case kit::AuthorizationStatus::authorizedAlways:
    // notDetermined is treated like the authorised states: updates are started again and no alert
    // is shown.
    case kit::AuthorizationStatus::authorizedWhenInUse: manager->startUpdatingLocation(); break;
  }
}

void recheckLocationServices(kit::LocationManager& manager, const LocationAlert& alert) {
  const bool enabled = kit::LocationManager::locationServicesEnabled();
  const auto status = kit::LocationManager::authorizationStatus();
  // Only always or when-in-use authorisation with services on counts. Any other status falls
  // through to the alert.
  if (enabled && (status == kit::AuthorizationStatus::authorizedAlways ||
                  status == kit::AuthorizationStatus::authorizedWhenInUse)) {
    manager.startUpdatingLocation();
    // This is the last known position, which may be none; both cases are printed.
    auto location = manager.location();
    kit::console(location ? "Current location: " + kit::decimalText(location->coordinate.latitude) + ", " +
                                kit::decimalText(location->coordinate.longitude)
                          : std::string("Current location: none"));
    return;
  }
  if (!enabled) kit::console("Location services are not enabled");
  // The alert is shown both for services that are off and for missing authorisation; only the
  // console line tells them apart.
  alert("Location services are not enabled");
}

void presentLocationSettingsAlert(kit::ViewController& screen, const std::string& message) {
  auto alert = kit::AlertController::make("CORVANE", message, kit::AlertControllerStyle::alert);
  alert->addAction(kit::AlertAction::make("Settings", kit::AlertActionStyle::defaultStyle, [](kit::AlertAction&) {
    auto& application = kit::Application::shared();
    // The settings page opens only when the application reports that it can open that URL.
    if (application.canOpenURL(kit::Application::openSettingsURLString)) {
      application.openURL(kit::Application::openSettingsURLString);
    }
  }));
  alert->addAction(kit::AlertAction::make(kit::localizedString("cancel"), kit::AlertActionStyle::defaultStyle));
  screen.presentViewController(alert, true);
}
