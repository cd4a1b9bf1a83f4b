// The dashboard's buttons: the status pop-up openings with their kind flags, the row buttons,
// the route, map, menu and logout buttons, and the directions once en route is confirmed.

#include <gtest/gtest.h>

#include <functional>

#include "collection/DropOffVC.h"
#include "dashboard/HomeVCFixture.h"
#include "dashboard/PopUpVC.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/maps/MapItem.h"
#include "kit/ui/Application.h"
#include "model/NotificationNames.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "support/MapsRecorder.h"

using namespace dashboardtest;
using testsupport::AlertSeen;
using testsupport::MapsRecorder;
using testsupport::ToastSeen;

namespace {

// Replies with an empty reason list to each "reject_reasons" request the recording session still
// holds as pending, so no opening leaves a request unanswered; requests already answered are left
// alone, so each gets one reply at most.
void answerReasonsIfAsked(AppHarness& app) {
  for (auto& request : app.requests("reject_reasons")) {
    if (app.session().request(request.id())->state == kit::RecordingSession::State::pending) {
      request.reply({{"status", "OK"}, {"reasonlist", nlohmann::json::array()}});
    }
  }
}

// The seven flags as "1234567"-style text, an empty flag as "-".
std::string flags() {
  // Builds the text in a fixed kind order, which must match the order of the case strings and of
  // the reset loop in the first test; for example, when only the en route flag holds "5", the
  // result is "----5--".
  std::string text;
  for (auto kind : {PopUpKind::rejectRoute, PopUpKind::acceptRoute, PopUpKind::acceptClient, PopUpKind::rejectClient,
                    PopUpKind::enRoute, PopUpKind::arrived, PopUpKind::endShift}) {
    text += popUpFlag(kind).empty() ? "-" : popUpFlag(kind);
  }
  return text;
}

// Builds a placemark that carries only a coordinate, for use as the geocoder's answer, so a test
// can check which coordinate the destination map item ends up with.
kit::Placemark placeAt(double latitude, double longitude) {
  kit::Placemark placemark;
  placemark.location = kit::Location{kit::Coordinate{latitude, longitude}};
  return placemark;
}

}  // namespace

