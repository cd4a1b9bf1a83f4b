// Logging out from the dashboard by each of its three roads (the side menu, the settings panel,
// the logout button): what the technician is left with, what is stored, and that nothing of the
// signed-in day keeps running.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dashboard/HomeVCFixture.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TextField.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "session/LoginVC.h"
#include "ui/CustomDetailsView.h"
#include "ui/SidebarView.h"

using namespace dashboardtest;

namespace {

// The name labels each loop pass in SCOPED_TRACE; ask is the path a person takes to reach the
// logout confirmation.
struct LogoutRoad {
  const char* name;
  // Brings up the confirmation the way a person does.
  std::function<void(AppHarness&, HomeVC&)> ask;
};

// The side menu road taps the left bar button, waits 0.3 seconds for the menu to slide in, then
// selects row 4 of the sidebar table; kRoads[2], the dashboard button, is the road the later test
// uses.
const LogoutRoad kRoads[] = {
    {"side menu",
     [](AppHarness& app, HomeVC& home) {
       app.tap(*home.navigationItem().leftBarButtonItem());
       app.advance(0.3);
       app.selectRow(*home.sidebarView->TableView, 4);
     }},
    {"settings panel",
     [](AppHarness& app, HomeVC& home) {
       app.tap(*home.navigationItem().rightBarButtonItem());
       app.tap(*home.logoutPopupButton);
     }},
    {"dashboard button", [](AppHarness& app, HomeVC& home) { app.tap(*home.btnLogout); }},
};

void logOut(AppHarness& app, HomeVC& home, const LogoutRoad& road) {
  road.ask(app, home);
  // All three roads must bring up the same alert; this ASSERT returns only from the helper.
  ASSERT_EQ(app.alertSeen(), (testsupport::AlertSeen{"", "Are you sure!! you want to logout?.", {"Logout", "Cancel"}}));
  app.tapAlertAction("Logout");
}

}  // namespace

TEST(HomeVCLogout, EachLogoutLeavesOnlyTheLoginScreenAndStoresNoUnderBothKeys) {
  for (const auto& road : kRoads) {
    SCOPED_TRACE(road.name);
    AppHarness app;
    auto& home = launchDashboard(app, dashboard({stop("20", "2")}));
    // The weak pointer watches the dashboard without keeping it alive, so its expiry shows that
    // nothing else holds it.
    std::weak_ptr<kit::ViewController> dashboardAlive = home.shared_from_this();
    // The request count is taken before logout, so that later requests can be compared against it.
    const size_t sent = app.requests().size();

    logOut(app, home, road);
    EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC"})) << "no Back into the dashboard";
    EXPECT_EQ(app.presented(), nullptr);
    EXPECT_EQ(app.defaults().stringForKey(SessionKey::loggedin), "no");
    EXPECT_EQ(app.defaults().stringForKey(SessionKey::isfirsttime), "no");
    EXPECT_EQ(app.defaults().stringForKey(SessionKey::techUserId), "7") << "no key is removed";
    EXPECT_EQ(app.defaults().stringForKey(SessionKey::userName), "Dana Reyes");
    EXPECT_EQ(app.requests().size(), sent) << "logout sends nothing";
    // Advancing one second lets delayed work run before the expiry check.
    app.advance(1);
    EXPECT_TRUE(dashboardAlive.expired()) << "nothing holds the signed-in screens";
  }
}

TEST(HomeVCLogout, TheOldDashboardSendsNothingAfterLogout) {
  for (const auto& road : kRoads) {
    SCOPED_TRACE(road.name);
    AppHarness app;
    app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
    app.location().setLastKnownLocation(kit::Location{kit::Coordinate{45.0, 7.5}});
    // Shift "1" turns on tracking; the second row's clienttransfer of 1 gives its cell the
    // transfer button.
    auto& home = launchDashboard(app, dashboard({stop("20", "5"), stop("21", "2", {{"clienttransfer", 1}})}, "1"));
    std::weak_ptr<kit::ViewController> dashboardAlive = home.shared_from_this();

    // The picker keeps its last opener; a position change arms the upload; a reload is on its way.
    app.tap(*cellAt(home, 1).btnClientTransfer);
    app.nextRequest("availabletechnicianlist").reply({{"status", "OK"}, {"technicianlist", nlohmann::json::array()}});
    app.tap(*CustomDetailsView::shared()->btnCancel);
    auto reload = app.nextRequest("dashboardorders");
    app.location().deliver({{45.1, 7.6}});
    app.settle();
    ASSERT_TRUE(home.locationUpdating);
    const size_t sent = app.requests().size();

    logOut(app, home, road);
    reload.reply(dashboard({}, "1"));  // the shift still runs: it must not start the tracking again
    // Each of these steps—foreground, the "all accepted" notification, new positions and two
    // 720-second waits—is a trigger the test checks provokes no request from the old dashboard.
    kit::Application::shared().enterForeground();
    kit::NotificationCenter::defaultCenter().post(NotificationName::allAccepted);
    app.location().deliver({{45.2, 7.7}});
    app.advance(720);
    app.location().deliver({{45.3, 7.8}});
    app.advance(720);

    std::vector<std::string> after;
    for (const auto& request : app.requests()) after.push_back(request.endpoint());
    // Dropping the first `sent` endpoints leaves only the requests made after logout.
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(sent));
    EXPECT_EQ(after, std::vector<std::string>{}) << "no upload, no reload, for a technician who has left";
    // The shared details view must no longer point at the old dashboard, or the dashboard would
    // stay alive.
    EXPECT_EQ(CustomDetailsView::shared()->delegate, nullptr);
    EXPECT_TRUE(dashboardAlive.expired());
  }
}

TEST(HomeVCLogout, TheNextSignInStartsAFreshDayOnTheLoginScreensStack) {
  AppHarness app;
  auto& home = launchDashboard(app);
  logOut(app, home, kRoads[2]);
  auto& login = app.top<LoginVC>();
  app.type(*login.txtFieldEmail, "dana@lab.example");
  app.type(*login.txtFieldPwsd, "secret");
  app.tap(*login.btnLogin);
  app.nextRequest("checklogin")
      .reply({{"status", "OK"}, {"message", "Login successfully"}, {"tech_details", {{"id", "7"}}}});
  // The one-second wait covers the delay before login pushes the dashboard, which then sits on the
  // login screen's stack.
  app.advance(1);
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC", "HomeVC"}));
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::loggedin), "YES");
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  app.advance(1);
}
