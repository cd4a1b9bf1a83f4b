/*
 * Ends the session. askToLogout presents a confirmation alert that runs the caller's logout.
 * endSignIn marks the session signed out, posts signedOut, and replaces the window's root with the
 * login flow from the Main storyboard.
 */
#include "ui/Logout.h"

#include <memory>
#include <utility>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"

void askToLogout(kit::ViewController& screen, std::function<void()> logout) {
  auto alert = kit::AlertController::make("", "Are you sure!! you want to logout?.", kit::AlertControllerStyle::alert);
  alert->addAction(kit::AlertAction::make("Logout", kit::AlertActionStyle::destructive,
                                          [logout = std::move(logout)](kit::AlertAction&) {
                                            // An empty logout is skipped, and Cancel does nothing.
                                            if (logout) logout();
                                          }));
  alert->addAction(kit::AlertAction::make("Cancel", kit::AlertActionStyle::cancel));
  screen.presentViewController(alert, true);
}

void endSignIn(kit::ViewController& screen) {
  // Both keys are set before the notification, so signedOut listeners read the session as ended.
  userDefaults().setString(SessionKey::loggedin, SessionKey::loggedOutNo);
  userDefaults().setString(SessionKey::isfirsttime, SessionKey::loggedOutNo);

  // The screen may be released by the root's change below; it is not used after it.
  auto window = screen.isViewLoaded() ? screen.view()->window() : nullptr;
  // Falls back to the key window when the screen's view is not loaded or is in no window.
  if (!window) window = kit::Window::keyWindow();

  // Posted even when no window is found, so listeners hear of it in every case.
  kit::NotificationCenter::defaultCenter().post(NotificationName::signedOut);
  if (!window) return;
  // If Main yields no LoginNavigation, the root is left as it is.
  if (auto login = kit::Storyboard::named("Main").instantiate("LoginNavigation")) window->setRootViewController(login);
}
