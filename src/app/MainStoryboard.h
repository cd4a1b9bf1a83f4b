#pragma once

// The storyboard "Main": every screen the application instantiates by identifier, registered by
// each folder's own registration function, then the two navigation controllers the launch
// chooses between.

namespace kit {
class Storyboard;
}

void registerMainStoryboard();