// Every opening leaves exactly the wanted kind set, whatever was left over, and lays the status
// pop-up over the dashboard.
TEST(HomeVCActions, EveryOpeningOfTheStatusPopUpSetsExactlyItsKind) {
  // Each case holds one way of opening the pop-up, the flag text expected after it, and the
  // "Client_ID" default expected after it; "kept" means the action must leave the seeded value as
  // it was.
  struct Case {
    const char* name;
    std::function<void(AppHarness&, HomeVC&)> act;
    const char* flags;
    const char* storedClient;  // "Client_ID" afterwards
  };
  // The row cases take their client from the row they act on: the leading swipe on row 0 stores
  // "10", the trailing swipe on row 2 stores "12", and the status buttons of rows 1 and 2 store
  // "11" and "12".
  const Case cases[] = {
      {"reject route", [](AppHarness& app, HomeVC& home) { app.tap(*home.btnRejectRoute); }, "1------", "kept"},
      {"accept route", [](AppHarness& app, HomeVC& home) { app.tap(*home.btnAcceptRoute); }, "-2-----", "kept"},
      {"accept client",
       [](AppHarness& app, HomeVC& home) {
         app.swipe(*home.tblListOrders, 0, kit::SwipeEdge::leading);
         app.tapSwipeAction(*home.tblListOrders, "Accept");
       },
       "--3----", "10"},
      {"reject client",
       [](AppHarness& app, HomeVC& home) {
         app.swipe(*home.tblListOrders, 2, kit::SwipeEdge::trailing);
         app.tapSwipeAction(*home.tblListOrders, "Reject");
       },
       "---4---", "12"},
      {"en route", [](AppHarness& app, HomeVC& home) { app.tap(*cellAt(home, 1).btnStatusChanged); }, "----5--", "11"},
      {"arrived", [](AppHarness& app, HomeVC& home) { app.tap(*cellAt(home, 2).btnStatusChanged); }, "-----6-", "12"},
      {"end shift", [](AppHarness& app, HomeVC& home) { app.tap(*home.btnEndShift); }, "------7", "kept"},
  };
  // Each case gets a fresh harness and dashboard, so one case's pop-up and defaults cannot show up
  // in the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    // The rows' statuses "0", "2" and "3" decide which button each cell offers, and so which kind
    // its status button opens in the cases above.
    auto& home = launchDashboard(app, dashboard({stop("10", "0"), stop("11", "2"), stop("12", "3")}, "1"));
    // Seeding a client first lets the route and shift cases show that they leave it untouched, and
    // lets the row cases show that they overwrite it.
    app.defaults().setString(SessionKey::clientId, "kept");
    for (auto kind : {PopUpKind::rejectRoute, PopUpKind::acceptRoute, PopUpKind::acceptClient, PopUpKind::rejectClient,
                      PopUpKind::enRoute, PopUpKind::arrived, PopUpKind::endShift}) {
      // popUpFlag returns a writable flag, and every kind is filled before acting; this way the
      // check proves that an opening clears every other kind, rather than finding those kinds
      // already empty.
      popUpFlag(kind) = valueOf(kind);  // left over from earlier pop-ups
    }
    c.act(app, home);
    EXPECT_EQ(flags(), c.flags);
    EXPECT_EQ(app.defaults().stringForKey(SessionKey::clientId), c.storedClient);
    // Exactly one child shows that the opening adds a single controller and does not stack a
    // second one.
    ASSERT_EQ(home.children().size(), 1u);
    auto popup = home.children()[0];
    EXPECT_STREQ(popup->className(), "PopUpVC");
    // The cast is guarded, so if the child is not a PopUpVC the class-name check reports the
    // failure and this step is skipped instead of crashing.
    if (auto status = std::dynamic_pointer_cast<PopUpVC>(popup)) {
      // The route and shift openings hand the pop-up no client, which is why "kept" maps to the
      // empty text; the row openings hand over the row's id.
      EXPECT_EQ(status->clientId(), std::string(c.storedClient) == "kept" ? "" : c.storedClient) << "its client";
    }
    // The pop-up's view is added straight onto the dashboard's view and takes its whole frame, so
    // it covers the dashboard.
    EXPECT_EQ(popup->view()->superview(), home.view());
    EXPECT_EQ(popup->view()->frame(), home.view()->frame());
    // Answering at the end of each case keeps any reject pop-up's reason request from staying open
    // when that case's harness goes away.
    answerReasonsIfAsked(app);
  }
}

// Rows with statuses "0", "1" and "4" still record the tapped row in selectedEnRouteTab, but they
// open no child and store no client id.
TEST(HomeVCActions, TheStatusButtonOfOtherStatusesOpensNothingButRemembersTheRow) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "0"), stop("2", "1"), stop("3", "4")}));
  for (int row = 0; row < 3; ++row) {
    app.tap(*cellAt(home, row).btnStatusChanged);
    EXPECT_EQ(home.selectedEnRouteTab, row);
  }
  EXPECT_TRUE(home.children().empty());
  EXPECT_FALSE(app.defaults().objectForKey(SessionKey::clientId).has_value());
}

TEST(HomeVCActions, TheStatusButtonOfARowWithoutClientIdRemovesTheStoredClient) {
  AppHarness app;
  // The extra key replaces the row's text client id with the number 77; the tap then removes the
  // stored client instead of writing one, yet it still sets the en route flag.
  auto& home = launchDashboard(app, dashboard({stop("1", "2", {{"client_id", 77}})}));
  app.defaults().setString(SessionKey::clientId, "earlier");
  app.tap(*cellAt(home, 0).btnStatusChanged);
  EXPECT_FALSE(app.defaults().objectForKey(SessionKey::clientId).has_value());
  EXPECT_EQ(popUpEnRoute, "5");
}

TEST(HomeVCActions, ArrivedActionOpensTheArrivedKindForTheClientStoredLast) {
  AppHarness app;
  auto& home = launchDashboard(app);
  app.defaults().setString(SessionKey::clientId, "stored");
  // Called directly rather than from a row, so the pop-up takes whatever client was stored last;
  // settle lets the opening finish before the console and flags are checked.
  home.ArrivedAction();
  app.settle();
  EXPECT_TRUE(app.consoleContains("Arrived"));
  EXPECT_EQ(flags(), "-----6-");
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::clientId), "stored");
}

