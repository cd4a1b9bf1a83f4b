/*
 * Tests StartShiftMapPopUPVC, the pop-up over the route map that accepts the whole route. The
 * fixture signs in technician "7" with a placeholder map screen, answers every dashboardorders
 * request with an empty day, and counts allAccepted posts. openOverMap pushes a map, hands the
 * pop-up the position 10.0/20.0, and lays it over the map. Submit sends dashboardacceptedallroute
 * with the note and the delegate's current Lat and Long. An OK reply closes the pop-up after 0.25
 * s and, 0.55 s later, returns to the first dashboard when one is on the stack.
 */
#include "dashboard/StartShiftMapPopUPVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Storyboard.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "support/AppHarness.h"
#include "ui/PopUpAppearance.h"

namespace {

using testsupport::AppHarness;
using testsupport::ToastSeen;
using Fields = kit::FormFields;

// An empty working day: OK status and no client rows, so a dashboard that loads it shows no stops.
const nlohmann::json kEmptyDay = {{"status", "OK"},
                                  {"message", "ok"},
                                  {"Client_Details", nlohmann::json::array()},
                                  {"tech_background_location_status", "0"}};

// The signed-in technician on the route map, which lies on the dashboard's stack; the map
// screen hands over the position it knew when it opened the pop-up.
class StartShiftMapPopUPVCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.usePlaceholderFor("MapViewController").launchSignedIn("7");
    answerDashboards();
    allAccepted = kit::NotificationCenter::defaultCenter().addObserver(
        NotificationName::allAccepted, [this](const kit::Notification&) { ++acceptedPosts; });
  }

  // Every dashboard that appears asks for its rows; the day is empty.
  void answerDashboards() {
    app.settle();
    // Repeats until a full pass finds no pending dashboardorders request, since answering one may
    // let another dashboard ask. The break restarts the scan because replying changes the pending
    // list.
    for (bool answered = true; answered;) {
      answered = false;
      for (size_t id : app.session().pending()) {
        auto recorded = app.session().request(id);
        if (recorded && testsupport::RequestSeen(&app, *recorded).endpoint() == "dashboardorders") {
          app.nextRequest("dashboardorders").reply(kEmptyDay);
          answered = true;
          break;
        }
      }
    }
  }

  void push(const std::shared_ptr<kit::ViewController>& screen) {
    // After each push, any dashboard that appeared gets its reply, so no dashboard request is left
    // pending.
    app.navigation()->pushViewController(screen, false);
    app.settle();
    answerDashboards();
  }

  StartShiftMapPopUPVC& openOverMap() {
    map = kit::Storyboard::named("Main").instantiate("MapViewController");
    push(map);
    popUp = kit::Storyboard::named("Main").instantiate<StartShiftMapPopUPVC>("StartShiftMapPopUPVC");
    EXPECT_TRUE(popUp) << "\"StartShiftMapPopUPVC\" is not registered in the storyboard \"Main\"";
    if (!popUp) throw std::runtime_error("no StartShiftMapPopUPVC");
    // The handed-over position is only written to the console;
    // SubmitSendsTheNoteWithTheCurrentPositionNotTheHandedOverOne checks that the request uses the
    // delegate's position instead.
    popUp->lat_startShift_Value = "10.0";
    popUp->long_startShift_Value = "20.0";
    addPopUpAsChild(*map, popUp);
    app.settle();
    return *popUp;
  }

  bool popUpOnScreen() const { return popUp->view()->superview() != nullptr; }

  AppHarness app;
  std::shared_ptr<kit::ViewController> map;
  std::shared_ptr<StartShiftMapPopUPVC> popUp;
  int acceptedPosts = 0;
  kit::ObserverToken allAccepted;
};

