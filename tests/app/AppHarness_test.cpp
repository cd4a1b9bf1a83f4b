// The harness's own promises: a test fails when it leaves a request unanswered, a task waiting
// or leaks a screen, and each test starts from a clean application.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/Button.h"
#include "kit/ui/Storyboard.h"
#include "model/SharedState.h"
#include "net/ServerRequest.h"
#include "session/LoginVC.h"
#include "support/AppHarness.h"

using testsupport::AppHarness;

namespace {

// A screen that keeps itself alive: the kind of cycle the harness exists to catch.
class SelfHolding : public kit::ViewController {
 public:
  // The controller holds a strong reference to itself, so it is never freed unless this is reset.
  std::shared_ptr<kit::ViewController> self;
};

// The controller that holds itself, kept weakly so the test can end the cycle once the harness
// has reported it (gtest's failure check cannot reach the test's own locals).
std::weak_ptr<SelfHolding> selfHolding;

void sendPing(AppHarness& app) {
  // Sends from whatever screen is on top, with no fields, and ignores the reply. Settling lets the
  // send happen before the caller goes on.
  sendFormRequest(*app.topController(), "ping", {}, [](const ServerReply&) {});
  app.settle();
}

}  // namespace

// The unanswered request is reported when the harness ends, naming the full address it was sent
// to.
TEST(AppHarness, FailsATestThatLeavesARequestUnanswered) {
  EXPECT_NONFATAL_FAILURE(
      {
        AppHarness app;
        app.launchSignedOut();
        sendPing(app);
      },
      "the test ended with a request unanswered: https://lab.example.test/api/tavu/ping");
}

TEST(AppHarness, LetsATestLeaveRequestsUnansweredWhenItSaysSo) {
  AppHarness app;
  app.launchSignedOut();
  sendPing(app);
  // Called at the end, after the request is already outstanding.
  app.allowUnansweredRequests();
}

TEST(AppHarness, FailsATestThatLeavesATaskWaitingNamingWhereItWasPosted) {
  EXPECT_NONFATAL_FAILURE(
      {
        AppHarness app;
        app.launchSignedOut();
        kit::MainQueue::main().asyncAfter(720, [] {});
        app.advance(20);
      },
      "posted at tests/app/AppHarness_test.cpp:");
  // kit's own timekeeping is not the test's business: a toast still on screen fails nothing.
  AppHarness app;
  auto& login = app.launchSignedOut().top<LoginVC>();
  // Tapping login shows a toast that is still on screen when the harness ends, and the test must
  // still pass.
  app.tap(*login.btnLogin);
  ASSERT_TRUE(app.toastOnScreen());
}

TEST(AppHarness, LetsATimerOutliveTheTestWhenItSaysSo) {
  AppHarness app;
  app.launchSignedOut();
  kit::MainQueue::main().asyncAfter(720, [] {});
  // Declares that the 720 task still waiting at teardown is expected.
  app.allowPendingTasks();
}

TEST(AppHarness, FailsATestWhoseScreensOutliveTheApplication) {
  EXPECT_NONFATAL_FAILURE(
      {
        AppHarness app;
        app.launchSignedOut();
        auto leaking = std::make_shared<SelfHolding>();
        leaking->self = leaking;
        selfHolding = leaking;
        app.navigation()->pushViewController(leaking, false);
      },
      "1 view controller(s) outlived the application");
  // Breaks the cycle so the leaked controller is freed rather than outliving this test as well.
  if (auto leaked = selfHolding.lock()) leaked->self.reset();
}

TEST(AppHarness, APendingRequestDoesNotCountAsALeakOnceTheTestAllowsIt) {
  AppHarness app;
  app.launchSignedOut();
  auto client = std::make_shared<testsupport::StandInScreen>("ClientVC");
  app.navigation()->pushViewController(client, false);
  sendFormRequest(*client, "patientslist", {}, [](const ServerReply&) {});
  // After the screen's local reference is dropped and it is popped, the request it sent is still
  // pending.
  client.reset();
  app.navigation()->popViewController(false);
  // Once unanswered requests are allowed, the popped screen they were sent from is not reported as
  // outliving the application.
  app.allowUnansweredRequests();
}

