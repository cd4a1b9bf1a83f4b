// The dashboard's own position source: the hidden map and manager, the settings alerts, the
// address label, shift start, the shift-tracking value and the delayed position upload.

#include <gtest/gtest.h>
#include <algorithm>

#include <functional>

#include "app/LocationManagerSingleton.h"
#include "dashboard/HomeVCFixture.h"
#include "kit/maps/PinMapView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Storyboard.h"
#include "model/SessionKeys.h"

using namespace dashboardtest;
using testsupport::AlertSeen;
using testsupport::ToastSeen;

namespace {

// Signed in, position allowed and known, and the first list answered.
HomeVC& launchTracking(AppHarness& app, const std::string& shift = "0", kit::Coordinate known = {45.0, 7.5}) {
  // Permission and a last known position are set before launch, because the dashboard starts its
  // position work on its first appearance.
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  app.location().setLastKnownLocation(kit::Location{known});
  return launchDashboard(app, dashboard(nlohmann::json::array(), shift));
}

// Counts only direct subviews that are PinMapView, so a map added on each appearance without
// removing the earlier one would raise the count past 1.
size_t hiddenMapsIn(const kit::View& view) {
  size_t maps = 0;
  for (const auto& subview : view.subviews()) maps += dynamic_cast<kit::PinMapView*>(subview.get()) != nullptr;
  return maps;
}

// Settling after the delivery lets the work the new position starts, such as geocoding or arming
// an upload, run before the test looks.
void moveTo(AppHarness& app, double latitude, double longitude) {
  app.location().deliver({{latitude, longitude}});
  app.settle();
}

kit::Placemark placemark(std::map<std::string, std::string> address) {
  kit::Placemark place;
  place.addressDictionary = std::move(address);
  return place;
}

}  // namespace

// Each appearance adds one invisible 400 by 500 map that shows the user's position and starts both
// standard updates and significant-change monitoring on a manager.
TEST(HomeVCShift, EachAppearanceReplacesTheHiddenMapAndTheManagerAndStartsTracking) {
  AppHarness app;
  auto& home = launchTracking(app);
  EXPECT_EQ(hiddenMapsIn(*home.view()), 1u);
  EXPECT_EQ(home.map->frame(), (kit::Rect{0, 0, 400, 500}));
  EXPECT_EQ(home.map->alpha(), 0);
  EXPECT_TRUE(home.map->showsUserLocation());
  EXPECT_TRUE(home.locationManager->isUpdatingLocation());
  EXPECT_TRUE(home.locationManager->isMonitoringSignificantLocationChanges());
  auto firstManager = home.locationManager;
  auto firstMap = home.map;

  // Away and back: a second appearance.
  app.navigation()->pushViewController(std::make_shared<testsupport::StandInScreen>("Away"), false);
  app.navigation()->popViewController(false);
  app.settle();
  // Coming back reloads the list, so the reply is needed before the new manager and map are
  // checked.
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  // The second appearance replaces both objects and takes the first map out of the view, leaving
  // exactly one.
  EXPECT_NE(home.locationManager, firstManager);
  EXPECT_NE(home.map, firstMap);
  EXPECT_EQ(firstMap->superview(), nullptr);
  EXPECT_EQ(hiddenMapsIn(*home.view()), 1u);
}

// With location services off the settings alert appears, yet the first list request is still made
// and its rows are shown.
TEST(HomeVCShift, WithLocationServicesOffTheSettingsAlertShowsAndTheListStillLoads) {
  AppHarness app;
  app.location().setServicesEnabled(false);
  app.launchSignedIn();
  auto& home = app.top<HomeVC>();
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"CORVANE", "Please enable location service", {"Settings", "cancel"}}));
  auto manager = home.locationManager;
  app.tapAlertAction("Settings");
  // Settings opens the system settings address and nothing else.
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{kit::Application::openSettingsURLString});
  EXPECT_EQ(home.locationManager, manager) << "the manager from before stays";
  app.nextRequest("dashboardorders").reply(dashboard({stop("1", "0")}));
  EXPECT_EQ(home.tblListOrders->numberOfRowsInSection(0), 1);
}

