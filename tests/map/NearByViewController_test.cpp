// The nearby hubs map: the hub list, the annotations and their callouts, the hand-off to the
// system maps, the position updates and the location alerts.

#include "map/NearByViewController.h"

#include <gtest/gtest.h>

#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/Storyboard.h"
#include "support/AppHarness.h"
#include "support/MapsRecorder.h"

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::MapsRecorder;
using testsupport::ToastSeen;

namespace {

// Tests the nearby hubs screen through the app harness. Each screen test pushes a fresh screen
// from the storyboard onto the signed-in navigation stack and answers its "supplyhub" request with
// a canned reply. It then checks the map's annotations, callout views, region, toasts and alerts.
// Location state (services on or off, authorization, delivered positions and failures) is set on
// the harness before or after open(), and the harness clock is advanced to reach delayed alerts.
// kHubs mixes numeric coordinates, text coordinates, a missing name and a missing address, so one
// reply covers each annotation case; Artwork and its marker view are also checked without a
// screen.
const nlohmann::json kHubs = {
    {"status", "OK"},
    {"message", "Hubs"},
    {"servicehubdetails",
     {{{"servicehubname", "North Hub"}, {"address", "10 North Rd"}, {"latitude", 45.6}, {"longitude", -73.5}},
      {{"servicehubname", "Text Hub"}, {"address", "2 Text St"}, {"latitude", "45.7"}, {"longitude", "-73.4"}},
      {{"address", "No Name Ave"}, {"latitude", 45.8}, {"longitude", -73.3}},
      {{"servicehubname", "No Address Hub"}, {"latitude", 45.9}, {"longitude", -73.2}}}}};

// Being a gtest fixture, each test gets a new harness and runs SetUp first, so every test starts
// signed in as "7" with the HomeVC root replaced before launch.
class NearBy : public ::testing::Test {
 protected:
  void SetUp() override { app.usePlaceholderFor("HomeVC").launchSignedIn("7"); }

  // Pushes without animation and settles, so the screen has loaded and its hubs request is queued
  // before the test looks for it. The returned reference points at the object held in `screen`, so
  // it stays usable after the screen is popped from the navigation stack.
  NearByViewController& open() {
    screen = kit::Storyboard::named("Main").instantiate<NearByViewController>("NearByViewController");
    app.navigation()->pushViewController(screen, false);
    app.settle();
    return *screen;
  }

  AppHarness app;
  // Owns the last screen opened; the next open() replaces it and releases the earlier one, so a
  // reference from an earlier open() must not be used after that.
  std::shared_ptr<NearByViewController> screen;
};

}  // namespace

// One reply of four hubs gives four annotations and four artworks. Numeric coordinates are kept,
// text coordinates become (0, 0), and a hub without a name has no title. Each callout carries a
// location button and a wrapping address label.
TEST_F(NearBy, EveryHubBecomesAnAnnotationWithItsCallout) {
  auto& hubs = open();
  auto request = app.nextRequest("supplyhub");
  EXPECT_EQ(request.body(), "");
  EXPECT_EQ(request.method(), "POST");
  request.reply(kHubs);
  // The harness overlay is expected to be down once the reply has been handled.
  EXPECT_FALSE(app.overlayRunning());

  const auto& annotations = hubs.mapView->annotations();
  ASSERT_EQ(annotations.size(), 4u);
  EXPECT_EQ(hubs.artworks.size(), 4u);
  EXPECT_EQ(annotations[0]->title(), "North Hub");
  EXPECT_EQ(annotations[0]->subtitle(), "10 North Rd");
  EXPECT_EQ(annotations[0]->coordinate(), (kit::Coordinate{45.6, -73.5}));
  EXPECT_EQ(annotations[1]->coordinate(), (kit::Coordinate{0, 0}));  // coordinates sent as text
  EXPECT_EQ(annotations[2]->title(), std::nullopt);

  // viewForAnnotation asks the screen for the annotation's view; the cast checks that it is an
  // ArtworkView and not a plain annotation view.
  auto view = std::dynamic_pointer_cast<ArtworkView>(hubs.mapView->viewForAnnotation(*annotations[0]));
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->canShowCallout());
  EXPECT_EQ(view->calloutOffset(), (kit::Point{-5, 5}));
  EXPECT_EQ(view->image()->name, "pin");
  auto button = std::dynamic_pointer_cast<kit::Button>(view->rightCalloutAccessoryView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame(), (kit::Rect{0, 0, 48, 48}));
  EXPECT_EQ(button->backgroundImage(kit::ControlState::normal)->name, "location");
  auto detail = std::dynamic_pointer_cast<kit::Label>(view->detailCalloutAccessoryView());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->text(), "10 North Rd");
  EXPECT_EQ(detail->numberOfLines(), 0);
  EXPECT_EQ(detail->font().pointSize, 12);
  // The fourth hub has no address, yet its callout still has a detail label, with empty text.
  auto noAddress = std::dynamic_pointer_cast<kit::Label>(
      hubs.mapView->viewForAnnotation(*annotations[3])->detailCalloutAccessoryView());
  EXPECT_EQ(noAddress->text(), "");
}

