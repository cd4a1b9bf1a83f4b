/*
 * Makes the route map and nearby map screens creatable by name from a storyboard, and registers
 * the marker info view's nib.
 */
#include "map/MapScreens.h"

#include "kit/ui/Storyboard.h"
#include "map/MapViewController.h"
#include "map/MarkerInfoView.h"
#include "map/NearByViewController.h"

void registerMapScreens(kit::Storyboard& storyboard) {
  storyboard.registerController<MapViewController>("MapViewController");
  storyboard.registerController<NearByViewController>("NearByViewController");
  registerMarkerInfoViewNib();
}
