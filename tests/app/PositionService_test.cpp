// The shared position service as the technician's phone drives it: permission answers,
// positions, reverse geocodings that answer late or out of order, and location services off.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/LocationManagerSingleton.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"

using testsupport::AlertSeen;
using testsupport::AppHarness;

namespace {

// All placemarks share one area and country, so geocodings are told apart only by `locality`. One
// test looks for the city in the console.
kit::Placemark placemarkIn(const char* city) {
  kit::Placemark p;
  p.locality = city;
  p.administrativeArea = "NSW";
  p.country = "Australia";
  return p;
}

// Signed out, so no other screen asks for positions; permission given.
void launchAuthorised(AppHarness& app) {
  app.launchSignedOut();
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  // Lets the authorisation change be handled before the test delivers positions.
  app.settle();
}

}  // namespace

TEST(PositionService, AsksForAlwaysPermissionAtLaunchAndWaitsForTheAnswer) {
  AppHarness app;
  app.launchSignedOut();
  EXPECT_EQ(app.location().authorizationRequests(),
            std::vector<kit::AuthorizationRequest>{kit::AuthorizationRequest::always});
  EXPECT_TRUE(app.consoleContains("Location Updating Start<--------->"));
  EXPECT_TRUE(app.consoleContains("Location Not Determind, Please Check--------------------->"));
  // While the status is still undetermined, updates have not started and `Lat`/`Long` stay empty.
  EXPECT_FALSE(LocationManagerSingleton::shared().locationManager().isUpdatingLocation());
  EXPECT_EQ(appDelegate().Lat, "");
  EXPECT_EQ(appDelegate().Long, "");
}

// `name` becomes the instance name, `line` must appear in the console, and `updating` is whether
// updates run after `status` is set.
struct AuthorisationCase {
  const char* name;
  kit::AuthorizationStatus status;
  const char* line;
  bool updating;
};

class PositionServiceAuthorisation : public ::testing::TestWithParam<AuthorisationCase> {};

TEST_P(PositionServiceAuthorisation, PrintsTheChangeAndStartsOrStopsUpdates) {
  AppHarness app;
  app.launchSignedOut();
  // The status changes after launch, the way a person answering the prompt would change it.
  app.location().setAuthorizationStatus(GetParam().status);
  app.settle();
  EXPECT_TRUE(app.consoleContains(GetParam().line));
  EXPECT_EQ(LocationManagerSingleton::shared().locationManager().isUpdatingLocation(), GetParam().updating);
}