TEST_F(NearBy, TheCalloutButtonAsksTheSystemMapsForDrivingDirections) {
  // Made before the screen opens, so it records every hand-off to the system maps; each entry of
  // `opened` holds the items and options of one request.
  MapsRecorder maps;
  auto& hubs = open();
  app.nextRequest("supplyhub").reply(kHubs);
  const auto& annotations = hubs.mapView->annotations();
  // Returns true here because the North Hub view has a right callout accessory to tap.
  EXPECT_TRUE(hubs.mapView->tapCalloutAccessory(*annotations[0], kit::CalloutAccessory::right));
  ASSERT_EQ(maps.opened.size(), 1u);
  ASSERT_EQ(maps.opened[0].items.size(), 1u);
  const kit::MapItem& item = maps.opened[0].items[0];
  EXPECT_EQ(item.name(), "North Hub");
  EXPECT_EQ(item.placemark().location->coordinate, (kit::Coordinate{45.6, -73.5}));
  EXPECT_EQ(item.placemark().addressDictionary.at("street"), "10 North Rd");
  EXPECT_EQ(maps.opened[0].options.directionsMode, kit::DirectionsMode::driving);
  // A hub without an address has no place to hand over.
  hubs.mapView->tapCalloutAccessory(*annotations[3], kit::CalloutAccessory::right);
  // The count stays at one: the address-less hub's tap opens nothing.
  EXPECT_EQ(maps.opened.size(), 1u);
}

// A refused reply shows its message as a toast at the bottom for 0.8 s. An empty list, a missing
// list, or a list of non-objects places no hub and shows no toast.
TEST_F(NearBy, RepliesThatPlaceNoHub) {
  const struct {
    const char* name;
    nlohmann::json reply;
    std::optional<ToastSeen> toast;
  } cases[] = {
      {"refused",
       {{"status", "FAIL"}, {"message", "No hubs near you"}},
       ToastSeen{"No hubs near you", 0.8, kit::ToastPosition::bottom}},
      {"empty list", {{"status", "OK"}, {"servicehubdetails", nlohmann::json::array()}}, std::nullopt},
      {"no list", {{"status", "OK"}}, std::nullopt},
      {"not a list of objects", {{"status", "OK"}, {"servicehubdetails", {1, 2}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Popping to the root drops the previous case's screen, so each case starts with exactly one
    // hubs request pending.
    app.navigation()->popToRootViewController(false);
    auto& hubs = open();
    app.nextRequest("supplyhub").reply(c.reply);
    EXPECT_TRUE(hubs.mapView->annotations().empty());
    // toastOnScreen is compared to an optional, so the nullopt cases require that no toast is
    // showing.
    EXPECT_EQ(app.toastOnScreen(), c.toast);
    // One second outlasts the 0.8 s toast of the refused case, so it cannot carry over into the
    // next case's check.
    app.advance(1);
  }
}

// Each delivered position sets a 40000 by 40000 region around it without animation. This holds
// even after the map has been panned elsewhere with animation, and both kinds of location updates
// stay running.
TEST_F(NearBy, EveryPositionRecentresTheMap) {
  auto& hubs = open();
  app.nextRequest("supplyhub").reply(kHubs);
  // Authorization is granted only after the hubs have loaded; the positions delivered after it
  // still move the map.
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  app.location().deliver({{45.5, -73.6}});
  app.settle();
  EXPECT_EQ(hubs.mapView->region(), kit::CoordinateRegion::make({45.5, -73.6}, 40000, 40000));
  EXPECT_FALSE(hubs.mapView->lastRegionChangeAnimated());
  hubs.mapView->setRegion(kit::CoordinateRegion::make({40, -70}, 1000, 1000), true);  // panned away
  app.location().deliver({{45.52, -73.61}});
  app.settle();
  EXPECT_EQ(hubs.mapView->region(), kit::CoordinateRegion::make({45.52, -73.61}, 40000, 40000));
  // Both standard updates and significant-change monitoring are expected on, not one instead of
  // the other.
  EXPECT_TRUE(hubs.locationManager->isUpdatingLocation());
  EXPECT_TRUE(hubs.locationManager->isMonitoringSignificantLocationChanges());
}

// Services off gives one message; restricted and denied share another, and only denied also prints
// "Denied.". In every case the Settings action opens the system settings, and the hubs request is
// still sent and shown.
TEST_F(NearBy, RefusedLocationOffersTheSettingsAndTheHubsStillLoad) {
  const struct {
    const char* name;
    bool servicesOn;
    kit::AuthorizationStatus status;
    const char* message;
    bool deniedPrinted;
  } cases[] = {
      {"services off", false, kit::AuthorizationStatus::authorizedAlways, "Please enable location service", false},
      {"restricted", true, kit::AuthorizationStatus::restricted,
       "Please enable location and provide location permission", false},
      {"denied", true, kit::AuthorizationStatus::denied, "Please enable location and provide location permission",
       true},
  };  // "Denied." stays in the console: the case that prints it comes last
  // Location state is set before open(), since the check and its alert happen when the screen
  // opens.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.navigation()->popToRootViewController(false);
    app.location().setServicesEnabled(c.servicesOn);
    app.location().setAuthorizationStatus(c.status);
    auto& hubs = open();
    EXPECT_EQ(app.alertSeen(), (AlertSeen{"CORVANE", c.message, {"Settings", "cancel"}}));
    // consoleContains searches all output printed so far in the test, not just this case's.
    EXPECT_EQ(app.consoleContains("Denied."), c.deniedPrinted);
    app.tapAlertAction("Settings");
    // The Settings action opens the application's settings URL, recorded last in openedURLs.
    EXPECT_EQ(app.openedURLs().back(), kit::Application::openSettingsURLString);
    // The hubs request goes out even though location was refused, and its four hubs are still
    // placed.
    app.nextRequest("supplyhub").reply(kHubs);
    EXPECT_EQ(hubs.mapView->annotations().size(), 4u);
    // With the services on, asking for positions it may not have failed too, and the check
    // after the failure offers the settings again.
    if (c.servicesOn) {
      // 0.4 s is past the delay measured in the next test, about 0.39 s after a position failure.
      app.advance(0.4);
      EXPECT_EQ(app.alertSeen(), (AlertSeen{"CORVANE", "Location services are not enabled", {"Settings", "cancel"}}));
      app.tapAlertAction("cancel");
    }
  }
}

// With services turned off after loading, a position failure brings the alert later, not at once.
// It stays absent through 0.39 s after the failure and is up by 0.40 s.
TEST_F(NearBy, APositionFailureChecksTheServicesAgainAfterAMoment) {
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  open();
  app.nextRequest("supplyhub").reply(kHubs);
  app.location().setServicesEnabled(false);
  app.location().deliverFailure(kit::LocationError::locationUnknown());
  app.settle();
  // Harness clock in nanoseconds, read right after the failure has been handled.
  const int64_t failedAt = app.clock().nowNanoseconds();
  // The application's own position service answers the failure at once, with its alert, which
  // a person can dismiss once it has come up.
  if (app.alertSeen() && app.alertSeen()->title == "Tavu") app.tapAlertAction("Cancel");
  // Advances to exactly 390,000,000 ns after the failure, minus any time already spent dismissing
  // the other alert. For example, if 10 ms have passed, this advances 0.38 s.
  app.advance(kit::nanosecondsToSeconds(failedAt + 390'000'000 - app.clock().nowNanoseconds()));
  EXPECT_FALSE(app.alertSeen());
  // Now 0.40 s after the failure, the re-check has run and its alert is up.
  app.advance(0.01);
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"CORVANE", "Location services are not enabled", {"Settings", "cancel"}}));
  // The same message is also printed to the console.
  EXPECT_TRUE(app.consoleContains("Location services are not enabled"));
  app.tapAlertAction("cancel");
  EXPECT_FALSE(app.alertSeen());
}

