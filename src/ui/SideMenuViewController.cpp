/*
 * Gives screens a side menu that slides in from the left over the navigation controller's view.
 * viewDidLoad builds the panel, the dim layer and the menu button once. openSideMenu and
 * closeSideMenu move the panel between the closedSidebarFrame and openSidebarFrame frames and
 * resize the dim layer. The panel's delegate calls and the gestures all go through closeSideMenu.
 * After that, an item pushes a storyboard screen, dismisses, or asks to log out, steered by the
 * two shared menu flags.
 */
#include "ui/SideMenuViewController.h"

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Storyboard.h"
#include "model/SharedState.h"
#include "ui/Logout.h"
#include "ui/Wiring.h"

namespace {

// Duration, in seconds, of the panel's slide both ways.
constexpr double kSideMenuAnimation = 0.3;
// The panel is added to the navigation view before the dim layer, so it needs the higher z
// position to stay above the dim.
constexpr double kPanelZPosition = 100;
constexpr double kDimZPosition = 99;

}  // namespace

// Keeps the panel's current height and parks it fully off screen to the left; e.g. screenWidth 400
// gives x -300 and width 300. Without a panel the screen height is used.
kit::Rect SideMenuViewController::closedSidebarFrame() const {
  const double height = sidebarView ? sidebarView->frame().height() : screenHeight;
  return kit::Rect{-screenWidth * 0.75, 0, screenWidth * 0.75, height};
}

kit::Rect SideMenuViewController::openSidebarFrame() { return kit::Rect{0, 0, screenWidth * 0.75, screenHeight}; }

void SideMenuViewController::viewDidLoad() {
  commonViewControllerWithBAck::viewDidLoad();

  auto navigation = navigationController();
  // The bar's part is zero when there is no navigation controller, leaving only the status bar
  // height.
  topbbarHeight = kit::Screen::statusBarHeight + (navigation ? navigation->navigationBar().frame().height() : 0);
  setTitle("");

  btnMenu = kit::BarButtonItem::withImage(kit::Image::named("menu"), kit::BarButtonItemStyle::plain,
                                          targetAction(*this, &SideMenuViewController::btnMenuAction));
  btnMenu->setTintColor(kit::Color::white());
  navigationItem().setLeftBarButtonItem(btnMenu);

  auto screenView = view();
  sidebarView = SidebarView::make(kit::Rect{-screenWidth * 0.75, 0, screenWidth * 0.75, screenView->frame().height()});
  sidebarView->delegate = sharedAs<SidebarViewDelegate>();
  sidebarView->layer().zPosition = kPanelZPosition;
  screenView->setUserInteractionEnabled(true);
  sidebarView->setBackgroundColor(kit::Color::clear());
  if (navigation) navigation->view()->addSubview(sidebarView);

  // Starts covering the whole screen view; openSideMenu narrows it to the strip right of the panel
  // and closeSideMenu restores these bounds.
  blackScreen = kit::View::make(screenView->bounds());
  blackScreen->setBackgroundColor(kit::Color::black().withAlpha(0.5));
  blackScreen->setHidden(true);
  if (navigation) navigation->view()->addSubview(blackScreen);
  blackScreen->layer().zPosition = kDimZPosition;
  auto tap = std::make_shared<kit::TapGestureRecognizer>();
  wire(*tap, *this, &SideMenuViewController::blackScreenTapActionWithSender);
  blackScreen->addGestureRecognizer(tap);

  swipeLeftt = std::make_shared<kit::SwipeGestureRecognizer>();
  swipeLeftt->setDirection(kit::SwipeDirection::left);
  wire(*swipeLeftt, *this, &SideMenuViewController::respondToSwipeGestureeWithGesturee);
  blackScreen->addGestureRecognizer(swipeLeftt);
  swipeLeftt1 = std::make_shared<kit::SwipeGestureRecognizer>();
  swipeLeftt1->setDirection(kit::SwipeDirection::left);
  wire(*swipeLeftt1, *this, &SideMenuViewController::respondToSwipeGestureeWithGesturee);

  Hidebutton = kit::View::make<kit::Button>(kit::Rect{0, 0, screenWidth, screenHeight});
  Hidebutton->setBackgroundColor(kit::Color::black().withAlpha(0.6));
  wire(*Hidebutton, *this, &SideMenuViewController::HidebuttonAction);
  Hidebutton->setHidden(true);
  if (navigation) navigation->view()->addSubview(Hidebutton);
}

void SideMenuViewController::HidebuttonAction() {
  if (Hidebutton) Hidebutton->setHidden(true);
}