// ---- Contact

TEST(HomeVCActions, ContactCallsThePhoneWithTheNumberEncodedIntoTheLink) {
  AppHarness app;
  // The null extra erases the third row's phone key; only the first two rows are tapped.
  auto& home = launchDashboard(app, dashboard({stop("1", "0", {{"client_phone", "555-0101"}}),
                                               stop("2", "0", {{"client_phone", "+1 555 0102#x"}}),
                                               stop("3", "0", {{"client_phone", nullptr}})}));
  app.tap(*cellAt(home, 0).btnContactAction);
  app.tap(*cellAt(home, 1).btnContactAction);
  // The second number shows the link encoding: "+" becomes %2B, each space becomes %20 and "#"
  // becomes %23, while "555-0101" passes unchanged.
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://555-0101", "tel://%2B1%20555%200102%23x"}));
  // Both fields keep the last tapped row's values, and the phone number is stored raw, not
  // encoded.
  EXPECT_EQ(home.selectedContactTab, 1);
  EXPECT_EQ(home.phoneNumber, "+1 555 0102#x");
}

TEST(HomeVCActions, APhoneTheDeviceCannotCallIsOnlyLogged) {
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "0")}));
  // Both callbacks of the replaced opener answer false, so the device reports that it cannot open
  // the phone link.
  kit::Application::shared().setOpener(
      {[](const std::string&) { return false; }, [](const std::string&) { return false; }});
  app.tap(*cellAt(home, 0).btnContactAction);
  EXPECT_TRUE(app.consoleContains("contact pad Not Open"));
  EXPECT_TRUE(app.openedURLs().empty());
}

// ---- Drop-off, map, menu, logout

TEST(HomeVCActions, DropOffOpensTheDropOffPopUpOverTheDashboardWithTheRowsClientAndVisit) {
  AppHarness app;
  // Row 0 has status "2" and so no drop-off button; row 1 carries a numeric visit id of 4242; row
  // 2 has its client id erased and a visit id given as the text "77".
  auto& home = launchDashboard(app, dashboard({stop("1", "2"), stop("2", "5", {{"visit_client_id", 4242}}),
                                               stop("3", "5", {{"client_id", nullptr}, {"visit_client_id", "77"}})}));
  app.tap(*cellAt(home, 1).btnDropOFF);
  ASSERT_EQ(home.children().size(), 1u);
  auto dropOff = std::dynamic_pointer_cast<DropOffVC>(home.children()[0]);
  ASSERT_NE(dropOff, nullptr);
  EXPECT_EQ(dropOff->view()->superview(), home.view());
  EXPECT_EQ(dropOff->clientID, "2");
  EXPECT_EQ(dropOff->visitClientID, 4242);
  EXPECT_EQ(dropOff->isFromClientListORDashBoard, "1");
  EXPECT_EQ(dropOff->orderListArray, nlohmann::json::array()) << "the dashboard hands over no orders";
  EXPECT_EQ(dropOff->latt_Drop_Value, "");
  EXPECT_EQ(dropOff->long_Drop_Value, "");
  // The drop-off screen is not built yet and has no close button: its pop-up goes as it would.
  dropOff->view()->removeFromSuperview();

  // A client id that is missing and a visit id that is no number open with the empty text and 0.
  app.tap(*cellAt(home, 2).btnDropOFF);
  // Removing the first drop-off view does not remove its controller from the children, so the
  // second drop-off becomes child number two.
  ASSERT_EQ(home.children().size(), 2u);
  auto second = std::dynamic_pointer_cast<DropOffVC>(home.children()[1]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->clientID, "");
  EXPECT_EQ(second->visitClientID, 0);
  EXPECT_EQ(second->isFromClientListORDashBoard, "1");

  // tryTap answers false here because row 0's cell offers no tappable drop-off button.
  EXPECT_FALSE(app.tryTap(*cellAt(home, 0).btnDropOFF)) << "only a collected stop offers drop-off";
  app.allowUnansweredRequests();  // the pop-ups' laboratory lists
}