// Denied and restricted both bring the same alert; only denied also logs "Denied.".
TEST(HomeVCShift, ARefusedPermissionShowsTheSettingsAlert) {
  struct Case {
    kit::AuthorizationStatus status;
    bool logsDenied;
  };
  for (const Case& c :
       {Case{kit::AuthorizationStatus::denied, true}, Case{kit::AuthorizationStatus::restricted, false}}) {
    SCOPED_TRACE(kit::toString(c.status));
    AppHarness app;
    app.location().setAuthorizationStatus(c.status);
    launchDashboard(app);
    EXPECT_EQ(app.alertSeen(),
              (AlertSeen{"CORVANE", "Please enable location and provide location permission", {"Settings", "cancel"}}));
    EXPECT_EQ(app.consoleContains("Denied."), c.logsDenied);
    app.tapAlertAction("cancel");
    EXPECT_TRUE(app.openedURLs().empty());
    // The refusal reaches the manager once per start (updates, significant changes); the two
    // failures share one look 0.4 s later, so one settings alert comes and no second one is
    // pushed at it.
    auto refusedPresentations = [&] {
      auto lines = app.consoleLines();
      return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("already presenting") != std::string::npos;
      });
    };
    // The count of refused presentations is taken before the delayed look so that only lines it
    // adds are counted.
    const auto before = refusedPresentations();
    app.advance(0.4);
    EXPECT_EQ(app.alertSeen(), (AlertSeen{"CORVANE", "Location services are not enabled", {"Settings", "cancel"}}));
    EXPECT_EQ(refusedPresentations(), before);
    app.tapAlertAction("cancel");
    // Two further seconds bring no new alert after cancel, so the failures do not keep looking
    // again.
    app.advance(2);
    EXPECT_FALSE(app.alert());
  }
}

TEST(HomeVCShift, APositionFailureLooksAgainAfterFourTenthsOfASecond) {
  AppHarness app;
  auto& home = launchTracking(app);
  home.locationManager->stopUpdatingLocation();
  app.location().deliverFailure(kit::LocationError::locationUnknown());
  app.advance(0.39);
  EXPECT_FALSE(home.locationManager->isUpdatingLocation());
  app.advance(0.01);
  EXPECT_TRUE(home.locationManager->isUpdatingLocation());
  EXPECT_TRUE(app.consoleContains("Current location: 45.0, 7.5"));
  EXPECT_FALSE(app.alert());

  // Refused meanwhile: the look finds no permission and says so (after the application's own
  // position service has said so at once).
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::denied);
  // Settling lets the application-wide service see the refusal first and show its own alert, told
  // apart by its title.
  app.settle();
  EXPECT_EQ(app.alertSeen()->title, "Tavu");
  app.tapAlertAction("Cancel");
  // After that alert is cancelled, the dashboard's own look 0.4 s later shows its settings alert.
  app.advance(0.4);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"CORVANE", "Location services are not enabled", {"Settings", "cancel"}}));
}

// ---- The address label

TEST(HomeVCShift, TheAddressLabelShowsTheGeocodedAddressOfTheKnownPosition) {
  AppHarness app;
  // The known position is stored on the dashboard as text, "45.07" and "7.68", and the newest
  // geocoding request is for exactly that coordinate.
  auto& home = launchTracking(app, "0", {45.07, 7.68});
  EXPECT_EQ(home.lat, "45.07");
  EXPECT_EQ(home.long_, "7.68");
  auto pending = app.geocoder().pending();
  ASSERT_FALSE(pending.empty());
  EXPECT_EQ(pending.back().location.coordinate, (kit::Coordinate{45.07, 7.68}));
  app.geocoder().complete(
      app.geocoder().pendingCount() - 1,
      {placemark(
          {{"Country", "Italy"}, {"City", "Turin"}, {"State", "TO"}, {"Street", "Via Po 2"}, {"ZIP", "10124"}})});
  app.settle();
  // The label joins street, city, state and country with ", ", while the ZIP only reaches the
  // console.
  EXPECT_EQ(home.lblLocation->text(), "Via Po 2, Turin, TO, Italy");
  EXPECT_TRUE(app.consoleContains("ZIP :- 10124"));
}

