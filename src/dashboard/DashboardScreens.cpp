/*
 * Registers the dashboard's three controllers with a storyboard under the identifiers that other
 * code uses to instantiate them.
 */
#include "dashboard/DashboardScreens.h"

#include "dashboard/HomeVC.h"
#include "dashboard/PopUpVC.h"
#include "dashboard/StartShiftMapPopUPVC.h"
#include "kit/ui/Storyboard.h"

void registerDashboardScreens(kit::Storyboard& storyboard) {
  storyboard.registerController<HomeVC>("HomeVC");
  storyboard.registerController<PopUpVC>("PopUpVC");
  storyboard.registerController<StartShiftMapPopUPVC>("StartShiftMapPopUPVC");
}
