/*
 * Makes the collection and drop-off screens available by storyboard identifier.
 */
#include "collection/CollectionScreens.h"

#include "collection/AddPatientPOPUpVC.h"
#include "collection/BatchPopUpVC.h"
#include "collection/CollectedVC.h"
#include "collection/DropOffVC.h"
#include "collection/NewCollectedScreenVC.h"
#include "collection/NewCollectedViewVC.h"
#include "collection/TubeDrawnPopupVC.h"
#include "kit/ui/Storyboard.h"

// Each class is registered under an identifier equal to its class name, the text callers pass to
// the storyboard to instantiate it.
void registerCollectionScreens(kit::Storyboard& storyboard) {
  storyboard.registerController<CollectedVC>("CollectedVC");
  storyboard.registerController<NewCollectedScreenVC>("NewCollectedScreenVC");
  storyboard.registerController<NewCollectedViewVC>("NewCollectedViewVC");
  storyboard.registerController<BatchPopUpVC>("BatchPopUpVC");
  storyboard.registerController<DropOffVC>("DropOffVC");
  storyboard.registerController<TubeDrawnPopupVC>("TubeDrawnPopupVC");
  storyboard.registerController<AddPatientPOPUpVC>("AddPatientPOPUpVC");
}