// 0,0 is no position: looked up, it would name whatever place lies nearest to it (a client's).
TEST(HomeVCShift, WithoutAKnownPositionNoAddressIsLookedUpUntilTheFirstFix) {
  AppHarness app;
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  auto& home = launchDashboard(app);
  // Without a known position the dashboard holds "0.0" for both values, and neither the appearance
  // nor the refresh button sends that to the geocoder.
  EXPECT_EQ(home.lat, "0.0");
  EXPECT_EQ(home.long_, "0.0");
  app.tap(*home.btnRefresh);
  EXPECT_TRUE(app.geocoder().history().empty());
  EXPECT_EQ(home.lblLocation->text(), "");

  // The first real position is what starts a lookup, and every lookup made carries that
  // coordinate.
  moveTo(app, 39.9612, -82.9988);
  ASSERT_FALSE(app.geocoder().history().empty());
  for (const auto& asked : app.geocoder().history()) {
    EXPECT_EQ(asked.location.coordinate, (kit::Coordinate{39.9612, -82.9988}));
  }
  EXPECT_EQ(home.lat, "39.9612");
  app.geocoder().completeAll({placemark({{"Country", "United States"}, {"City", "Columbus"}})});
  app.settle();
  // With only city and country known, the label shows just those two, joined the same way.
  EXPECT_EQ(home.lblLocation->text(), "Columbus, United States");
  app.allowPendingTasks();  // the position upload armed by the fix
}

// The refresh button adds exactly one geocoding and sends no network request.
TEST(HomeVCShift, TheRefreshButtonLooksTheAddressUpAgainWithoutReloading) {
  AppHarness app;
  auto& home = launchTracking(app);
  const size_t before = app.geocoder().history().size();
  app.tap(*home.btnRefresh);
  EXPECT_EQ(app.geocoder().history().size(), before + 1);
  EXPECT_EQ(app.unansweredRequestCount(), 0u);
}

// The geocoder's answer and the dashboard's reply race from every appearance: whichever comes
// last, a private technician's place is never shown.
TEST(HomeVCShift, APrivatePlaceShowsPrivateWhicheverAnswerComesFirst) {
  const kit::Placemark street =
      placemark({{"Country", "United States"}, {"City", "Columbus"}, {"State", "OH"}, {"Street", "12 High St"}});
  for (const bool geocoderFirst : {true, false}) {
    SCOPED_TRACE(geocoderFirst ? "the geocoder first" : "the dashboard first");
    AppHarness app;
    app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
    app.location().setLastKnownLocation(kit::Location{{39.96, -83.0}});
    // Launching with no reply leaves the first list request open, so the geocoder's answer and the
    // list reply can be ordered either way.
    auto& home = launchDashboard(app, nullptr);
    ASSERT_EQ(app.geocoder().pendingCount(), 1u) << "the appearance looks the address up";
    if (geocoderFirst) {
      app.geocoder().completeAll({street});
      app.settle();
      EXPECT_EQ(home.lblLocation->text(), "12 High St, Columbus, OH, United States");
    }
    // Shift value "2" marks the place as private; a geocoding answer arriving after it must not
    // replace "Private".
    app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array(), "2"));
    app.geocoder().completeAll({street});
    app.settle();
    EXPECT_EQ(home.lblLocation->text(), "Private");
    // The private label uses an 18-point bold system font.
    EXPECT_EQ(home.lblLocation->font(), kit::Font::boldSystem(18));

    // Nor by the refresh button, nor by the next appearance's lookup.
    app.tap(*home.btnRefresh);
    app.navigation()->pushViewController(std::make_shared<testsupport::StandInScreen>("Away"), false);
    app.navigation()->popViewController(false);
    app.settle();
    // The first answer is the new appearance's lookup, arriving before its list reply; the label
    // must stay "Private" through both answers.
    app.geocoder().completeAll({street});
    app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array(), "2"));
    app.geocoder().completeAll({street});
    app.settle();
    EXPECT_EQ(home.lblLocation->text(), "Private");
  }
}

