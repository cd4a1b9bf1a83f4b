/*
 * Starts the application with a given settings set and clears every process-wide state between
 * runs. applicationMain prints the settings' summary and problems before moving the set into
 * install, then installs the stored session, registers the storyboard and launches.
 * resetProcessState clears kit's shared state and ends with resetApplicationState, the
 * application's own part.
 */
#include "app/ApplicationMain.h"

#include "app/AppDelegate.h"
#include "app/AppSettings.h"
#include "app/MainStoryboard.h"
#include "kit/accessory/AccessoryManager.h"
#include "kit/foundation/ApplicationName.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/maps/MapServices.h"
#include "kit/media/ActivityViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/Application.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"
#include "model/SharedInstances.h"
#include "model/SharedState.h"

int applicationMain(AppSettings settings, kit::ServiceInstalls& installs) {
  kit::setApplicationName("corvane");
  kit::console(settings.describe());
  // These are printed before the move below, because after it `settings` can no longer be read.
  for (const auto& problem : settings.problems()) kit::console(problem);
  installs.add(AppSettings::install(std::move(settings)));

  installs.add(kit::UserDefaults::install(kit::UserDefaults::openFile(kit::UserDefaults::applicationFilePath())));
  registerMainStoryboard();
  auto delegate = launchApplication(std::make_shared<kit::Window>());
  // A null delegate from launchApplication gives 1.
  return delegate ? 0 : 1;
}

void resetProcessState() {
  kit::Toast::hideCurrent();
  kit::ProgressOverlay::shared().reset();
  kit::Application::shared().reset();
  kit::Window::resetKeyWindow();
  kit::Responder::reset();
  kit::MainQueue::main().clear();
  kit::NotificationCenter::defaultCenter().removeAll();
  kit::Storyboard::clearAll();
  kit::AccessoryManager::shared().reset();
  kit::ActivityViewController::clearSharedItems();
  kit::ImagePickerController::resetSourceTypeAvailability();
  resetApplicationState();
}

kit::ServiceInstall cleanProcessState() {
  resetProcessState();
  // The guard calls the same function again when it goes, so state that a test leaves behind is
  // cleared too.
  return kit::ServiceInstall(resetProcessState);
}

void resetApplicationState() {
  resetSharedInstances();
  resetSharedState();
  kit::MapServices::reset();
  kit::PlacesClient::reset();
  kit::KeyboardAvoidance::disable();
}
