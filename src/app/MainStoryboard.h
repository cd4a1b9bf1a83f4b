#pragma once

// The storyboard "Main": every screen the application instantiates by identifier. Placeholders
// for screens not built yet are registered first; each subsystem's own registration comes
// after and replaces them. Then the two navigation controllers the launch chooses between.

namespace kit {
class Storyboard;
}

void registerMainStoryboard();