// Leaving shift value "2" for "0" or "1" empties the label at once, asks for the address again,
// and returns the font to the 12-point system font.
TEST(HomeVCShift, APlaceNoLongerPrivateShowsTheAddressAgain) {
  const kit::Placemark city = placemark({{"Country", "United States"}, {"City", "Columbus"}});
  for (const std::string shift : {"0", "1"}) {
    SCOPED_TRACE("then " + shift);
    AppHarness app;
    auto& home = launchTracking(app, "2", {39.96, -83.0});
    app.geocoder().completeAll({city});
    app.settle();
    ASSERT_EQ(home.lblLocation->text(), "Private");
    app.pullToRefresh(*home.tblListOrders);
    app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array(), shift));
    EXPECT_EQ(home.lblLocation->text(), "") << "no longer private: \"Private\" is not left standing";
    ASSERT_GE(app.geocoder().pendingCount(), 1u) << "the address is looked up";
    app.geocoder().completeAll({city});
    app.settle();
    EXPECT_EQ(home.lblLocation->text(), "Columbus, United States");
    EXPECT_EQ(home.lblLocation->font(), kit::Font::system(12));
  }
}

// ---- The shift-tracking value

TEST(HomeVCShift, ShiftValueOneShowsEndShiftAndRestartsTracking) {
  // Shift value "1" shows End Shift, hides the start-shift view, replaces the manager with one
  // that is updating, and still leaves one hidden map.
  AppHarness app;
  auto& home = launchTracking(app, "0");
  EXPECT_TRUE(home.btnEndShift->isHidden());
  auto manager = home.locationManager;
  app.pullToRefresh(*home.tblListOrders);
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array(), "1"));
  EXPECT_FALSE(home.btnEndShift->isHidden());
  EXPECT_TRUE(home.viewStartShift->isHidden());
  EXPECT_NE(home.locationManager, manager);
  EXPECT_TRUE(home.locationManager->isUpdatingLocation());
  EXPECT_EQ(hiddenMapsIn(*home.view()), 1u);
  EXPECT_EQ(home.lblLocation->font(), kit::Font::system(12));
}

// Shift value "0" hides End Shift but leaves the manager updating.
TEST(HomeVCShift, ShiftValueZeroHidesEndShiftButKeepsTracking) {
  AppHarness app;
  auto& home = launchTracking(app, "1");
  app.pullToRefresh(*home.tblListOrders);
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array(), "0"));
  EXPECT_TRUE(home.btnEndShift->isHidden());
  EXPECT_TRUE(home.locationManager->isUpdatingLocation());
}

// In private mode standard updates stop while significant changes stay on; a move still arms an
// upload, sent 720 s later, but looks up no address.
TEST(HomeVCShift, PrivateStopsTheStandardUpdatesButSignificantMovesStillArmAnUpload) {
  AppHarness app;
  auto& home = launchTracking(app, "2");
  EXPECT_EQ(home.lblLocation->text(), "Private");
  EXPECT_FALSE(home.locationManager->isUpdatingLocation());
  EXPECT_TRUE(home.locationManager->isMonitoringSignificantLocationChanges());

  // Only the dashboard's geocodings count here.
  LocationManagerSingleton::shared().locationManager().stopUpdatingLocation();
  const size_t geocodings = app.geocoder().history().size();
  moveTo(app, 46.0, 8.0);
  EXPECT_TRUE(home.locationUpdating);
  EXPECT_EQ(app.geocoder().history().size(), geocodings) << "a label showing Private is left alone";
  app.advance(720);
  app.nextRequest("track_location").reply({{"status", "OK"}, {"message", "Location updated"}});
}

// ---- The position upload

