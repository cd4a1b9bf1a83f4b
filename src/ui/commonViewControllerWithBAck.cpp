/*
 * Builds the bar items and the slide-in settings panel, and runs the panel's open and close
 * animations. viewDidLoad has to run first: it creates the panel, the full-screen backdrop button
 * and the two entries, and opening and closing return early while those are missing. Opening moves
 * the panel from closedSettingPopupFrame, just past the right edge, to openSettingPopupFrame.
 * Every close path (backdrop, "Settings", "Logout") goes through closeSettingPopup. The closures
 * given to bar items and controls come from targetAction or wire, so they hold the screen weakly.
 */
#include "ui/commonViewControllerWithBAck.h"

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "ui/Logout.h"
#include "ui/Wiring.h"

namespace {

// Duration in seconds of both the opening and the closing animation.
constexpr double kSettingPopupAnimation = 0.3;

// An image item of the navigation bar, tinted white.
std::shared_ptr<kit::BarButtonItem> whiteImageItem(const char* imageName, std::function<void()> action) {
  auto item =
      kit::BarButtonItem::withImage(kit::Image::named(imageName), kit::BarButtonItemStyle::plain, std::move(action));
  item->setTintColor(kit::Color::white());
  return item;
}

// An entry of the settings panel.
std::shared_ptr<kit::Button> panelEntry(kit::Rect frame, const char* title, double fontSize) {
  auto button = kit::View::make<kit::Button>(frame);
  button->setBackgroundColor(kit::Color::clear());
  button->setTitleColor(kit::Color::darkGray(), kit::ControlState::normal);
  button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::left);
  // Long titles shrink to fit the entry's width instead of being cut off.
  button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  button->setTitle(title, kit::ControlState::normal);
  button->titleLabel()->setFont(kit::Font::system(fontSize));
  return button;
}

}  // namespace

kit::Rect commonViewControllerWithBAck::closedSettingPopupFrame() {
  // An x of screenWidth puts the left edge exactly at the screen's right edge, fully off screen.
  // On a 390-wide screen the frame is (390, 15, 165, height/10). The width matches the open frame,
  // so only the position changes.
  return kit::Rect{screenWidth, 15, screenWidth * 0.5 - 30, screenHeight / 10};
}

kit::Rect commonViewControllerWithBAck::openSettingPopupFrame() const {
  // Only logout ever writes "isfirsttime", and it writes "no": in practice the panel opens at 25.
  const bool firstTime = userDefaults().stringForKey(SessionKey::isfirsttime) == "yes";
  // With a 47-point status bar, the first-time y is 91, just below a 44-point bar.
  const double y = firstTime ? kit::Screen::statusBarHeight + 44 : 25;
  // The right margin is 10. On a 390-wide screen, x is 215 and the width 165, so the right edge is
  // at 380.
  return kit::Rect{screenWidth * 0.5 + 20, y, screenWidth * 0.5 - 30, screenHeight / 10};
}

void commonViewControllerWithBAck::viewDidLoad() {
  kit::ViewController::viewDidLoad();

  navigationItem().setLeftBarButtonItem(
      whiteImageItem("back_aro", targetAction(*this, &commonViewControllerWithBAck::btnbackAction)));
  navigationItem().setRightBarButtonItem(
      whiteImageItem("dot-bg", targetAction(*this, &commonViewControllerWithBAck::btnRightMenuAction)));

  auto navigation = navigationController();

  // The backdrop covers the whole screen and is hidden until the panel opens. It is added before
  // the panel, so the panel sits above it and only taps outside the panel reach it.
  hideSettingPopUpButton = kit::View::make<kit::Button>(kit::Rect{0, 0, screenWidth, screenHeight});
  hideSettingPopUpButton->setBackgroundColor(kit::Color::clear());
  hideSettingPopUpButton->setHidden(true);
  wire(*hideSettingPopUpButton, *this, &commonViewControllerWithBAck::hideSettingPopUpButtonAction);
  if (navigation) navigation->view()->addSubview(hideSettingPopUpButton);

  settingPopup = kit::View::make(closedSettingPopupFrame());
  settingPopup->setBackgroundColor(kit::Color::white());
  settingPopup->layer().cornerRadius = 3;
  settingPopup->layer().shadowRadius = 4;
  settingPopup->layer().shadowOpacity = 0.3;
  if (navigation) navigation->view()->addSubview(settingPopup);

  const kit::Rect panel = settingPopup->frame();
  // Entries are laid out from the panel's frame, which is the same size open and closed. With a
  // panel height of 84.4, each entry is 34.2 tall, at y 4 and y 42.2.
  const kit::Rect settingsFrame{8, 4, panel.width() - 16, panel.height() * 0.5 - 8};
  settingPopupButton = panelEntry(settingsFrame, "Settings", 13);
  wire(*settingPopupButton, *this, &commonViewControllerWithBAck::settingPopupButtonAction);
  settingPopup->addSubview(settingPopupButton);

  const kit::Rect logoutFrame{settingsFrame.x(), settingsFrame.maxY() + 4, settingsFrame.width(),
                              settingsFrame.height()};
  logoutPopupButton = panelEntry(logoutFrame, "Logout", 14);
  wire(*logoutPopupButton, *this, &commonViewControllerWithBAck::logoutPopupButtonAction);
  settingPopup->addSubview(logoutPopupButton);
}

void commonViewControllerWithBAck::btnbackAction() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void commonViewControllerWithBAck::btnRightMenuAction() {
  if (!settingPopup || !hideSettingPopUpButton) return;
  // Unhidden before the animation because closing hid it; the hidden flag itself is not animated.
  settingPopup->setHidden(false);
  const kit::Rect open = openSettingPopupFrame();
  kit::View::animate(kSettingPopupAnimation, [this, open] {
    hideSettingPopUpButton->setHidden(false);
    settingPopup->setFrame(open);
    settingPopup->setAlpha(1);
  });
}

void commonViewControllerWithBAck::closeSettingPopup() {
  if (!settingPopup || !hideSettingPopUpButton) return;
  // Resets the panel to the closed frame, alpha 0 and hidden, the state btnRightMenuAction
  // animates from.
  kit::View::animate(kSettingPopupAnimation, [this] {
    hideSettingPopUpButton->setHidden(true);
    settingPopup->setHidden(true);
    settingPopup->setFrame(closedSettingPopupFrame());
    settingPopup->setAlpha(0);
  });
}

void commonViewControllerWithBAck::hideSettingPopUpButtonAction() { closeSettingPopup(); }

void commonViewControllerWithBAck::settingPopupButtonAction() { closeSettingPopup(); }

void commonViewControllerWithBAck::logoutPopupButtonAction() {
  closeSettingPopup();
  // The panel closes before the question is asked. The answer calls logoutFromSettingsPopup only
  // if the screen still exists, since targetAction holds it weakly.
  askToLogout(*this, targetAction(*this, &commonViewControllerWithBAck::logoutFromSettingsPopup));
}

void commonViewControllerWithBAck::logoutFromSettingsPopup() { endSignIn(*this); }
