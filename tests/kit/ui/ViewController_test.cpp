/*
 * Checks the controller life cycle: views load lazily on first access, live counts return to their
 * baseline so no link holds a cycle, containment raises no appearance events, and a window drives
 * appearance and layout only for what it shows. Storyboards and nibs are checked as global
 * registries of factories, and the shared application as a URL opener whose state moves between
 * active and background. Probe controllers write their callbacks to a shared event log, read in
 * call order. Fixtures that touch a global (the key window, storyboards, nibs, the application)
 * reset it in TearDown so tests stay independent.
 */
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

#include "ControllerProbe.h"
#include "kit/foundation/Console.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/Nib.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

using testing::appearances;
using testing::EventLog;
using testing::makeLog;
using testing::probe;
using testing::Probe;
using Events = std::vector<std::string>;

// Lazy view

TEST(ViewControllerView, LoadsOnFirstAccessAndSeesWhatTheOpenerSetBefore) {
  auto log = makeLog();
  auto screen = probe("screen", log);
  // Setting a value before the first view() call, then reading valueSeenAtLoad, shows that loading
  // waits until the view is first asked for.
  screen->value = "set by the opener";
  EXPECT_FALSE(screen->isViewLoaded());
  EXPECT_EQ(screen->viewIfLoaded(), nullptr);
  EXPECT_TRUE(log->empty());

  // The first call runs loadView and then viewDidLoad, and gives the view a back link to its
  // controller and the screen's bounds as its frame.
  auto view = screen->view();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(screen->isViewLoaded());
  EXPECT_EQ(*log, (Events{"screen.loadView", "screen.viewDidLoad"}));
  EXPECT_EQ(screen->valueSeenAtLoad, "set by the opener");
  EXPECT_EQ(view->owningViewController(), screen);
  EXPECT_EQ(view->frame(), Screen::bounds());

  // A second call returns the same view and logs nothing new.
  EXPECT_EQ(screen->view(), view);  // loads once
  EXPECT_EQ(log->size(), 2u);
}

// A screen that builds its outlets in loadView and reads its own view from viewDidLoad.
class OutletScreen : public ViewController {
 public:
  // Built in loadView after the view is set, so viewDidLoad can check it is already a subview.
  std::shared_ptr<Label> lblTitle;
  bool viewWasThereInViewDidLoad = false;
  void loadView() override {
    setView(View::make(Rect{0, 0, 100, 100}));
    lblTitle = std::make_shared<Label>();
    view()->addSubview(lblTitle);  // the view is already set: no second load
  }
  // True only if the view exists and the label was already added to it by the time viewDidLoad
  // runs.
  void viewDidLoad() override { viewWasThereInViewDidLoad = view() && lblTitle->superview() == view(); }
};

TEST(ViewControllerView, OutletsBuiltInLoadViewAreThereInViewDidLoad) {
  auto screen = ViewController::make<OutletScreen>();
  screen->view();
  EXPECT_TRUE(screen->viewWasThereInViewDidLoad);
  EXPECT_EQ(screen->view()->frame(), (Rect{0, 0, 100, 100}));
}

// Live count

TEST(ViewControllerLiveCount, FollowsConstructionAndDestructionIncludingWholeHierarchies) {
  // Counted against a baseline so controllers alive from other tests do not matter.
  int before = ViewController::liveCount();
  {
    auto parent = ViewController::make();
    auto child = ViewController::make();
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    // The three controllers are parent, child and the navigation stack, linked by containment, a
    // view embedded in another and the stack's root.
    auto nav = NavigationController::withRootViewController(parent);
    nav->view();
    EXPECT_EQ(ViewController::liveCount(), before + 3);
  }
  EXPECT_EQ(ViewController::liveCount(), before) << "a parent, child or stack link is holding a cycle";
}

TEST(ViewControllerLiveCount, AWindowWithAPresentedAlertLeavesNothingBehind) {
  int before = ViewController::liveCount();
  {
    auto window = std::make_shared<Window>();
    auto root = ViewController::make();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Presented with animation, so any transition the window keeps must also let go of the
    // controllers when the scope ends.
    root->presentViewController(ViewController::make(), true);
    ASSERT_NE(root->presentedViewController(), nullptr);
    Window::resetKeyWindow();
  }
  EXPECT_EQ(ViewController::liveCount(), before);
}

// Containment

