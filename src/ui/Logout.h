#pragma once

// Logging out, the same from the side menu, the settings panel and the dashboard's button:
//
//   void SideMenuViewController::confirmLogout() {
//     askToLogout(*this, targetAction(*this, &SideMenuViewController::logoutFromSidebar));
//   }
//   void SideMenuViewController::logoutFromSidebar() { endSignIn(*this); }
//
// Ending the sign-in leaves nothing of it reachable or running: the login navigation becomes
// the window's root (no Back leads into the signed-in screens, and what they presented goes
// with them), and every signed-in screen still alive hears NotificationName::signedOut and
// stops its own work.

#include <functional>

namespace kit {
class ViewController;
}

// Presents, animated on `screen`, the alert with an empty title, "Are you sure!! you want to
// logout?.", "Logout" (destructive; runs `logout`) and "Cancel" (no handler).
void askToLogout(kit::ViewController& screen, std::function<void()> logout);

// Stores "no" under "loggedin" and then under "isfirsttime" (no key is removed, nothing is
// sent), posts NotificationName::signedOut, and makes a new "LoginNavigation" of the storyboard
// "Main" the root of the window `screen` is shown in (the key window when it is in none).
void endSignIn(kit::ViewController& screen);
