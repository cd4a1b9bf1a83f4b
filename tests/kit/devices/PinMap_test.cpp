/*
 * Tests the pin map. A registered annotation view class is built and configured for each
 * annotation, callout accessory taps reach the delegate, and views of removed annotations are
 * reused. Hub and HubView play the application's part, and HubView counts its configurations so
 * reuse can be seen. Further tests cover the default marker view, turning metres into degree
 * spans, and MapItem, which opens maps only through a process-wide opener that the test installs
 * and removes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "kit/maps/MapItem.h"
#include "kit/maps/PinMapView.h"

namespace kit::testing {
namespace {

using ::testing::ElementsAre;

// An application-style annotation and a view class that configures itself from it.
struct Hub : Annotation {
  Hub(std::string called, Coordinate c) : name(std::move(called)), at(c) {}
  Coordinate coordinate() const override { return at; }
  std::optional<std::string> title() const override { return name; }
  std::string name;
  Coordinate at;
};

struct HubView : AnnotationView {
  using AnnotationView::AnnotationView;
  // Configures only when the annotation is a Hub; other annotations pass straight to the base
  // class. The base call comes last, so the view holds the annotation either way.
  void setAnnotation(std::shared_ptr<Annotation> a) override {
    if (auto hub = std::dynamic_pointer_cast<Hub>(a)) {
      setCanShowCallout(true);
      setCalloutOffset({-5, 5});
      setRightCalloutAccessoryView(std::make_shared<View>(Rect(0, 0, 48, 48)));
      setImage(Image::named("pin"));
      // Counts Hub configurations; handing the view a second Hub raises it to 2.
      ++configured;
    }
    AnnotationView::setAnnotation(std::move(a));
  }
  int configured = 0;
};

struct TapRecorder : PinMapViewDelegate {
  void pinMapViewCalloutAccessoryControlTapped(PinMapView&, AnnotationView& view, View& control) override {
    // Dereferences the title unchecked, so it suits only annotations that have one, such as Hub.
    taps.push_back(*view.annotation()->title());
    lastControl = &control;
  }
  std::vector<std::string> taps;
  View* lastControl = nullptr;
};

TEST(PinMapView, RegisteredViewClassConfiguresEachAnnotationAndCalloutTapsReachTheDelegate) {
  auto map = std::make_shared<PinMapView>(Rect(0, 0, 375, 600));
  auto delegate = std::make_shared<TapRecorder>();
  map->setDelegate(delegate);
  // With the default identifier registered, every annotation view the map builds is a HubView.
  map->registerAnnotationViewClass<HubView>(kDefaultAnnotationViewReuseIdentifier);
  auto north = std::make_shared<Hub>("North hub", Coordinate{45.1, 7.6});
  auto south = std::make_shared<Hub>("South hub", Coordinate{44.9, 7.7});
  map->addAnnotations({north, south});

  auto view = std::dynamic_pointer_cast<HubView>(map->viewForAnnotation(*north));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->annotation(), north);
  EXPECT_EQ(view->configured, 1);
  EXPECT_EQ(view->calloutOffset(), (Point{-5, 5}));
  EXPECT_EQ(view->image()->name, "pin");

  // Returns true only when the view has an accessory on that side, and HubView sets only the right
  // one.
  EXPECT_TRUE(map->tapCalloutAccessory(*south, CalloutAccessory::right));
  EXPECT_FALSE(map->tapCalloutAccessory(*south, CalloutAccessory::left)) << "no left accessory";
  EXPECT_THAT(delegate->taps, ElementsAre("South hub"));
  // The control passed to the delegate is the very view set as the right accessory.
  EXPECT_EQ(delegate->lastControl, map->viewForAnnotation(*south)->rightCalloutAccessoryView().get());

  // A view whose annotation leaves the map is reused for the next one.
  map->removeAnnotation(north);
  auto east = std::make_shared<Hub>("East hub", Coordinate{45, 7.9});
  map->addAnnotation(east);
  // The north view is handed the east annotation: same object, setAnnotation run a second time,
  // and the map now holds south and east.
  EXPECT_EQ(map->viewForAnnotation(*east), view);
  EXPECT_EQ(view->configured, 2);
  EXPECT_EQ(map->annotations().size(), 2u);
}

TEST(PinMapView, WithoutARegisteredClassTheDefaultIsAMarkerView) {
  auto map = std::make_shared<PinMapView>();
  auto plain = std::make_shared<PointAnnotation>(Coordinate{1, 2}, "Here");
  map->addAnnotation(plain);
  auto view = std::dynamic_pointer_cast<MarkerAnnotationView>(map->viewForAnnotation(*plain));
  ASSERT_NE(view, nullptr);
  // Without a registered class no callout is enabled, so a tap on the right accessory finds
  // nothing.
  EXPECT_FALSE(view->canShowCallout());
  EXPECT_FALSE(map->tapCalloutAccessory(*plain, CalloutAccessory::right));
}

TEST(CoordinateRegion, DistancesBecomeDegreeSpans) {
  // This is 40 km each way at latitude 60. The expected 0.3597 degrees matches about 111 km per
  // degree of latitude. Since cos 60 = 0.5, a degree of longitude is half as long, so the same
  // distance spans 0.7194.
  auto region = CoordinateRegion::make({60, 10}, 40'000, 40'000);
  EXPECT_NEAR(region.span.latitudeDelta, 0.3597, 1e-3);
  EXPECT_NEAR(region.span.longitudeDelta, 0.7194, 1e-3) << "twice as many degrees at 60 degrees north";
}

TEST(MapItem, OpensThroughTheInstalledOpenerOnly) {
  // Until an opener is set, openInMaps returns false.
  EXPECT_FALSE(MapItem(Placemark{}).openInMaps()) << "no opener: nothing opens";

  std::vector<MapItem::OpenRequest> opened;
  MapItem::setOpener([&](const MapItem::OpenRequest& r) {
    opened.push_back(r);
    return true;
  });
  Placemark origin;
  origin.location = Location{{45, 7}};
  MapItem from(origin);
  from.setName("My Location");
  MapItem to(Placemark::withCoordinate({45.2, 7.3}, {{kPostalAddressStreetKey, "Via Roma 1"}}));
  to.setName("North hub");
  const MapLaunchOptions driving{DirectionsMode::driving};
  // Both calls go through the opener, which returns true. Each call becomes one OpenRequest
  // carrying the items and options given.
  EXPECT_TRUE(MapItem::openMaps({from, to}, driving));
  EXPECT_TRUE(to.openInMaps(driving));
  // Removed again so that later uses start without an opener.
  MapItem::setOpener(nullptr);

  ASSERT_EQ(opened.size(), 2u);
  EXPECT_THAT(opened[0].items, ElementsAre(from, to));
  EXPECT_EQ(opened[0].options, driving);
  EXPECT_EQ(*opened[1].items[0].name(), "North hub");
  // The address dictionary given to withCoordinate travels with the placemark into the request.
  EXPECT_EQ(opened[1].items[0].placemark().addressDictionary.at("street"), "Via Roma 1");
}

}  // namespace
}  // namespace kit::testing
