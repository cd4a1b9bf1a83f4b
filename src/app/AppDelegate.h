#pragma once

// The application delegate: at launch it wires the shared position service to itself, chooses
// the first screen from the stored session, configures keyboard avoidance, the map and place
// kits and the push kit, and forces the light appearance. For the rest of the run it keeps the
// last known position as the texts `Lat` and `Long` (empty until the first position), stores
// the push device identifier under "Player_ID" whenever the push kit reports one, and shows
// the location-services alert for the position service.

#include <memory>
#include <string>

#include "app/LocationManagerSingleton.h"
#include "kit/push/PushKit.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "model/LastKnownPosition.h"

class AppDelegate : public kit::ApplicationDelegate,
                    public LastKnownPosition,
                    public PrLocation,
                    public kit::SubscriptionObserver,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  // Set up before launch by the entry point (or the test harness); the delegate only sets its
  // root and makes it visible.
  std::shared_ptr<kit::Window> window;
  // `Lat` and `Long` (LastKnownPosition): the shortest decimal texts that read back ("45.0").

  bool didFinishLaunchingWithOptions(kit::Application& application, const kit::LaunchOptions& options) override;

  void locationUpdated(kit::Coordinate coordinate) override;

  // Instantiates `identifier` from the storyboard "Main", makes it the window's root and the
  // window key and visible. Nothing happens without a window.
  void setRootViewController(const std::string& identifier);

  // The answer to the notification-permission prompt: registers for subscription changes.
  void handlePushPermissionAnswer(bool accepted);
  // Each subscription change: a new device identifier replaces "Player_ID".
  void handleSubscriptionChange(const kit::SubscriptionStateChange& change);
  void onSubscriptionChange(const kit::SubscriptionStateChange& change) override { handleSubscriptionChange(change); }

  // The "Tavu" alert with `message`, "Settings" (opens the application's settings page) and
  // "Cancel", presented on the window's root.
  void showLocationServicesAlert(const std::string& message);
  void openAppSettings();

 private:
  // Launch steps 6 and 7: configure and start the push kit, then ask for permission.
  void startPushKit();
};

// The launched application's delegate; nullptr before launch.
std::shared_ptr<AppDelegate> runningAppDelegate();

// Makes the window, the delegate, and launches the application with the installed settings
// and storyboard. Used by applicationMain and by the test harness.
std::shared_ptr<AppDelegate> launchApplication(std::shared_ptr<kit::Window> window,
                                               const kit::LaunchOptions& options = {});