void SideMenuViewController::btnMenuAction() { openSideMenu(kit::Color::patternImageNamed("background-bg")); }

void SideMenuViewController::btnRightAction() { openSideMenu(std::nullopt); }

void SideMenuViewController::openSideMenu(std::optional<kit::Color> panelBackground) {
  // Does nothing until viewDidLoad has built the panel and the dim.
  if (!sidebarView || !blackScreen) return;
  blackScreen->setHidden(false);
  Sidemenushowing = true;
  kit::View::animate(
      kSideMenuAnimation,
      [this, &panelBackground] {
        sidebarView->setFrame(openSidebarFrame());
        if (panelBackground) sidebarView->setBackgroundColor(*panelBackground);
        sidebarView->addGestureRecognizer(swipeLeftt1);
      },
      // Finished or not, only the strip beside the panel stays dimmed and catches touches.
      [weak = std::weak_ptr<kit::View>(blackScreen), screen = std::weak_ptr<kit::View>(view())](bool) {
        // Weak captures: if the dim or the screen's view has gone when the animation ends, nothing
        // is resized.
        auto dim = weak.lock();
        auto screenView = screen.lock();
        if (!dim || !screenView) return;
        // E.g. screenWidth 400: the strip starts at x 300, is 100 wide, and is 100 points taller
        // than the screen view's bounds.
        dim->setFrame(kit::Rect{screenWidth * 0.75, 0, screenWidth * 0.25, screenView->bounds().height() + 100});
      });
}

void SideMenuViewController::closeSideMenu() {
  if (!sidebarView || !blackScreen) return;
  // The dim is hidden and given the full bounds again at once, before the slide, so the next
  // opening starts from a full cover.
  blackScreen->setHidden(true);
  blackScreen->setFrame(view()->bounds());
  // Taken before the animation from the panel's current height, which is the screen height once
  // the menu has been opened.
  const kit::Rect closed = closedSidebarFrame();
  kit::View::animate(kSideMenuAnimation, [this, closed] { sidebarView->setFrame(closed); });
}

void SideMenuViewController::blackScreenTapActionWithSender(kit::GestureRecognizer&) { closeSideMenu(); }

void SideMenuViewController::respondToSwipeGestureeWithGesturee(kit::GestureRecognizer& gesture) {
  if (!Sidemenushowing) return;
  Sidemenushowing = false;
  auto* swipe = dynamic_cast<kit::SwipeGestureRecognizer*>(&gesture);
  if (swipe && swipe->direction() == static_cast<unsigned>(kit::SwipeDirection::left)) closeSideMenu();
}

void SideMenuViewController::sidebarDidTapProfile() { closeSideMenu(); }

void SideMenuViewController::sidebarDidSelect(std::optional<SidebarItem> item) {
  // Every item, and a row that is no item, closes the menu first; only an item goes on to act.
  closeSideMenu();
  if (!item) return;
  switch (*item) {
    case SidebarItem::home:
      // Flag raised: a new dashboard is pushed and the flag emptied, so the next Home takes the
      // other branch.
      if (menuHomeFromCollected == kMenuFlagRaised) {
        pushFromMainStoryboard("HomeVC");
        menuHomeFromCollected = "";
      } else {
        // These screens are pushed, not presented: in use this only closes the menu.
        dismissViewController(true);
      }
      break;
    case SidebarItem::collectedClients:
      // Flag raised: only dismisses and empties the flag; otherwise a new collected-clients screen
      // is pushed.
      if (menuCollectedFromCollected == kMenuFlagRaised) {
        dismissViewController(true);
        menuCollectedFromCollected = "";
      } else {
        pushFromMainStoryboard("CollectedVC");
      }
      break;
    case SidebarItem::supplyHubsNearby: pushFromMainStoryboard("NearByViewController"); break;
    case SidebarItem::messages: pushFromMainStoryboard("MessageVC"); break;
    case SidebarItem::logOut: confirmLogout(); break;
  }
}

void SideMenuViewController::confirmLogout() {
  // The confirmation gets a weak action: its Logout answer runs logoutFromSidebar only while this
  // screen lives.
  askToLogout(*this, targetAction(*this, &SideMenuViewController::logoutFromSidebar));
}

void SideMenuViewController::logoutFromSidebar() { endSignIn(*this); }

void SideMenuViewController::pushFromMainStoryboard(const std::string& identifier) {
  auto screen = kit::Storyboard::named("Main").instantiate(identifier);
  auto navigation = navigationController();
  if (screen && navigation) navigation->pushViewController(screen, true);
}
