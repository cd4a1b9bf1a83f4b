#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "kit/location/Geocoder.h"
#include "kit/location/LocationManager.h"
#include "support/fakes/FakeGeocodingService.h"
#include "support/fakes/FakeLocationProvider.h"

namespace kit::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes what a manager tells it as short lines: "auth authorizedAlways", "at 45,7 46,8",
// "fail denied".
struct RecordingDelegate : LocationManagerDelegate {
  void locationManagerDidChangeAuthorization(LocationManager&, AuthorizationStatus s) override {
    events.push_back(std::string("auth ") + toString(s));
  }
  void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>& locations) override {
    std::ostringstream line;
    line << "at";
    for (const auto& l : locations) line << " " << l.coordinate.latitude << "," << l.coordinate.longitude;
    events.push_back(line.str());
  }
  void locationManagerDidFailWithError(LocationManager&, const LocationError& e) override {
    events.push_back(e.code == LocationError::Code::denied ? "fail denied" : "fail other");
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
};

class LocationTest : public DeviceTest {
 protected:
  // A manager whose delegate is set after creation, as the application does it.
  std::shared_ptr<LocationManager> makeManager(const std::shared_ptr<RecordingDelegate>& delegate) {
    auto manager = LocationManager::make();
    manager->setDelegate(delegate);
    return manager;
  }
  void authorize() {
    provider->setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
    runUntilIdle();
  }

  std::shared_ptr<FakeLocationProvider> provider = std::make_shared<FakeLocationProvider>();
  ServiceInstall installed = LocationProvider::install(provider);
};

TEST_F(LocationTest, NewManagerHearsCurrentStatusOnceOnTheMainQueueThenEveryChange) {
  auto first = std::make_shared<RecordingDelegate>();
  auto a = makeManager(first);
  EXPECT_THAT(first->events, IsEmpty()) << "the creation report waits for the main queue";
  runUntilIdle();
  EXPECT_THAT(first->take(), ElementsAre("auth notDetermined"));

  a->requestAlwaysAuthorization();
  EXPECT_THAT(provider->authorizationRequests(), ElementsAre(AuthorizationRequest::always));
  provider->setAuthorizationStatus(AuthorizationStatus::authorizedAlways);
  provider->setAuthorizationStatus(AuthorizationStatus::authorizedAlways);  // no change, no report
  auto second = std::make_shared<RecordingDelegate>();
  auto b = makeManager(second);
  runUntilIdle();
  EXPECT_THAT(first->take(), ElementsAre("auth authorizedAlways"));
  EXPECT_THAT(second->take(), ElementsAre("auth authorizedAlways"));

  // Once determined, asking again prompts nobody.
  b->requestWhenInUseAuthorization();
  EXPECT_EQ(provider->authorizationRequests().size(), 1u);

  // Switching location services off reads as denied, to the class and to every manager.
  provider->setServicesEnabled(false);
  runUntilIdle();
  EXPECT_FALSE(LocationManager::locationServicesEnabled());
  EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::denied);
  EXPECT_THAT(first->take(), ElementsAre("auth denied"));
  EXPECT_THAT(second->take(), ElementsAre("auth denied"));
}

TEST_F(LocationTest, PositionsReachOnlyManagersThatAskForThem) {
  authorize();
  auto idle = std::make_shared<RecordingDelegate>();
  auto updating = std::make_shared<RecordingDelegate>();
  auto significant = std::make_shared<RecordingDelegate>();
  auto oneShot = std::make_shared<RecordingDelegate>();
  auto stopped = std::make_shared<RecordingDelegate>();
  auto mIdle = makeManager(idle);
  auto mUpdating = makeManager(updating);
  auto mSignificant = makeManager(significant);
  auto mOneShot = makeManager(oneShot);
  auto mStopped = makeManager(stopped);
  mUpdating->startUpdatingLocation();
  mSignificant->startMonitoringSignificantLocationChanges();
  mOneShot->requestLocation();
  mStopped->startUpdatingLocation();
  mStopped->stopUpdatingLocation();
  runUntilIdle();
  for (auto* d : {idle.get(), updating.get(), significant.get(), oneShot.get(), stopped.get()}) d->take();

  provider->deliver({{45, 7}, {46, 8}});
  runUntilIdle();
  EXPECT_THAT(idle->take(), IsEmpty());
  EXPECT_THAT(updating->take(), ElementsAre("at 45,7 46,8"));
  EXPECT_THAT(significant->take(), ElementsAre("at 45,7 46,8"));
  EXPECT_THAT(oneShot->take(), ElementsAre("at 46,8")) << "a one-shot request gets the newest only";
  EXPECT_THAT(stopped->take(), IsEmpty());
  EXPECT_EQ(mIdle->location()->coordinate, (Coordinate{46, 8})) << "the last known position is shared";

  provider->deliver({{47, 9}});
  runUntilIdle();
  EXPECT_THAT(updating->take(), ElementsAre("at 47,9"));
  EXPECT_THAT(oneShot->take(), IsEmpty()) << "the one-shot request ended with its answer";
  EXPECT_FALSE(mOneShot->hasLocationRequest());
}