TEST(HomeVCShift, OneUploadSevenHundredTwentySecondsAfterTheFirstChangeWithThePositionAtThatTime) {
  // The first change at 0 s arms one upload that fires at 720 s (100 + 500 + 120); it sends the
  // latest position, 45.3, 7.7, with the technician id 7.
  AppHarness app;
  auto& home = launchTracking(app);
  moveTo(app, 45.1, 7.5);
  app.advance(100);
  moveTo(app, 45.2, 7.6);
  app.advance(500);
  moveTo(app, 45.3, 7.7);
  app.advance(119.99);
  EXPECT_TRUE(app.requests("track_location").empty());
  app.advance(0.01);
  auto upload = app.nextRequest("track_location");
  EXPECT_EQ(upload.body(), "tech_id=7&latitude=45.3&longitude=7.7");
  EXPECT_FALSE(app.overlayRunning()) << "the upload starts no overlay";

  // A change while the upload waits for its reply arms nothing, and the reply clears the flag
  // without re-arming.
  moveTo(app, 45.4, 7.7);  // while the upload is pending: no second upload
  upload.reply({{"status", "OK"}, {"message", "Location updated"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Location Updated", 0.8, kit::ToastPosition::bottom}));
  EXPECT_FALSE(home.locationUpdating);
  app.advance(720);
  EXPECT_EQ(app.requests("track_location").size(), 1u) << "a change before the reply arms nothing";

  // After the reply a new change arms the next upload with its own position.
  moveTo(app, 45.5, 7.7);
  app.advance(720);
  EXPECT_EQ(app.nextRequest("track_location").field("latitude"), "45.5");
  app.reply({{"status", "OK"}});
}

// A position equal to the held one (0, 0 at start) arms nothing; a change in longitude alone arms
// an upload, and repeating the uploaded position arms nothing again.
TEST(HomeVCShift, TheSamePositionArmsNothingButALongitudeChangeAloneDoes) {
  AppHarness app;
  auto& home = launchTracking(app);
  moveTo(app, 0, 0);  // the starting position of the dashboard
  EXPECT_FALSE(home.locationUpdating);
  moveTo(app, 0, 0.5);
  EXPECT_TRUE(home.locationUpdating);
  app.advance(720);
  EXPECT_EQ(app.nextRequest("track_location").field("longitude"), "0.5");
  app.reply({{"status", "OK"}});
  moveTo(app, 0, 0.5);
  EXPECT_FALSE(home.locationUpdating);
}

// Every finished upload, whatever its outcome, lets the next position change arm the next one.
TEST(HomeVCShift, EveryFinishedUploadLetsTheNextChangeArmAnother) {
  // Each case finishes the upload differently: OK toasts "Location Updated", a refusal toasts its
  // message, and a reply without status, unreadable text or a transport failure show no toast;
  // each clears the flag.
  struct Case {
    const char* name;
    std::function<void(AppHarness&)> finish;
    std::optional<ToastSeen> toast;
  };
  const Case cases[] = {
      {"ok",
       [](AppHarness& app) {
         app.nextRequest("track_location").reply({{"status", "OK"}});
       },
       ToastSeen{"Location Updated", 0.8, kit::ToastPosition::bottom}},
      {"refused with a message",
       [](AppHarness& app) {
         app.nextRequest("track_location").reply({{"status", "FAIL"}, {"message", "Not on shift"}});
       },
       ToastSeen{"Not on shift", 0.8, kit::ToastPosition::bottom}},
      {"no status",
       [](AppHarness& app) {
         app.nextRequest("track_location").reply({{"message", "?"}});
       },
       std::nullopt},
      {"unreadable", [](AppHarness& app) { app.nextRequest("track_location").replyRaw("<html>"); }, std::nullopt},
      {"transport", [](AppHarness& app) { app.nextRequest("track_location").failTransport(); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    auto& home = launchTracking(app);
    moveTo(app, 45.1, 7.5);
    app.advance(720);
    c.finish(app);
    EXPECT_FALSE(home.locationUpdating);
    EXPECT_EQ(app.lastToast(), c.toast);

    moveTo(app, 45.2, 7.5);
    app.advance(720);
    EXPECT_EQ(app.nextRequest("track_location").field("latitude"), "45.2");
    app.reply({{"status", "OK"}});
  }
}

// If the device is offline when the upload fires, the no-connection alert replaces the request and
// the flag is cleared so the next change can arm again.
TEST(HomeVCShift, AnUploadFiringOfflineShowsTheAlertAndTheNextChangeArmsAgain) {
  AppHarness app;
  auto& home = launchTracking(app);
  moveTo(app, 45.1, 7.5);
  app.setOnline(false);
  app.advance(720);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_TRUE(app.requests("track_location").empty());
  EXPECT_FALSE(home.locationUpdating);
  app.tapAlertAction("OK");
  app.setOnline(true);
  moveTo(app, 45.2, 7.5);
  app.advance(720);
  app.nextRequest("track_location").reply({{"status", "OK"}});
}

// Two dashboards on the stack each arm their own upload from the same move, so one position gives
// two requests.
TEST(HomeVCShift, EachLiveDashboardUploadsOnItsOwn) {
  AppHarness app;
  launchTracking(app);
  app.navigation()->pushViewController(kit::Storyboard::named("Main").instantiate("HomeVC"), true);
  app.settle();
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  moveTo(app, 45.1, 7.5);
  app.advance(720);
  EXPECT_EQ(app.requests("track_location").size(), 2u);
  app.nextRequest("track_location").reply({{"status", "OK"}});
  app.nextRequest("track_location").reply({{"status", "OK"}});
}

// The pushed dashboard is popped after arming; its upload still goes out alongside the remaining
// dashboard's.
TEST(HomeVCShift, APendingUploadKeepsAPoppedDashboardAliveAndStillSends) {
  AppHarness app;
  launchTracking(app);
  app.navigation()->pushViewController(kit::Storyboard::named("Main").instantiate("HomeVC"), true);
  app.settle();
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  moveTo(app, 45.1, 7.5);
  app.navigation()->popViewController(true);
  app.settle();
  // Popping brings the first dashboard back, which reloads its list.
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  app.advance(720);
  EXPECT_EQ(app.requests("track_location").size(), 2u);
  app.nextRequest("track_location").reply({{"status", "OK"}});
  app.nextRequest("track_location").reply({{"status", "OK"}});
}

// ---- Shift start

TEST(HomeVCShift, StartShiftSendsThePositionTextsAndSetsTrackingUpAgain) {
  // Start Shift sends nothing at once; on the next turn it posts tech_id, latitude and longitude
  // in that order, and an OK reply stops the overlay, replaces the manager, hides the start-shift
  // view and shows no toast.
  AppHarness app;
  auto& home = launchTracking(app, "0", {45.07, -7.5});
  auto manager = home.locationManager;
  home.btnStartShiftAction(*home.btnStartShift);
  EXPECT_TRUE(app.requests("startshift").empty()) << "sent on a later turn";
  app.settle();
  auto request = app.nextRequest("startshift");
  EXPECT_EQ(request.fieldNames(), (std::vector<std::string>{"tech_id", "latitude", "longitude"}));
  EXPECT_EQ(request.body(), "tech_id=7&latitude=45.07&longitude=-7.5");
  request.reply({{"status", "OK"}, {"message", "Shift started"}});
  EXPECT_FALSE(app.overlayRunning());
  EXPECT_NE(home.locationManager, manager);
  EXPECT_TRUE(home.viewStartShift->isHidden());
  EXPECT_FALSE(app.lastToast().has_value());
}

// A FAIL reply shows its message as a centred 0.8 s toast, while the manager is still replaced.
TEST(HomeVCShift, AShiftTheServerDidNotStartSaysWhy) {
  AppHarness app;
  auto& home = launchTracking(app);
  auto manager = home.locationManager;
  home.btnStartShiftAction(*home.btnStartShift);
  app.settle();
  app.nextRequest("startshift").reply({{"status", "FAIL"}, {"message", "Shift already ended"}});
  EXPECT_EQ(app.lastToast(), (ToastSeen{"Shift already ended", 0.8, kit::ToastPosition::centre}));
  EXPECT_NE(home.locationManager, manager) << "the rest runs as for any reply";
}

// With no stored technician id nothing is sent; with one, an unreadable reply leaves the manager
// as it was and stops the overlay.
TEST(HomeVCShift, StartShiftWithoutATechnicianIdSendsNothingAndAnUnreadableReplyChangesNothing) {
  AppHarness app;
  auto& home = launchTracking(app);
  app.defaults().removeObject(SessionKey::techUserId);
  home.btnStartShiftAction(*home.btnStartShift);
  app.settle();
  EXPECT_TRUE(app.requests("startshift").empty());

  app.defaults().setString(SessionKey::techUserId, "7");
  home.btnStartShiftAction(*home.btnStartShift);
  app.settle();
  auto manager = home.locationManager;
  app.nextRequest("startshift").replyRaw("not json");
  EXPECT_EQ(home.locationManager, manager);
  EXPECT_FALSE(app.overlayRunning());
}
