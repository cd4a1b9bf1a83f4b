#pragma once

// The dashboard's screens in the storyboard "Main": "HomeVC" and its pop-ups.

namespace kit {
class Storyboard;
}

void registerDashboardScreens(kit::Storyboard& storyboard);
