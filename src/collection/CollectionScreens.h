#pragma once

// The screens of specimen collection and drop-off in the storyboard "Main".

namespace kit {
class Storyboard;
}

// Registers "CollectedVC", "NewCollectedScreenVC", "NewCollectedViewVC", "BatchPopUpVC",
// "DropOffVC", "TubeDrawnPopupVC" and "AddPatientPOPUpVC".
void registerCollectionScreens(kit::Storyboard& storyboard);
