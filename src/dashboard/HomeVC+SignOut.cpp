// What a dashboard does when the sign-in it belongs to ends: it stops everything it runs on
// its own, so that a dashboard kept alive for a while (by a request still on its way, by the
// pending position upload, by the shared picker that holds its last opener) neither acts on
// notifications nor talks to the server for a technician who has logged out.

#include "dashboard/HomeVC.h"
#include "kit/foundation/NotificationCenter.h"
#include "ui/CustomDetailsView.h"

void HomeVC::endSignedInWork() {
  signedOut_ = true;
  kit::NotificationCenter::defaultCenter().removeObserver(this);

  locationManager->stopUpdatingLocation();
  locationManager->stopMonitoringSignificantLocationChanges();
  locationManager->setDelegate({});
  if (map) {
    map->setShowsUserLocation(false);
    map->setDelegate({});
  }

  // The shared picker outlives every screen; it lets go of a dashboard that is signed out.
  auto& picker = *CustomDetailsView::shared();
  if (picker.delegate.get() == static_cast<GetDetailsFromCustomView*>(this)) {
    picker.delegate.reset();
    picker.dataSource.clear();
    picker.dataSourceID.clear();
    if (picker.parentView) picker.parentView->removeFromSuperview();
  }
}
