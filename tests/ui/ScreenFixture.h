#pragma once

// A navigation stack on screen in a window, on the manual clock, with in-memory user defaults,
// fresh module state and the storyboard "Main" holding stand-ins for the screens the menu
// opens, plus the touches a person makes: a tap or a swipe at a point of the window goes to
// whatever lies on top there.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ManualClockTest.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Control.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Window.h"
#include "model/SharedState.h"
#include "ui/SideMenuViewController.h"

// A screen the storyboard hands out, which says which identifier it was made for.
class StandInScreen : public kit::ViewController {
 public:
  explicit StandInScreen(std::string identifier) : identifier(std::move(identifier)) {}
  const char* className() const override { return identifier.c_str(); }
  std::string identifier;
};

// The dashboard's stand-in: a side-menu screen of its own, so the menu works on it too.
class MenuScreen : public SideMenuViewController {
 public:
  const char* className() const override { return "HomeVC"; }
};

class ScreenFixture : public ManualClockTest {
 protected:
  void SetUp() override {
    ManualClockTest::SetUp();
    kit::UserDefaults::install(kit::UserDefaults::inMemory());
    resetSharedState();
    auto& main = kit::Storyboard::named("Main");
    main.registerController("HomeVC", [](kit::Storyboard&) { return std::make_shared<MenuScreen>(); });
    for (const char* id : {"CollectedVC", "NearByViewController", "MessageVC", "LoginVC"}) {
      main.registerController(id, [id](kit::Storyboard&) { return std::make_shared<StandInScreen>(id); });
    }
  }
  void TearDown() override {
    window.reset();
    navigation.reset();
    kit::Window::resetKeyWindow();
    kit::Storyboard::clearAll();
    resetSharedState();
    kit::UserDefaults::install(nullptr);
    ManualClockTest::TearDown();
  }

  // Shows `root` at the bottom of a navigation stack in a visible window.
  template <typename T>
  std::shared_ptr<T> showInNavigation(std::shared_ptr<T> root) {
    navigation = kit::NavigationController::withRootViewController(root);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    return root;
  }

  std::shared_ptr<kit::ViewController> top() const { return navigation->topViewController(); }
  std::string topName() const { return top() ? top()->className() : ""; }
  std::shared_ptr<kit::AlertController> alert() const {
    return std::dynamic_pointer_cast<kit::AlertController>(navigation->presentedViewController());
  }

  // What lies on top at `point` of the window.
  std::shared_ptr<kit::View> viewAt(kit::Point point) const { return window->hitTest(point); }

  // A finger lifted at `point`: a control there is tapped, else the nearest tap recogniser runs.
  bool tapAt(kit::Point point) {
    auto hit = viewAt(point);
    if (!hit) return false;
    for (auto v = hit; v; v = v->superview()) {
      if (auto control = std::dynamic_pointer_cast<kit::Control>(v)) return control->tap();
    }
    return kit::deliverTap(hit, window->convertPoint(point, hit.get()));
  }
  bool swipeAt(kit::Point point, kit::SwipeDirection direction) {
    auto hit = viewAt(point);
    return hit && kit::deliverSwipe(hit, direction, window->convertPoint(point, hit.get()));
  }

  std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
  std::shared_ptr<kit::NavigationController> navigation;
};
