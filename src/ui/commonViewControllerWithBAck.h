#pragma once

// The base of the screens that carry the side menu (SideMenuViewController derives from it,
// and the dashboard and the collected-clients screen from that). It puts a back arrow on the
// left of the navigation bar and a settings item on the right, and builds a small settings
// panel with "Settings" and "Logout" that slides in from the right edge.
//
// The panel and the transparent full-screen button under it are added to the navigation
// controller's view, not to the screen's own view, so they cover the navigation bar too.
// Without a navigation controller they are built but added nowhere, and never appear. Nothing
// removes them when the screen leaves the stack.

#include <memory>

#include "kit/foundation/Geometry.h"
#include "kit/ui/Button.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

class commonViewControllerWithBAck : public kit::ViewController {
 public:
  const char* className() const override { return "commonViewControllerWithBAck"; }

  std::shared_ptr<kit::View> settingPopup;              // the settings panel
  std::shared_ptr<kit::Button> hideSettingPopUpButton;  // full screen, under the panel; a tap closes it
  std::shared_ptr<kit::Button> settingPopupButton;      // "Settings"
  std::shared_ptr<kit::Button> logoutPopupButton;       // "Logout"

  void viewDidLoad() override;

  // Pops the top screen of the navigation controller, if there is one.
  virtual void btnbackAction();
  // Closes the panel; that is all "Settings" does.
  virtual void settingPopupButtonAction();
  // Closes the panel and asks whether to log out.
  virtual void logoutPopupButtonAction();
  // Opens the panel.
  virtual void btnRightMenuAction();
  // Closes the panel.
  virtual void hideSettingPopUpButtonAction();

  // The panel's frame while closed (just beyond the right edge) and while open.
  static kit::Rect closedSettingPopupFrame();
  kit::Rect openSettingPopupFrame() const;

 protected:
  // The "Logout" answer of the confirmation: the sign-in ends and the login screen replaces
  // every signed-in screen (ui/Logout.h).
  void logoutFromSettingsPopup();

 private:
  void closeSettingPopup();
};