TEST(HomeVCActions, DropOffOfARowThatIsNotADictionaryOpensNothing) {
  AppHarness app;
  // The only row is the string "x", so index 0 finds a row that is not an object and index 5 lies
  // past the end of the list; both only log "INVALID operation".
  auto& home = launchDashboard(app, dashboard({"x"}));
  home.openDropOff(0);
  home.openDropOff(5);
  EXPECT_TRUE(home.children().empty());
  EXPECT_TRUE(app.consoleContains("INVALID operation"));
}

TEST(HomeVCActions, TheMapButtonPushesTheRouteMap) {
  AppHarness app;
  auto& home = launchDashboard(app);
  app.tap(*home.btnMapView);
  // The map button pushes the route map onto the navigation stack on top of the dashboard.
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"HomeVC", "MapViewController"}));
  // The pushed map asks for "maproute" by itself; answering it with an empty list leaves no
  // request pending at the end of the test.
  app.nextRequest("maproute").reply({{"status", "OK"}, {"Client_Details", nlohmann::json::array()}});
}

TEST(HomeVCActions, TheDashboardsOwnMenuButtonOpensTheMenuOnAWhitePanel) {
  AppHarness app;
  auto& home = launchDashboard(app);
  // The dashboard's own handler is called directly with the map button as the sender, so the bar
  // button item is not involved.
  home.btnMenuAction(*home.btnMapView);
  EXPECT_TRUE(home.Sidemenushowing);
  EXPECT_FALSE(home.blackScreen->isHidden());
  EXPECT_EQ(home.sidebarView->frame(), SideMenuViewController::openSidebarFrame());
  EXPECT_EQ(home.sidebarView->backgroundColor(), kit::Color::white());
  // The black screen's frame is checked only after 0.3 seconds, once the slide has ended; it
  // covers the right quarter of the screen, for example x 300 and width 100 on a 400-point-wide
  // screen, and is 100 points taller than the view.
  app.advance(0.3);
  EXPECT_EQ(home.blackScreen->frame(),
            (kit::Rect{screenWidth * 0.75, 0, screenWidth * 0.25, home.view()->bounds().height() + 100}));
}

TEST(HomeVCActions, LogoutAsksThenSignsOutAndShowsTheLoginScreen) {
  AppHarness app;
  auto& home = launchDashboard(app);
  app.tap(*home.btnLogout);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "Are you sure!! you want to logout?.", {"Logout", "Cancel"}}));
  EXPECT_EQ(app.alert()->actionTitled("Logout")->style(), kit::AlertActionStyle::destructive);
  // Cancel must leave the signed-in flag at "YES".
  app.tapAlertAction("Cancel");
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::loggedin), "YES");

  app.tap(*home.btnLogout);
  app.tapAlertAction("Logout");
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::loggedin), "no");
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::isfirsttime), "no");
  EXPECT_EQ(app.defaults().stringForKey(SessionKey::techUserId), "7") << "no key is removed";
  EXPECT_EQ(app.stackNames(), (std::vector<std::string>{"LoginVC"}));
  // The single request is the dashboard's first list request, which was sent before logout.
  EXPECT_TRUE(app.requests().size() == 1) << "logout sends nothing";
}

// ---- Directions once en route is confirmed

namespace {

// Taps the en route button of row `row`, submits the pop-up it opens and answers "OK".
void confirmEnRoute(AppHarness& app, HomeVC& home, int row) {
  // The ASSERTs in this helper return only from the helper, so a test that calls it goes on after
  // a failed check.
  app.tap(*cellAt(home, row).btnStatusChanged);
  ASSERT_FALSE(home.children().empty()) << "no status pop-up";
  auto popUp = std::dynamic_pointer_cast<PopUpVC>(home.children().back());
  ASSERT_TRUE(popUp);
  app.tap(*popUp->btnSubmit);
  // The "OK" answer to the status change is what lets the dashboard go on to the en route step;
  // settle lets that handling finish before the caller looks at the geocoder or the maps.
  app.nextRequest("dashboardclientorderstatus").reply({{"status", "OK"}, {"message", "Status updated"}});
  app.settle();
}

}  // namespace