TEST(ViewControllerContainment, AddingAndRemovingAChildIsNotAnAppearance) {
  auto log = makeLog();
  auto window = std::make_shared<Window>();
  auto parent = probe("parent", log);
  window->setRootViewController(parent);
  window->makeKeyAndVisible();
  // Clearing after the window is shown leaves only the containment events in the log.
  log->clear();

  auto popup = probe("popup", log);
  parent->addChildViewController(popup);
  popup->view()->setFrame(parent->view()->frame());
  parent->view()->addSubview(popup->view());
  popup->didMoveToParentViewController(parent.get());
  // addChildViewController logs willMoveToParent, the first view() access loads the view, and
  // didMoveToParent comes only from the explicit call; no appearance event is logged even though
  // the parent is on screen.
  EXPECT_EQ(*log, (Events{"popup.willMoveToParent", "popup.loadView", "popup.viewDidLoad", "popup.didMoveToParent"}));
  EXPECT_EQ(popup->parent(), parent);
  EXPECT_EQ(parent->children().size(), 1u);

  log->clear();
  popup->view()->removeFromSuperview();
  popup->removeFromParentViewController();
  // Removal logs only didMoveToNoParent, with no disappearance.
  EXPECT_EQ(*log, (Events{"popup.didMoveToNoParent"}));
  EXPECT_EQ(popup->parent(), nullptr);
  EXPECT_TRUE(parent->children().empty());
  Window::resetKeyWindow();
}

TEST(ViewControllerContainment, ParentIsWeakAndAControllerCannotContainItsAncestor) {
  auto child = ViewController::make();
  {
    auto parent = ViewController::make();
    parent->addChildViewController(child);
    // The parent is the child's ancestor, so this would make a cycle and is ignored.
    child->addChildViewController(parent);  // refused
    EXPECT_TRUE(child->children().empty());
  }
  // Once the parent goes out of scope the child reports no parent, so the child holds it only
  // weakly.
  EXPECT_EQ(child->parent(), nullptr);
}

TEST(ViewControllerContainment, PopUpChildrenHearNothingWhenTheirParentComesAndGoes) {
  auto log = makeLog();
  auto window = std::make_shared<Window>();
  auto screen = probe("screen", log);
  auto nav = NavigationController::withRootViewController(screen);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  auto popup = probe("popup", log);
  screen->addChildViewController(popup);
  screen->view()->addSubview(popup->view());
  log->clear();

  // Push then pop without animation, so both happen at once; the expected list names only screen
  // and next, never the popup.
  nav->pushViewController(probe("next", log), false);
  nav->popViewController(false);
  EXPECT_EQ(appearances(log),
            (Events{"screen.willDisappear", "next.willAppear", "screen.didDisappear", "next.didAppear",
                    "next.willDisappear", "screen.willAppear", "next.didDisappear", "screen.didAppear"}));
  // The popup child was never told of any appearance, so it stays disappeared.
  EXPECT_EQ(popup->appearanceState(), AppearanceState::disappeared);
  Window::resetKeyWindow();
}

// Window

class WindowTest : public ::testing::Test {
 protected:
  // The key window is shared across tests, so it is reset after each one.
  void TearDown() override { Window::resetKeyWindow(); }
};

