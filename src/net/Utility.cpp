/*
 * Presents alerts and other screens over whatever the person is looking at. showAlert builds a
 * one-button alert. screenBeforeThePerson finds the key window's top screen. presentWhenFree
 * checks again every quarter second until that screen has nothing presented, then presents there.
 */
#include "net/Utility.h"

#include "kit/foundation/MainQueue.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

Utility& Utility::shared() {
  // Stateless, so one instance for the process needs no reset between tests.
  static Utility instance;
  return instance;
}

void Utility::showAlert(const std::string& title, const std::string& message, kit::ViewController& screen) {
  auto alert = kit::AlertController::make(title, message, kit::AlertControllerStyle::alert);
  alert->addAction(kit::AlertAction::make("OK", kit::AlertActionStyle::defaultStyle));
  screen.presentViewController(alert, true);
}

void showNoInternetAlert(kit::ViewController& screen) {
  Utility::shared().showAlert("", "No internet connection", screen);
}

std::shared_ptr<kit::ViewController> screenBeforeThePerson() {
  auto window = kit::Window::keyWindow();
  if (!window) return nullptr;
  auto top = window->topViewController();
  // A navigation controller is a container, so its own top screen is used when it has one;
  // otherwise the container itself is returned.
  if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(top)) {
    if (auto shown = navigation->topViewController()) return shown;
  }
  return top;
}

kit::ViewController& screenBeforeThePerson(kit::ViewController& screen) {
  // A screen whose view is in no window cannot present, so a detached screen gives way to the one
  // in front.
  if (auto view = screen.viewIfLoaded(); view && view->window()) return screen;
  auto shown = screenBeforeThePerson();
  return shown ? *shown : screen;
}

void presentWhenFree(kit::ViewController& screen, std::shared_ptr<kit::ViewController> controller) {
  auto& on = screenBeforeThePerson(screen);
  if (!on.presentedViewController()) {
    on.presentViewController(std::move(controller), true);
    return;
  }
  // Looked at again a little later: what is up is the person's to put away.
  constexpr double kLookAgain = 0.25;
  // The retry holds the screen weakly and the controller strongly, so waiting never keeps a
  // dismissed screen alive but never loses the controller.
  kit::MainQueue::main().asyncAfter(kLookAgain, [screen = on.weak_from_this(), controller = std::move(controller)] {
    // If the screen has gone meanwhile, whatever is in front takes its place; with no window at
    // all, the controller is dropped.
    if (auto shown = screen.lock()) {
      presentWhenFree(*shown, controller);
    } else if (auto person = screenBeforeThePerson()) {
      presentWhenFree(*person, controller);
    }
  });
}
