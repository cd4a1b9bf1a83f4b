#include "app/MainStoryboard.h"

#include "client/ClientScreens.h"
#include "collection/CollectionScreens.h"
#include "dashboard/DashboardScreens.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "map/MapScreens.h"
#include "messaging/MessagingScreens.h"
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
    return kit::NavigationController::withRootViewController(storyboard.instantiate("HomeVC"));
  });
  main.registerController("LoginNavigation", [](kit::Storyboard& storyboard) {
    return kit::NavigationController::withRootViewController(storyboard.instantiate("LoginVC"));
  });
}
