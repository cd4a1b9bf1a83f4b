#pragma once

// The client visit's screens in the storyboard "Main": the client screen, the order list, the
// order detail and the two order pop-ups, with the nibs of the client screen's action strips.

namespace kit {
class Storyboard;
}

void registerClientScreens(kit::Storyboard& storyboard);
