/*
 * Handles the application's launch, position updates, the location alert and the settings page.
 * didFinishLaunchingWithOptions makes this delegate the shared location manager's delegate and
 * picks the root screen from the stored login flag. It then hands the map service key to the
 * places and map kits and starts the push kit. Position updates keep Lat and Long as decimal
 * texts. launchApplication creates the delegate, gives it the window and launches the shared
 * application.
 */
#include "app/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/MainStoryboard.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/DecimalText.h"
#include "kit/maps/MapServices.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Storyboard.h"
#include "model/SessionKeys.h"
#include "model/SharedInstances.h"
#include "model/SharedState.h"

bool AppDelegate::didFinishLaunchingWithOptions(kit::Application&, const kit::LaunchOptions&) {
  auto& position = LocationManagerSingleton::shared();
  // shared_from_this requires that the delegate is owned by a shared_ptr, as launchApplication
  // arranges.
  position.delegate = shared_from_this();
  position.startUpdating(true);

  auto loggedin = userDefaults().stringForKey(SessionKey::loggedin);
  // Only the exact loggedInYes value leads to HomeNavigation; a missing or different value leads
  // to LoginNavigation.
  setRootViewController(loggedin && *loggedin == SessionKey::loggedInYes ? "HomeNavigation" : "LoginNavigation");

  kit::KeyboardAvoidance::enable();

  const auto& settings = AppSettings::current();
  kit::PlacesClient::provideAPIKey(settings.mapServiceApiKey);
  kit::MapServices::provideAPIKey(settings.mapServiceApiKey);

  startPushKit();

  // Runs after the root is set, and only when there is a window.
  if (window) window->setOverrideUserInterfaceStyle(kit::UserInterfaceStyle::light);
  return true;
}

void AppDelegate::locationUpdated(kit::Coordinate coordinate) {
  // Both texts are made before either field changes, so Lat and Long are updated together.
  std::string latitude = kit::decimalText(coordinate.latitude);
  std::string longitude = kit::decimalText(coordinate.longitude);
  kit::console("locationUpdated: " + latitude + ", " + longitude);
  Lat = latitude;
  Long = longitude;
}

void AppDelegate::setRootViewController(const std::string& identifier) {
  if (!window) return;
  window->setRootViewController(kit::Storyboard::named("Main").instantiate(identifier));
  window->makeKeyAndVisible();
}

void AppDelegate::showLocationServicesAlert(const std::string& message) {
  if (!window) return;
  auto root = window->rootViewController();
  if (!root) return;
  auto alert = kit::AlertController::make("Tavu", message, kit::AlertControllerStyle::alert);
  // The weak capture keeps the alert's action from holding the delegate alive.
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  alert->addAction(kit::AlertAction::make("Settings", kit::AlertActionStyle::defaultStyle, [weak](kit::AlertAction&) {
    if (auto self = weak.lock()) self->openAppSettings();
  }));
  // "Cancel" has no handler and only dismisses the alert.
  alert->addAction(kit::AlertAction::make("Cancel", kit::AlertActionStyle::defaultStyle));
  root->presentViewController(alert, true);
}

void AppDelegate::openAppSettings() {
  auto& application = kit::Application::shared();
  // When the settings link cannot be opened, nothing happens and nothing is reported.
  if (application.canOpenURL(kit::Application::openSettingsURLString)) {
    application.openURL(kit::Application::openSettingsURLString);
  }
}

std::shared_ptr<AppDelegate> runningAppDelegate() {
  // Returns nullptr when no delegate is set or the delegate is not an AppDelegate.
  return std::dynamic_pointer_cast<AppDelegate>(kit::Application::shared().delegate());
}

std::shared_ptr<AppDelegate> launchApplication(std::shared_ptr<kit::Window> window, const kit::LaunchOptions& options) {
  auto delegate = std::make_shared<AppDelegate>();
  // The window is assigned before launch because didFinishLaunchingWithOptions sets its root.
  delegate->window = std::move(window);
  kit::Application::shared().launch(delegate, options);
  return delegate;
}
