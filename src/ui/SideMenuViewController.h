#pragma once

// The base of the screens with the sliding side menu (the dashboard and the collected-clients
// screen). Loading the view replaces the back arrow with a "menu" item and builds, in the
// navigation controller's view, the menu panel (three quarters of the screen wide, off screen
// to the left until opened) and the dim layer that covers the rest of the screen while the menu
// is open. A tap or a left swipe on the dim strip, a left swipe on the panel, a tap on the
// profile, or any item closes the menu.
//
// Derive a screen from it and call SideMenuViewController::viewDidLoad() first in your own:
//
//   class HomeVC : public SideMenuViewController, ... {
//     void viewDidLoad() override {
//       SideMenuViewController::viewDidLoad();
//       ...
//     }
//   };
//
// The items open screens of the storyboard "Main" by identifier: "HomeVC", "CollectedVC",
// "NearByViewController", "MessageVC"; the logout confirmation ends the sign-in. The two
// module flags menuHomeFromCollected and menuCollectedFromCollected ("1" while the collected-
// clients screen has been opened) make "Home" push a new dashboard and "Collected Clients" only
// close the menu; each flag is emptied on its own "1" branch. Without a navigation controller
// nothing is added anywhere and the item pushes do nothing.

#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/View.h"
#include "ui/SidebarView.h"
#include "ui/SidebarViewDelegate.h"
#include "ui/commonViewControllerWithBAck.h"

class SideMenuViewController : public commonViewControllerWithBAck, public SidebarViewDelegate {
 public:
  const char* className() const override { return "SideMenuViewController"; }

  std::shared_ptr<kit::Button> Hidebutton;  // black at 60 percent, created hidden; nothing shows it
  std::shared_ptr<SidebarView> sidebarView;
  std::shared_ptr<kit::View> blackScreen;                    // the dim layer, hidden while the menu is closed
  std::shared_ptr<kit::SwipeGestureRecognizer> swipeLeftt;   // left swipe on the dim layer
  std::shared_ptr<kit::SwipeGestureRecognizer> swipeLeftt1;  // left swipe on the panel, attached on opening
  std::shared_ptr<kit::BarButtonItem> btnMenu;
  double topbbarHeight = 0;      // status bar + navigation bar, set when the view loads
  bool Sidemenushowing = false;  // set when the menu opens; only the swipe clears it

  void viewDidLoad() override;

  virtual void HidebuttonAction();
  // Closes the menu on a left swipe while the menu shows.
  virtual void respondToSwipeGestureeWithGesturee(kit::GestureRecognizer& gesture);
  // Opens the menu with its pattern background (the "menu" item).
  virtual void btnMenuAction();
  // Opens the menu without touching the panel's background.
  virtual void btnRightAction();
  // Closes the menu (a tap on the dim strip).
  virtual void blackScreenTapActionWithSender(kit::GestureRecognizer& sender);

  void sidebarDidSelect(std::optional<SidebarItem> item) override;
  void sidebarDidTapProfile() override;

  // The panel's frame while closed and while open.
  kit::Rect closedSidebarFrame() const;
  static kit::Rect openSidebarFrame();

 protected:
  // Opens the menu: the dim shows and Sidemenushowing is set; within 0.3 s the panel slides in,
  // takes `panelBackground` when given, and gets the left-swipe recogniser; when that animation
  // ends only the strip beside the panel stays dimmed. A subclass's own menu button (a plain
  // white panel) opens it with this.
  void openSideMenu(std::optional<kit::Color> panelBackground);
  // Closes the menu, leaving Sidemenushowing as it is.
  void closeSideMenu();
  // The "Logout" answer of the confirmation: the sign-in ends and the login screen replaces
  // every signed-in screen (ui/Logout.h).
  void logoutFromSidebar();

 private:
  void confirmLogout();
  // Instantiates `identifier` from "Main" and pushes it, animated, when there is a navigation
  // controller.
  void pushFromMainStoryboard(const std::string& identifier);
};