TEST_F(WindowTest, RootAppearsWhenTheWindowIsShownAndOnceOnly) {
  auto log = makeLog();
  auto window = std::make_shared<Window>();
  auto root = probe("root", log);
  window->setRootViewController(root);
  EXPECT_TRUE(appearances(log).empty()) << "a hidden window shows nothing";
  // The root's view is put in the window even before the window is shown.
  EXPECT_EQ(root->view()->superview(), window);
  EXPECT_EQ(root->view()->window(), window);

  window->makeKeyAndVisible();
  // Showing twice must not repeat the appearance.
  window->makeKeyAndVisible();
  EXPECT_EQ(appearances(log), (Events{"root.willAppear", "root.didAppear"}));
  EXPECT_TRUE(root->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(Window::keyWindow(), window);
  EXPECT_EQ(Application::shared().keyWindow(), window);
}

TEST_F(WindowTest, ReplacingTheRootOfAShownWindowSwapsViewsAndAppearance) {
  auto log = makeLog();
  auto window = std::make_shared<Window>();
  auto first = probe("first", log);
  window->setRootViewController(first);
  window->makeKeyAndVisible();
  log->clear();

  auto second = probe("second", log);
  window->setRootViewController(second);
  EXPECT_EQ(appearances(log),
            (Events{"first.willDisappear", "second.willAppear", "first.didDisappear", "second.didAppear"}));
  // The old root's view leaves the window and the new one becomes its first subview.
  EXPECT_EQ(first->view()->window(), nullptr);
  EXPECT_EQ(window->subviews().front(), second->view());
  EXPECT_EQ(window->rootViewController(), second);
}

TEST_F(WindowTest, KeyWindowIsWeakAndStyleIsPlainState) {
  auto window = std::make_shared<Window>();
  window->setOverrideUserInterfaceStyle(UserInterfaceStyle::light);
  EXPECT_EQ(window->overrideUserInterfaceStyle(), UserInterfaceStyle::light);
  window->makeKeyAndVisible();
  // Dropping the only owner ends the window, and the key window, held weakly, turns null.
  window.reset();
  EXPECT_EQ(Window::keyWindow(), nullptr);
}

class LayoutCounter : public ViewController {
 public:
  int will = 0;
  int did = 0;
  // Counts layout callbacks; the check in viewDidLayoutSubviews keeps each did paired with its
  // will.
  void viewWillLayoutSubviews() override { ++will; }
  void viewDidLayoutSubviews() override {
    ++did;
    EXPECT_EQ(will, did) << "did runs after will, in one pass";
  }
};

TEST_F(WindowTest, ALayoutPassReachesEveryControllerOnScreenOnly) {
  auto window = std::make_shared<Window>();
  auto covered = std::make_shared<LayoutCounter>();
  auto top = std::make_shared<LayoutCounter>();
  auto popup = std::make_shared<LayoutCounter>();
  auto nav = NavigationController::withRootViewController(covered);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // After the push the root is covered: only top and its popup child are on screen.
  nav->pushViewController(top, false);
  top->addChildViewController(popup);
  top->view()->addSubview(popup->view());

  window->layoutPass();
  EXPECT_EQ(top->did, 1);
  EXPECT_EQ(popup->did, 1);
  // A covered controller gets no layout callbacks at all.
  EXPECT_EQ(covered->did, 0);
}

// Storyboard

class StoryboardTest : public ::testing::Test {
 protected:
  // Storyboards are named global registries, so registrations are cleared after each test.
  void TearDown() override { Storyboard::clearAll(); }
};

// An empty subclass, used to check the typed instantiate.
class HomeScreen : public ViewController {};

TEST_F(StoryboardTest, InstantiatesByIdentifierAndStampsItsStoryboard) {
  Storyboard::named("Main").registerController<HomeScreen>("HomeVC");
  // The factory calls back into the same board, so the nested root is also stamped with it, as
  // checked below.
  Storyboard::named("Main").registerController("HomeNavigation", [](Storyboard& board) {
    return NavigationController::withRootViewController(board.instantiate("HomeVC"));
  });

  auto home = Storyboard::named("Main").instantiate<HomeScreen>("HomeVC");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->storyboard(), &Storyboard::named("Main"));
  EXPECT_NE(Storyboard::named("Main").instantiate("HomeVC"), home) << "each instantiation is a new controller";

  auto nav = Storyboard::named("Main").instantiate<NavigationController>("HomeNavigation");
  ASSERT_NE(nav, nullptr);
  ASSERT_EQ(nav->viewControllers().size(), 1u);
  // The stack's root is checked to be a HomeScreen by a dynamic cast.
  EXPECT_NE(std::dynamic_pointer_cast<HomeScreen>(nav->topViewController()), nullptr);
  EXPECT_EQ(nav->topViewController()->storyboard(), home->storyboard());
}

TEST_F(StoryboardTest, UnknownIdentifierOrWrongTypeGivesNull) {
  Storyboard::named("Main").registerController<ViewController>("Plain");
  ConsoleCapture console;
  // An unknown identifier gives null and writes its name to the console.
  EXPECT_EQ(Storyboard::named("Main").instantiate("Missing"), nullptr);
  EXPECT_TRUE(console.contains("Missing"));
  // Registered as a plain ViewController, so asking for a HomeScreen gives null instead of a
  // wrongly typed pointer.
  EXPECT_EQ(Storyboard::named("Main").instantiate<HomeScreen>("Plain"), nullptr);
  EXPECT_EQ(ViewController::make()->storyboard(), nullptr);
  EXPECT_EQ(Storyboard::named("Other").instantiate("Plain"), nullptr) << "storyboards are separate registries";
}

// Nib

class NibTest : public ::testing::Test {
 protected:
  // Nibs are held in a global registry too, cleared after each test.
  void TearDown() override { Nib::clearAll(); }
};

class DetailsView : public View {
 public:
  std::shared_ptr<Label> lblTitle;  // an outlet the nib connects
};

TEST_F(NibTest, LoadViewFromNibGivesTheFirstTopLevelViewOrNull) {
  // The leading null entry is passed over, so the loaded view is the 200 x 80 one.
  Nib::registerNib("MarkerInfoView", [] { return Nib::Views{nullptr, View::make(Rect{0, 0, 200, 80}), View::make()}; });
  auto loaded = Nib::loadViewFromNib("MarkerInfoView");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->frame(), (Rect{0, 0, 200, 80}));
  EXPECT_NE(Nib::loadViewFromNib("MarkerInfoView"), loaded) << "each load is a new copy";

  ConsoleCapture console;
  EXPECT_EQ(Nib::loadViewFromNib("Nothing"), nullptr);
  Nib::registerNib("Empty", [] { return Nib::Views{}; });
  // A nib with no views gives null, like one that is not registered.
  EXPECT_EQ(Nib::loadViewFromNib("Empty"), nullptr);
}