// Offline, the screen shows an untitled alert with a single OK, sends no request at all and places
// no hub.
TEST_F(NearBy, OfflineShowsTheNoConnectionAlert) {
  app.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
  app.setOnline(false);
  auto& hubs = open();
  EXPECT_EQ(app.alertSeen(), (AlertSeen{"", "No internet connection", {"OK"}}));
  EXPECT_TRUE(app.requests().empty());
  EXPECT_TRUE(hubs.mapView->annotations().empty());
}

// "me" gives a green tint and the "mylocationIcon" image. "hubs" and any other discipline give red
// with "pin", and no discipline gives red with "Flag". A marker view given the artwork copies both
// and adds a detail-disclosure callout button.
TEST(Artwork, LookByDiscipline) {
  const struct {
    std::optional<std::string> discipline;
    kit::Color tint;
    const char* image;
  } cases[] = {{"me", kit::Color::systemGreen(), "mylocationIcon"},
               {"hubs", kit::Color::systemRed(), "pin"},
               {"other", kit::Color::systemRed(), "pin"},
               {std::nullopt, kit::Color::systemRed(), "Flag"}};
  for (const auto& c : cases) {
    auto artwork = std::make_shared<Artwork>("T", "S", c.discipline, kit::Coordinate{1, 2});
    EXPECT_EQ(artwork->markerTintColor(), c.tint);
    EXPECT_EQ(artwork->markerImage()->name, c.image);
    // A fresh marker for each case, so no earlier annotation's look can remain on it.
    ArtworkMarkerView marker("m");
    marker.setAnnotation(artwork);
    EXPECT_EQ(marker.markerTintColor(), c.tint);
    EXPECT_EQ(marker.glyphImage()->name, c.image);
    EXPECT_TRUE(marker.canShowCallout());
    auto button = std::dynamic_pointer_cast<kit::Button>(marker.rightCalloutAccessoryView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonType(), kit::ButtonType::detailDisclosure);
  }
  // Another kind of annotation leaves a view as it was.
  ArtworkView view("v");
  // A plain PointAnnotation is not an Artwork, so setAnnotation leaves canShowCallout at its
  // default of false.
  view.setAnnotation(std::make_shared<kit::PointAnnotation>(kit::Coordinate{1, 2}));
  EXPECT_FALSE(view.canShowCallout());
}
