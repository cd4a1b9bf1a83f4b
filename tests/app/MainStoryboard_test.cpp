// The storyboard "Main": every identifier the application opens makes its own class, and the
// least screens of subsystems still to come show which screen was reached and do nothing else.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "client/ChangeOrderPopUpVC.h"
#include "client/ClientVC.h"
#include "client/OrderDetailVC.h"
#include "client/OrderVC.h"
#include "client/RejectOrderPopUp.h"
#include "collection/AddPatientPOPUpVC.h"
#include "collection/BatchPopUpVC.h"
#include "collection/CollectedVC.h"
#include "collection/DropOffVC.h"
#include "collection/NewCollectedScreenVC.h"
#include "collection/NewCollectedViewVC.h"
#include "collection/TubeDrawnPopupVC.h"
#include "dashboard/HomeVC.h"
#include "dashboard/PopUpVC.h"
#include "dashboard/StartShiftMapPopUPVC.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "map/MapViewController.h"
#include "map/NearByViewController.h"
#include "messaging/MessageListVC.h"
#include "messaging/MessageVC.h"
#include "session/LoginVC.h"
#include "support/AppHarness.h"
#include "ui/PopUpAppearance.h"

using testsupport::AppHarness;

namespace {

using Controller = std::shared_ptr<kit::ViewController>;

struct ScreenCase {
  const char* identifier;
  std::function<bool(const Controller&)> isItsClass;
};

template <typename T>
std::function<bool(const Controller&)> isA() {
  return [](const Controller& controller) { return std::dynamic_pointer_cast<T>(controller) != nullptr; };
}

}  // namespace

TEST(MainStoryboard, EveryIdentifierTheApplicationOpensMakesItsOwnClass) {
  AppHarness app;
  const ScreenCase cases[] = {
      {"LoginVC", isA<LoginVC>()},
      {"HomeVC", isA<HomeVC>()},
      {"PopUpVC", isA<PopUpVC>()},
      {"StartShiftMapPopUPVC", isA<StartShiftMapPopUPVC>()},
      {"ClientVC", isA<ClientVC>()},
      {"OrderVC", isA<OrderVC>()},
      {"OrderDetailVC", isA<OrderDetailVC>()},
      {"ChangeOrderPopUpVC", isA<ChangeOrderPopUpVC>()},
      {"RejectOrderPopUp", isA<RejectOrderPopUp>()},
      {"CollectedVC", isA<CollectedVC>()},
      {"NewCollectedScreenVC", isA<NewCollectedScreenVC>()},
      {"NewCollectedViewVC", isA<NewCollectedViewVC>()},
      {"BatchPopUpVC", isA<BatchPopUpVC>()},
      {"DropOffVC", isA<DropOffVC>()},
      {"TubeDrawnPopupVC", isA<TubeDrawnPopupVC>()},
      {"AddPatientPOPUpVC", isA<AddPatientPOPUpVC>()},
      {"MapViewController", isA<MapViewController>()},
      {"NearByViewController", isA<NearByViewController>()},
      {"MessageVC", isA<MessageVC>()},
      {"MessageListVC", isA<MessageListVC>()},
  };
  auto& main = kit::Storyboard::named("Main");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    auto screen = main.instantiate(c.identifier);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(c.isItsClass(screen));
    EXPECT_STREQ(screen->className(), c.identifier);
  }
  EXPECT_NE(main.instantiate<kit::NavigationController>("HomeNavigation"), nullptr);
  EXPECT_NE(main.instantiate<kit::NavigationController>("LoginNavigation"), nullptr);
}