TEST_F(LocationTest, WithoutPermissionNothingIsDeliveredAndAskingFails) {
  auto d = std::make_shared<RecordingDelegate>();
  auto m = makeManager(d);
  m->startUpdatingLocation();
  provider->deliver({{45, 7}});
  runUntilIdle();
  EXPECT_THAT(d->take(), ElementsAre("auth notDetermined")) << "not determined: no positions, no failure";
  EXPECT_FALSE(m->location().has_value());

  provider->setAuthorizationStatus(AuthorizationStatus::denied);
  runUntilIdle();
  EXPECT_THAT(d->take(), ElementsAre("auth denied", "fail denied")) << "an updating manager fails when denied";

  m->startUpdatingLocation();  // started anyway, as the position service does
  runUntilIdle();
  EXPECT_THAT(d->take(), ElementsAre("fail denied"));

  provider->setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);
  provider->deliver({{45, 7}});
  runUntilIdle();
  EXPECT_THAT(d->take(), ElementsAre("auth authorizedWhenInUse", "at 45,7"));

  provider->setServicesEnabled(false);
  runUntilIdle();
  EXPECT_THAT(d->take(), ElementsAre("auth denied", "fail denied"));
  EXPECT_FALSE(m->location().has_value()) << "no position while services are off";

  provider->setServicesEnabled(true);
  provider->deliverFailure(LocationError::locationUnknown());
  runUntilIdle();
  EXPECT_THAT(d->take(), ElementsAre("auth authorizedWhenInUse", "fail other"));
}

TEST_F(LocationTest, ReplacingAManagerEndsItsUpdatesEvenForQueuedPositions) {
  authorize();
  auto oldDelegate = std::make_shared<RecordingDelegate>();
  auto manager = makeManager(oldDelegate);
  manager->startUpdatingLocation();
  runUntilIdle();
  oldDelegate->take();
  EXPECT_TRUE(provider->isReadingPositions());

  provider->deliver({{45, 7}});
  auto newDelegate = std::make_shared<RecordingDelegate>();
  manager = makeManager(newDelegate);  // the old manager is released before the queue turns
  EXPECT_FALSE(provider->isReadingPositions());
  runUntilIdle();
  EXPECT_THAT(oldDelegate->take(), IsEmpty());
  EXPECT_THAT(newDelegate->take(), ElementsAre("auth authorizedAlways"));
  EXPECT_EQ(provider->managers().size(), 1u);
}

TEST_F(LocationTest, DistanceFilterDropsSmallMovesAndDelegateIsWeak) {
  authorize();
  auto d = std::make_shared<RecordingDelegate>();
  auto m = makeManager(d);
  m->setDistanceFilter(100);
  m->startUpdatingLocation();
  runUntilIdle();
  d->take();
  // 0.0005 degrees of latitude is about 56 m; 0.001 about 111 m.
  provider->deliver({{45, 7}, {45.0005, 7}, {45.001, 7}, {45.0015, 7}});
  runUntilIdle();
  EXPECT_THAT(d->take(), ElementsAre("at 45,7 45.001,7"));

  std::weak_ptr<RecordingDelegate> weak = d;
  d.reset();
  EXPECT_TRUE(weak.expired()) << "the manager does not keep its delegate alive";
  provider->deliver({{46, 7}});
  runUntilIdle();  // nobody to tell, nothing breaks
}

// Geocoding.

