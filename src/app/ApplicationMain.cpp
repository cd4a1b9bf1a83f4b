#include "app/ApplicationMain.h"

#include "app/AppDelegate.h"
#include "app/AppSettings.h"
#include "app/MainStoryboard.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/maps/MapServices.h"
#include "kit/ui/Responder.h"
#include "model/SharedInstances.h"
#include "model/SharedState.h"

int applicationMain(int argc, char** argv) {
  AppSettings settings = AppSettings::fromArguments(argc, argv);
  kit::console(settings.describe());
  for (const auto& problem : settings.problems()) kit::console(problem);
  AppSettings::install(std::move(settings));

  kit::UserDefaults::install(kit::UserDefaults::openFile(kit::UserDefaults::applicationFilePath()));
  registerMainStoryboard();
  auto delegate = launchApplication(std::make_shared<kit::Window>());
  return delegate ? 0 : 1;
}

void resetApplicationState() {
  resetSharedInstances();
  resetSharedState();
  kit::MapServices::reset();
  kit::PlacesClient::reset();
  kit::KeyboardAvoidance::disable();
}