TEST(AppHarness, ReportsAskingForARequestThatWasNeverSentAndTappingAHiddenButton) {
  EXPECT_NONFATAL_FAILURE(
      {
        AppHarness app;
        app.launchSignedOut();
        EXPECT_FALSE(app.nextRequest("checklogin").valid());
      },
      "no request to \"checklogin\" is waiting for an answer; requests sent so far: none");
  EXPECT_NONFATAL_FAILURE(
      {
        AppHarness app;
        app.launchSignedOut();
        app.top<LoginVC>().btnLogin->setHidden(true);
        app.tap(*app.top<LoginVC>().btnLogin);
      },
      "cannot be tapped: it is hidden");
}

// The first block changes stored defaults, a global, a storyboard registration and the delegate.
// The second harness must see all of them reset.
TEST(AppHarness, EachTestStartsFromACleanApplication) {
  {
    AppHarness app;
    app.launchSignedIn("99");
    popUpEndShift = "7";
    kit::Storyboard::named("Main").registerController(
        "Extra", [](kit::Storyboard&) { return std::make_shared<kit::ViewController>(); });
    appDelegate().Lat = "1.0";
    // Keeps any requests the signed-in launch leaves unanswered from failing the inner block.
    app.allowUnansweredRequests();
  }
  AppHarness app;
  // The user id stored by the signed-in launch above is gone.
  EXPECT_FALSE(app.defaults().objectForKey("Tech_USER_ID"));
  EXPECT_EQ(popUpEndShift, "");
  EXPECT_FALSE(kit::Storyboard::named("Main").hasController("Extra"));
  EXPECT_TRUE(kit::Storyboard::named("Main").hasController("LoginNavigation"));
  EXPECT_EQ(appDelegate().Lat, "") << "the stand-in delegate before launch";
  app.launchSignedOut();
  EXPECT_EQ(app.delegate().Lat, "");
  EXPECT_EQ(app.overlay(), kit::ProgressOverlay::State::hidden);
  EXPECT_FALSE(app.lastToast());
}

TEST(AppHarness, AdvanceSeesEveryToastOnTheWayNotOnlyTheLast) {
  AppHarness app;
  app.launchSignedOut();
  auto screen = app.topController();
  kit::MainQueue::main().asyncAfter(1, [screen] { kit::Toast::show(screen->view(), "first", 0.5); });
  kit::MainQueue::main().asyncAfter(2, [screen] { kit::Toast::show(screen->view(), "second", 0.5); });
  // A clock jump of 10 covers both toasts at 1 and 2, each lasting 0.5. Both must be recorded in
  // order, and neither is left on screen.
  app.advance(10);
  ASSERT_EQ(app.toasts().size(), 2u);
  EXPECT_EQ(app.toasts()[0].message, "first");
  EXPECT_EQ(app.toasts()[1].message, "second");
  EXPECT_FALSE(app.toastOnScreen());
}

TEST(AppHarness, AStandInTakesTheRealScreensPlaceUnderItsIdentifier) {
  AppHarness app;
  app.usePlaceholderFor("HomeVC").launchSignedIn();
  EXPECT_EQ(app.stackNames(), std::vector<std::string>{"HomeVC"});
  ASSERT_TRUE(app.topIs<testsupport::StandInScreen>());
  EXPECT_EQ(app.top<testsupport::StandInScreen>().identifier(), "HomeVC");
  EXPECT_TRUE(app.requests().empty()) << "the dashboard's loading does not run";
  EXPECT_NE(kit::Storyboard::named("Main").instantiate<LoginVC>("LoginVC"), nullptr) << "the others stay real";
}

TEST(AppHarness, AStandInForAnIdentifierTheStoryboardDoesNotKnowFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        AppHarness app;
        app.usePlaceholderFor("HomeVc");
      },
      "has no screen \"HomeVc\"");
}

TEST(AppHarness, EachTestStartsWithTheRealScreensAgain) {
  {
    AppHarness app;
    app.usePlaceholderFor("HomeVC");
  }
  AppHarness app;
  EXPECT_NE(kit::Storyboard::named("Main").instantiate<HomeVC>("HomeVC"), nullptr);
}