Placemark turin() {
  Placemark p;
  p.name = "Caffe Torino";
  p.subThoroughfare = "12";
  p.thoroughfare = "Via Roma";
  p.locality = "Torino";
  p.administrativeArea = "TO";
  p.postalCode = "10121";
  p.country = "Italy";
  p.location = Location{{45.0703, 7.6869}, 0, 5};
  return p.fillAddressDictionary();
}

TEST(Placemark, AddressDictionaryHoldsTheKnownPartsUnderTheirKeys) {
  Placemark p = turin();
  EXPECT_EQ(p.addressDictionary, (std::map<std::string, std::string>{{"Country", "Italy"},
                                                                     {"City", "Torino"},
                                                                     {"State", "TO"},
                                                                     {"Street", "12 Via Roma"},
                                                                     {"ZIP", "10121"},
                                                                     {"Name", "Caffe Torino"}}));
  EXPECT_EQ(p.description(), "Caffe Torino, 12 Via Roma, Torino, TO 10121, Italy @ <45.0703,7.6869>");

  Placemark countryOnly;
  countryOnly.country = "Italy";
  countryOnly.fillAddressDictionary();
  EXPECT_EQ(countryOnly.addressDictionary, (std::map<std::string, std::string>{{"Country", "Italy"}}));
  EXPECT_EQ(countryOnly.description(), "Italy");
}

class GeocoderTest : public DeviceTest {
 protected:
  std::shared_ptr<FakeGeocodingService> service = std::make_shared<FakeGeocodingService>();
  ServiceInstall installed = GeocodingService::install(service);
};

TEST_F(GeocoderTest, PendingGeocodingsCompleteInTheOrderTheyAreAnswered) {
  std::vector<std::string> seen;
  auto record = [&seen](std::string tag) {
    return [&seen, tag](const std::vector<Placemark>& placemarks, const std::optional<GeocodeError>& error) {
      seen.push_back(
          tag + ":" +
          (error ? "error " + error->description
                 : std::to_string(placemarks.size()) + " " + (placemarks.empty() ? "" : *placemarks[0].locality)));
    };
  };
  {
    Geocoder first;  // a geocoder per request, dropped at once, as the application does
    first.reverseGeocodeLocation(Location{{45, 7}}, record("first"));
  }
  Geocoder second;
  second.reverseGeocodeLocation(Location{{46, 8}}, record("second"));
  Geocoder forward;
  forward.geocodeAddressString("12 Via Roma, Torino", record("forward"));
  ASSERT_EQ(service->pendingCount(), 3u);
  EXPECT_EQ(service->pending()[1].location.coordinate, (Coordinate{46, 8}));
  EXPECT_EQ(service->pending()[2].address, "12 Via Roma, Torino");
  EXPECT_TRUE(second.isGeocoding());

  Placemark milan = turin();
  milan.locality = "Milano";
  service->complete(1, {milan});                               // the newer reverse geocoding first
  service->fail(1, {GeocodeError::Code::network, "offline"});  // now index 1 is the forward one
  EXPECT_THAT(seen, IsEmpty()) << "completions run on the main queue";
  runUntilIdle();
  service->complete(0, {turin()});
  runUntilIdle();
  EXPECT_THAT(seen, ElementsAre("second:1 Milano", "forward:error offline", "first:1 Torino"));
  EXPECT_FALSE(second.isGeocoding());
  EXPECT_EQ(service->pendingCount(), 0u);
}

TEST_F(GeocoderTest, CancelAnswersOnceAndDropsTheLateAnswer) {
  int calls = 0;
  std::optional<GeocodeError> lastError;
  Geocoder geocoder;
  geocoder.reverseGeocodeLocation(Location{{45, 7}}, [&](const auto&, const auto& error) {
    ++calls;
    lastError = error;
  });
  geocoder.cancelGeocode();
  service->complete(0, {turin()});
  runUntilIdle();
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(lastError.has_value());
  EXPECT_EQ(lastError->code, GeocodeError::Code::cancelled);
}

TEST_F(DeviceTest, WithoutAGeocodingServiceEveryRequestFailsAsUnavailable) {
  std::optional<GeocodeError> error;
  Geocoder().geocodeAddressString("anywhere", [&](const auto&, const auto& e) { error = e; });
  runUntilIdle();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, GeocodeError::Code::unavailable);
}

}  // namespace
}  // namespace kit::testing