TEST(HomeVCActions, EnRouteConfirmedOpensDrivingDirectionsFromTheDashboardsPosition) {
  MapsRecorder maps;
  AppHarness app;
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  // With location always authorized, this last known position becomes the start of the directions
  // as "My Location".
  app.location().setLastKnownLocation(kit::Location{kit::Coordinate{45.5, 7.25}});
  auto& home = launchDashboard(app, dashboard({stop("1", "0"), stop("2", "2", {{"address", "9 Elm Road, Turin"}})}));
  confirmEnRoute(app, home, 1);
  auto pending = app.geocoder().pending();
  ASSERT_FALSE(pending.empty());
  EXPECT_EQ(pending.back().kind, kit::FakeGeocodingService::Request::Kind::forward);
  EXPECT_EQ(pending.back().address, "9 Elm Road, Turin");
  // While the geocoder has not answered, the dashboard must not send its reload.
  EXPECT_EQ(app.unansweredRequestCount(), 0u) << "no reload before the geocoder answers";

  // Completing the newest pending request answers the geocoding that was started for row 1's
  // address.
  app.geocoder().complete(app.geocoder().pendingCount() - 1, {placeAt(45.07, 7.68)});
  app.settle();
  ASSERT_EQ(maps.opened.size(), 1u);
  const auto& items = maps.opened[0].items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name(), "My Location");
  EXPECT_EQ(items[0].placemark().location->coordinate, (kit::Coordinate{45.5, 7.25}));
  EXPECT_EQ(items[1].name(), "9 Elm Road, Turin");
  EXPECT_EQ(items[1].placemark().location->coordinate, (kit::Coordinate{45.07, 7.68}));
  EXPECT_EQ(maps.opened[0].options.directionsMode, kit::DirectionsMode::driving);
  // Once the directions open, the remembered row is reset to -1, so a later en route notification
  // has no row to route to.
  EXPECT_EQ(home.selectedEnRouteTab, -1);
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));

  // Once answered, a second "Enroute" only reloads.
  kit::NotificationCenter::defaultCenter().post(NotificationName::enRoute);
  app.settle();
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  EXPECT_EQ(maps.opened.size(), 1u);
}

TEST(HomeVCActions, AnAddressTheGeocoderCannotPlaceOpensNoDirectionsButReloads) {
  MapsRecorder maps;
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "2")}));
  confirmEnRoute(app, home, 0);
  // A "no result" failure opens no maps, but it still clears the row and triggers the reload.
  app.geocoder().fail(app.geocoder().pendingCount() - 1, {kit::GeocodeError::Code::noResult, "no result"});
  app.settle();
  EXPECT_TRUE(maps.opened.empty());
  EXPECT_EQ(home.selectedEnRouteTab, -1);
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
}

TEST(HomeVCActions, AnEmptyAddressAtEnRouteToastsReloadsAndKeepsTheRow) {
  MapsRecorder maps;
  AppHarness app;
  auto& home = launchDashboard(app, dashboard({stop("1", "2", {{"address", ""}})}));
  const size_t geocodings = app.geocoder().history().size();
  confirmEnRoute(app, home, 0);
  // An empty address shows a 0.8 second toast in the centre, starts no geocoding and keeps row 0
  // remembered; the dashboard still reloads.
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Address should not be nil", 0.8, kit::ToastPosition::centre}));
  EXPECT_EQ(app.geocoder().history().size(), geocodings);
  EXPECT_EQ(home.selectedEnRouteTab, 0);
  EXPECT_TRUE(maps.opened.empty());
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
}

TEST(HomeVCActions, EnRouteWithNoRowWaitingOnlyReloads) {
  AppHarness app;
  launchDashboard(app);
  const size_t geocodings = app.geocoder().history().size();
  // Posting the notification without any status tap finds no remembered row, so only the reload
  // request goes out.
  kit::NotificationCenter::defaultCenter().post(NotificationName::enRoute);
  app.settle();
  EXPECT_EQ(app.geocoder().history().size(), geocodings);
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
}