TEST_F(StartShiftMapPopUPVCTest, SubmitSendsTheNoteWithTheCurrentPositionNotTheHandedOverOne) {
  struct Case {
    const char* name;
    bool tapIn;
    std::string typed;
    std::string lat, lng;
    Fields fields;
  };
  // The note is sent as "" both when the placeholder is untouched and when the field is tapped
  // with nothing typed. A missing position is sent as empty latitude and longitude.
  const Case cases[] = {
      {"untouched placeholder",
       false,
       "",
       "45.5",
       "-73.25",
       {{"tech_id", "7"}, {"statusnotes", ""}, {"latitude", "45.5"}, {"longitude", "-73.25"}}},
      {"tapped in, nothing typed",
       true,
       "",
       "45.5",
       "-73.25",
       {{"tech_id", "7"}, {"statusnotes", ""}, {"latitude", "45.5"}, {"longitude", "-73.25"}}},
      {"typed note",
       true,
       "Starting at 8 & on time",
       "45.5",
       "-73.25",
       {{"tech_id", "7"}, {"statusnotes", "Starting at 8 & on time"}, {"latitude", "45.5"}, {"longitude", "-73.25"}}},
      {"no position yet",
       false,
       "",
       "",
       "",
       {{"tech_id", "7"}, {"statusnotes", ""}, {"latitude", ""}, {"longitude", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& pop = openOverMap();
    EXPECT_EQ(pop.txtView->text(), "Write Notes");
    app.delegate().Lat = c.lat;
    app.delegate().Long = c.lng;
    if (c.tapIn) {
      pop.txtView->becomeFirstResponder();
      EXPECT_EQ(pop.txtView->text(), "");
      app.type(*pop.txtView, c.typed);
    }
    app.tap(*pop.btnSumbit);
    auto request = app.nextRequest("dashboardacceptedallroute");
    EXPECT_EQ(request.fields(), c.fields);
    // A FAIL reply keeps the pop-up open. Cancel, the wait and the pop reset the stack for the
    // next case.
    request.reply({{"status", "FAIL"}, {"message", "again"}});
    app.tap(*pop.btnCancel);
    app.advance(0.25);
    app.navigation()->popViewController(false);
    answerDashboards();
  }
  // The handed-over 10.0 and 20.0 appear only in the console output.
  EXPECT_TRUE(app.consoleContains("10.0"));
  EXPECT_TRUE(app.consoleContains("20.0"));
}

TEST_F(StartShiftMapPopUPVCTest, AcceptedRouteClosesThePopUpThenReturnsToTheFirstDashboard) {
  // The front of the stack is the dashboard that sign-in showed.
  auto firstDashboard = app.stack().front();
  push(kit::Storyboard::named("Main").instantiate("ClientVC"));
  push(kit::Storyboard::named("Main").instantiate("HomeVC"));
  auto& pop = openOverMap();
  app.delegate().Lat = "45.5";
  app.delegate().Long = "-73.25";

  app.tap(*pop.btnSumbit);
  app.nextRequest("dashboardacceptedallroute").reply({{"status", "OK"}, {"message", "Route accepted"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Route accepted", 0.6, kit::ToastPosition::centre}));
  EXPECT_EQ(kit::Toast::current()->hostView(), pop.view());
  // Unlike PopUpVC's acceptRoute kind, this acceptance posts no allAccepted.
  EXPECT_EQ(acceptedPosts, 0) << "the map's acceptance posts nothing";

  app.advance(0.24);
  EXPECT_TRUE(popUpOnScreen());
  app.advance(0.01);
  EXPECT_FALSE(popUpOnScreen());
  EXPECT_FALSE(app.toastOnScreen()) << "the toast leaves with the pop-up";
  EXPECT_EQ(app.topController(), map);

  // The return happens 0.55 s after the close, at 0.80 s after the reply, and leaves only the
  // first dashboard on the stack.
  app.advance(0.54);
  EXPECT_EQ(app.topController(), map);
  app.advance(0.01);
  EXPECT_EQ(app.stack(), std::vector<std::shared_ptr<kit::ViewController>>{firstDashboard});
  answerDashboards();
}

TEST_F(StartShiftMapPopUPVCTest, AFailedReplyKeepsThePopUpAndEachSubmitSendsAgain) {
  auto& pop = openOverMap();
  const auto stackBefore = app.stack();
  app.tap(*pop.btnSumbit);
  app.nextRequest("dashboardacceptedallroute").reply({{"status", "FAIL"}, {"message", "Shift not started"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Shift not started", 0.6, kit::ToastPosition::centre}));
  // A full second covers both the close and the return delays, yet after a FAIL neither happens.
  app.advance(1.0);
  EXPECT_TRUE(popUpOnScreen());
  EXPECT_EQ(app.stack(), stackBefore);

  app.tap(*pop.btnSumbit);
  app.nextRequest("dashboardacceptedallroute").failTransport();
  app.tap(*pop.btnSumbit);
  app.nextRequest("dashboardacceptedallroute").replyRaw("not json");
  app.advance(1.0);
  EXPECT_TRUE(popUpOnScreen());
  // Every attempt is sent: a FAIL reply, a transport failure and an unreadable reply each leave
  // Submit usable.
  EXPECT_EQ(app.requests("dashboardacceptedallroute").size(), 3u);
  EXPECT_FALSE(app.overlayRunning());
}

TEST_F(StartShiftMapPopUPVCTest, OfflineShowsTheAlertAndSendsNothing) {
  auto& pop = openOverMap();
  app.setOnline(false);
  app.tap(*pop.btnSumbit);
  EXPECT_EQ(app.alertSeen(), (testsupport::AlertSeen{"", "No internet connection", {"OK"}}));
  app.tapAlertAction("OK");
  EXPECT_TRUE(app.requests("dashboardacceptedallroute").empty());
  EXPECT_TRUE(popUpOnScreen());
}

TEST_F(StartShiftMapPopUPVCTest, CancelSendsNothingAndLeavesTheMapAsItWas) {
  auto& pop = openOverMap();
  const auto stackBefore = app.stack();
  app.tap(*pop.btnCancel);
  app.advance(0.24);
  EXPECT_TRUE(popUpOnScreen());
  app.advance(0.01);
  EXPECT_FALSE(popUpOnScreen());
  app.advance(1.0);
  EXPECT_EQ(app.stack(), stackBefore);
  EXPECT_TRUE(app.requests("dashboardacceptedallroute").empty());
}

TEST_F(StartShiftMapPopUPVCTest, TheNoteHoldsTwoHundredCharacters) {
  auto& pop = openOverMap();
  pop.txtView->becomeFirstResponder();
  app.type(*pop.txtView, std::string(200, 'n'));
  // With 200 characters already in the note, the 201st is refused.
  app.type(*pop.txtView, "o");
  EXPECT_EQ(pop.txtView->text(), std::string(200, 'n'));
}

TEST(StartShiftMapPopUPVCAlone, WithNoDashboardOnTheStackTheRedirectDoesNothing) {
  AppHarness app;
  app.usePlaceholderFor("MapViewController").launchSignedOut();
  auto map = kit::Storyboard::named("Main").instantiate("MapViewController");
  app.navigation()->pushViewController(map, false);
  auto popUp = kit::Storyboard::named("Main").instantiate<StartShiftMapPopUPVC>("StartShiftMapPopUPVC");
  ASSERT_TRUE(popUp);
  addPopUpAsChild(*map, popUp);
  app.settle();
  app.tap(*popUp->btnSumbit);
  app.nextRequest("dashboardacceptedallroute").reply({{"status", "OK"}, {"message", "Route accepted"}});
  app.advance(1.0);
  EXPECT_EQ(app.topController(), map);
  // With no dashboard on the stack, the map stays on top and the stack keeps its two screens.
  EXPECT_EQ(app.stack().size(), 2u);

  // Without any navigation stack it does nothing either.
  auto loose = std::make_shared<StartShiftMapPopUPVC>();
  // A pop-up made directly sits in no navigation stack; the test passes as long as the call
  // returns.
  loose->RedirectToSiteList();
}

}  // namespace