// Only "restricted" expects updates to be stopped; "denied" still expects them to be running.
INSTANTIATE_TEST_SUITE_P(
    Statuses, PositionServiceAuthorisation,
    ::testing::Values(AuthorisationCase{"always", kit::AuthorizationStatus::authorizedAlways,
                                        "Location Authorized, Successfull--------------------->", true},
                      AuthorisationCase{"whenInUse", kit::AuthorizationStatus::authorizedWhenInUse,
                                        "Location When in use, Successfull--------------------->", true},
                      AuthorisationCase{"denied", kit::AuthorizationStatus::denied,
                                        "Location Denied, Please Check--------------------->", true},
                      AuthorisationCase{"restricted", kit::AuthorizationStatus::restricted,
                                        "Location Restricted, Please Check--------------------->", false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PositionService, EachPositionFillsLatAndLongAndTheFirstPlacemarkStopsUpdates) {
  AppHarness app;
  launchAuthorised(app);
  app.location().deliver({{45.0, 7.5}});
  app.settle();
  // Coordinates are stored as strings: a delivered 45.0 and 7.5 read back as "45.0" and "7.5".
  EXPECT_EQ(appDelegate().Lat, "45.0");
  EXPECT_EQ(appDelegate().Long, "7.5");
  EXPECT_TRUE(app.consoleContains("locationUpdated: 45.0, 7.5"));

  // Index 0 answers the oldest pending geocoding. The first placemark stops updates.
  app.geocoder().complete(0, {placemarkIn("Sydney")});
  app.settle();
  EXPECT_FALSE(LocationManagerSingleton::shared().locationManager().isUpdatingLocation());
  EXPECT_TRUE(app.consoleContains("Sydney"));
  EXPECT_TRUE(app.consoleContains("Location Lattitude and Longitude------->45.0 ****** 7.5"));

  app.location().deliver({{46.0, 8.0}});
  app.settle();
  // After updates stop, a delivered position no longer reaches `Lat`.
  EXPECT_EQ(appDelegate().Lat, "45.0") << "no updates once a placemark has been found";
}

TEST(PositionService, TheLastPositionOfABatchCountsAndAFailedGeocodingKeepsUpdating) {
  AppHarness app;
  launchAuthorised(app);
  // Two positions in one batch: only the last, -33.8688, 151.2093, is stored, and it starts a
  // single geocoding.
  app.location().deliver({{1.0, 2.0}, {-33.8688, 151.2093}});
  app.settle();
  EXPECT_EQ(appDelegate().Lat, "-33.8688");
  EXPECT_EQ(appDelegate().Long, "151.2093");
  ASSERT_EQ(app.geocoder().pendingCount(), 1u);
  // A failed geocoding is logged and leaves updates running.
  app.geocoder().fail(0, {kit::GeocodeError::Code::network, "offline"});
  app.settle();
  EXPECT_TRUE(app.consoleContains("error in reverseGeocode"));
  EXPECT_TRUE(LocationManagerSingleton::shared().locationManager().isUpdatingLocation());
  app.location().deliver({{2.0, 3.0}});
  app.settle();
  EXPECT_EQ(appDelegate().Lat, "2.0");
  // Index 0 here is the geocoding of (2.0, 3.0), the only one pending.
  app.geocoder().complete(0, {});  // no placemark: nothing changes, updates go on
  app.settle();
  EXPECT_TRUE(LocationManagerSingleton::shared().locationManager().isUpdatingLocation());
}

TEST(PositionService, ALateGeocodingOfAnOlderPositionNeverOverwritesANewerOne) {
  AppHarness app;
  launchAuthorised(app);
  app.location().deliver({{10.0, 20.0}});
  app.settle();
  app.location().deliver({{11.0, 21.0}});
  app.settle();
  app.location().deliver({{12.0, 22.0}});
  app.settle();
  // Each position starts its own geocoding, so three are pending.
  ASSERT_EQ(app.geocoder().pendingCount(), 3u);

  // The newest answers first, then the two older ones.
  app.geocoder().complete(2, {placemarkIn("C")});
  app.settle();
  EXPECT_EQ(appDelegate().Lat, "12.0");
  // Indices count pending geocodings. After index 2 ("C") is answered, [A, B] remain, so index 0
  // answers A, and then index 0 answers B.
  app.geocoder().complete(0, {placemarkIn("A")});
  app.geocoder().complete(0, {placemarkIn("B")});
  app.settle();
  EXPECT_EQ(appDelegate().Lat, "12.0");
  EXPECT_EQ(appDelegate().Long, "22.0");
  // Updates stopped with the first placemark, "C".
  EXPECT_FALSE(LocationManagerSingleton::shared().locationManager().isUpdatingLocation());
}

TEST(PositionService, RefusedAccessLeadsToTheLocationServicesAlertWhoseSettingsOpensTheSettingsPage) {
  AppHarness app;
  app.launchSignedOut();
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::denied);
  app.settle();
  // Denied access leads to the location services alert with "Settings" and "Cancel".
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"Tavu", "Location services are not enabled", {"Settings", "Cancel"}}));
  app.tapAlertAction("Settings");
  // "Settings" opens the system settings URL once and closes the alert.
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{kit::Application::openSettingsURLString});
  EXPECT_EQ(app.alert(), nullptr);
}

TEST(PositionService, LocationServicesSwitchedOffShowTheAlertAndCancelOnlyClosesIt) {
  AppHarness app;
  launchAuthorised(app);
  app.location().setServicesEnabled(false);
  app.settle();
  ASSERT_TRUE(app.alertSeen());
  EXPECT_EQ(app.alertSeen()->message, "Location services are not enabled");
  app.tapAlertAction("Cancel");
  EXPECT_EQ(app.alert(), nullptr);
  // "Cancel" closes the alert and opens no URL.
  EXPECT_TRUE(app.openedURLs().empty());
}

TEST(PositionService, AFailureWhileAuthorisedStartsUpdatesAgainWithoutAnAlert) {
  AppHarness app;
  launchAuthorised(app);
  app.location().deliver({{1.0, 1.0}});
  app.settle();
  app.geocoder().complete(0, {placemarkIn("A")});
  app.settle();
  ASSERT_FALSE(LocationManagerSingleton::shared().locationManager().isUpdatingLocation());
  // The delegate's failure handler is called directly, after updates were stopped by a placemark.
  LocationManagerSingleton::shared().locationManagerDidFailWithError(
      LocationManagerSingleton::shared().locationManager(), kit::LocationError::locationUnknown());
  // The restart is deferred: updates are still stopped right after the call and run only once the
  // harness settles.
  EXPECT_FALSE(LocationManagerSingleton::shared().locationManager().isUpdatingLocation()) << "on the next turn";
  app.settle();
  EXPECT_TRUE(LocationManagerSingleton::shared().locationManager().isUpdatingLocation());
  EXPECT_EQ(app.alert(), nullptr);
}