TEST_F(NibTest, ANibWithAnOwnerConnectsItsOutletsAndNeedsThatOwner) {
  // The factory receives its owner and connects the owner's lblTitle to a label inside the content
  // it returns.
  Nib::registerNib<DetailsView>("CustomDetailsView", [](DetailsView& owner) {
    auto content = View::make(Rect{0, 0, 300, 288});
    owner.lblTitle = std::make_shared<Label>();
    content->addSubview(owner.lblTitle);
    return Nib::Views{content};
  });
  auto owner = std::make_shared<DetailsView>();
  auto views = Nib::named("CustomDetailsView").instantiate(*owner);
  ASSERT_EQ(views.size(), 1u);
  ASSERT_NE(owner->lblTitle, nullptr);
  EXPECT_EQ(owner->lblTitle->superview(), views.front());

  ConsoleCapture console;
  // Without an owner, or with one of another type, the nib makes no views.
  EXPECT_TRUE(Nib::named("CustomDetailsView").instantiate().empty());
  Label wrongOwner;
  EXPECT_TRUE(Nib::named("CustomDetailsView").instantiate(wrongOwner).empty());
}

// Application

class ApplicationTest : public ::testing::Test {
 protected:
  // Application is shared, so its state and opened URLs are reset after each test.
  void TearDown() override { Application::shared().reset(); }
};

TEST_F(ApplicationTest, OpensKnownSchemesRecordsThemAndGoesToTheBackground) {
  auto& app = Application::shared();
  struct Case {
    std::string url;
    bool opens;
  };
  // Schemes match regardless of case, as the upper-case tel case shows; empty text, text with no
  // scheme, and the file and javascript schemes are refused.
  const Case cases[] = {
      {"tel://5551234", true},
      {Application::openSettingsURLString, true},
      {"https://maps.example/?d=1", true},
      {"TEL:555", true},
      {"", false},
      {"file:///etc/passwd", false},
      {"no scheme at all", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) {
    // Reset for each case so openedURLs holds at most this case's URL.
    app.reset();
    EXPECT_EQ(app.canOpenURL(c.url), c.opens) << c.url;
    app.openURL(c.url);
    EXPECT_EQ(app.openedURLs(), c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
    // Opening a URL sends the application to the background; a refused one leaves it active.
    EXPECT_EQ(app.applicationState(), c.opens ? ApplicationState::background : ApplicationState::active) << c.url;
  }
}

TEST_F(ApplicationTest, ComingBackToTheForegroundPostsOnceAfterTheBackground) {
  auto& app = Application::shared();
  int posts = 0;
  auto token = NotificationCenter::defaultCenter().addObserver(Application::willEnterForegroundNotification,
                                                               [&](const Notification&) { ++posts; });
  app.enterForeground();
  EXPECT_EQ(posts, 0) << "an active application does not enter the foreground";
  app.openURL("tel://1");
  // Two calls after one trip to the background post once, since the first makes the application
  // active again.
  app.enterForeground();
  app.enterForeground();
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(app.applicationState(), ApplicationState::active);
}

TEST_F(ApplicationTest, AnInstalledOpenerDecides) {
  auto& app = Application::shared();
  std::vector<std::string> handed;
  // The first function answers canOpenURL and the second opens; returning false from it means the
  // URL is neither recorded nor sends the application to the background.
  app.setOpener({[](const std::string& url) { return url.rfind("tel:", 0) == 0; },
                 [&](const std::string& url) {
                   handed.push_back(url);
                   return false;  // the desktop had nothing to open it with
                 }});
  EXPECT_FALSE(app.canOpenURL("https://x.example"));
  app.openURL("tel://1");
  EXPECT_EQ(handed, (std::vector<std::string>{"tel://1"}));
  EXPECT_TRUE(app.openedURLs().empty());
  EXPECT_EQ(app.applicationState(), ApplicationState::active);
}

class LaunchingDelegate : public ApplicationDelegate {
 public:
  std::shared_ptr<Window> window;
  // Builds and shows its own window, which the test then expects to be the application's key
  // window.
  bool didFinishLaunchingWithOptions(Application&, const LaunchOptions&) override {
    window = std::make_shared<Window>();
    window->setRootViewController(ViewController::make());
    window->makeKeyAndVisible();
    return true;
  }
};

TEST_F(ApplicationTest, LaunchHandsOverToTheDelegate) {
  auto delegate = std::make_shared<LaunchingDelegate>();
  EXPECT_TRUE(Application::shared().launch(delegate));
  EXPECT_EQ(Application::shared().delegate(), delegate);
  EXPECT_EQ(Application::shared().keyWindow(), delegate->window);
  // The delegate's window is the key window, and this fixture only resets the application, so the
  // key window is reset here.
  Window::resetKeyWindow();
}

}  // namespace
}  // namespace kit
