/*
 * Fills the storyboard "Main": each folder's registration function adds its screens, and then two
 * navigation controllers are added with HomeVC and LoginVC as their roots.
 */
#include "app/MainStoryboard.h"

#include "client/ClientScreens.h"
#include "collection/CollectionScreens.h"
#include "dashboard/DashboardScreens.h"
#include "dashboard/HomeVC.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "map/MapScreens.h"
#include "messaging/MessagingScreens.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "printing/PrintingScreens.h"
#include "session/SessionScreens.h"

void registerMainStoryboard() {
  auto& main = kit::Storyboard::named("Main");
  registerSessionScreens(main);
  registerDashboardScreens(main);
  registerClientScreens(main);
  registerCollectionScreens(main);
  registerMapScreens(main);
  registerMessagingScreens(main);
  registerPrintingScreens(main);

  main.registerController("HomeNavigation", [](kit::Storyboard& storyboard) {
    auto home = storyboard.instantiate("HomeVC");
    // A signed-in start has no login to hand the dashboard its picture: the last sign-in's link
    // stands in for it.
    if (auto dashboard = std::dynamic_pointer_cast<HomeVC>(home)) {
      dashboard->ProfileImage = userDefaults().stringForKey(SessionKey::techImage).value_or("");
    }
    return kit::NavigationController::withRootViewController(home);
  });
  main.registerController("LoginNavigation", [](kit::Storyboard& storyboard) {
    return kit::NavigationController::withRootViewController(storyboard.instantiate("LoginVC"));
  });
}
