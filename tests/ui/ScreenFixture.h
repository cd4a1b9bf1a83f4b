#pragma once

// The application on the test harness, with the screens the side menu opens replaced by
// stand-ins: the real ones load from the server as they appear, and the menu's part ends at
// the push. "HomeVC" is a side-menu screen of its own, so a signed-in launch starts on one and a
// dashboard pushed from the menu carries the menu too. The login screen stays the real one.
//
// Touches at a point of the window go to whatever lies on top there, as a finger's would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/ui/Control.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Window.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"
#include "support/StandInScreen.h"
#include "ui/SideMenuViewController.h"

// The dashboard's stand-in.
class MenuScreen : public SideMenuViewController {
 public:
  const char* className() const override { return "HomeVC"; }
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& main = kit::Storyboard::named("Main");
    main.registerController("HomeVC", [](kit::Storyboard&) { return std::make_shared<MenuScreen>(); });
    for (const char* id : {"CollectedVC", "NearByViewController", "MessageVC"}) testsupport::registerStandIn(main, id);
  }

  // Signed in, on the dashboard stand-in at the bottom of the stack.
  std::shared_ptr<MenuScreen> launchOnDashboard() {
    app.launchSignedIn();
    auto screen = std::dynamic_pointer_cast<MenuScreen>(app.topController());
    if (!screen) ADD_FAILURE() << "the launch did not end on the dashboard";
    return screen;
  }
  // `screen` as the window's root, with no navigation controller.
  void showWithoutNavigation(const std::shared_ptr<kit::ViewController>& screen) {
    app.window().setRootViewController(screen);
    app.window().makeKeyAndVisible();
    app.settle();
  }

  std::string topName() const {
    auto top = app.topController();
    return top ? top->className() : "";
  }

  // What lies on top at `point` of the window.
  std::shared_ptr<kit::View> viewAt(kit::Point point) { return app.window().hitTest(point); }
  static bool isInside(const std::shared_ptr<kit::View>& view, const kit::View& container) {
    return view && (view.get() == &container || view->isDescendantOf(container));
  }
  // A finger lifted at `point`: a control there is tapped, else the nearest tap recogniser runs.
  bool tapAt(kit::Point point) {
    auto hit = viewAt(point);
    bool handled = false;
    if (hit) {
      std::shared_ptr<kit::Control> control;
      for (auto v = hit; v && !control; v = v->superview()) control = std::dynamic_pointer_cast<kit::Control>(v);
      handled = control ? control->tap() : kit::deliverTap(hit, app.window().convertPoint(point, hit.get()));
    }
    app.settle();
    return handled;
  }
  bool swipeAt(kit::Point point, kit::SwipeDirection direction) {
    auto hit = viewAt(point);
    bool handled = hit && kit::deliverSwipe(hit, direction, app.window().convertPoint(point, hit.get()));
    app.settle();
    return handled;
  }

  testsupport::AppHarness app;
};
