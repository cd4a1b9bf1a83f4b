#pragma once

// The route map and the map of nearby hubs in the storyboard "Main".

namespace kit {
class Storyboard;
}

// Registers "MapViewController" and "NearByViewController".
void registerMapScreens(kit::Storyboard& storyboard);
