// Screens laid out for the real fonts: the texts the deterministic measurer of the other tests
// finds room for also fit as the window measures and draws them (a tile's title, a stop's name
// in its info window).

#include <gtest/gtest.h>

#include "ShellHarness.h"
#include "TreeDump.h"
#include "client/OrderDetailAllButtonCell.h"
#include "client/OrderDetailVC.h"
#include "dashboard/HomeVC.h"
#include "kit/maps/MapView.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/Storyboard.h"
#include "map/MapViewController.h"
#include "map/MarkerInfoView.h"
#include "support/LayoutCheck.h"

namespace shell::testing {
namespace {

class RealFontsLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.signIn());
    ASSERT_TRUE(app.waitUntil(
        [&] {
          home = app.top<HomeVC>();
          return home && home->dataArray.size() > 3 && !kit::ProgressOverlay::shared().isVisible();
        },
        15000))
        << describeTree(*app.window(), 5);
  }

  ShellHarness app;
  std::shared_ptr<HomeVC> home;
};

// An order at the arrived stop offers four buttons: all four within the row, each title whole.
TEST_F(RealFontsLayout, TheOrderDetailsFourButtonsFitTheRowWithTheirTitlesWhole) {
  auto detail = kit::Storyboard::named("Main").instantiate<OrderDetailVC>("OrderDetailVC");
  detail->selected_order = "10004";  // Riverside Manor, arrived
  home->navigationController()->pushViewController(detail, false);
  ASSERT_TRUE(
      app.waitUntil([&] { return detail->TitleArray.size() == 4 && !kit::ProgressOverlay::shared().isVisible(); }));
  app.waitForStillness();
  auto& list = *detail->AllCollectionButtonList;
  for (int item = 0; item < 4; ++item) {
    auto cell = std::dynamic_pointer_cast<OrderDetailAllButtonCell>(
        list.cellForItemAtIndexPath(kit::IndexPath::forItem(item, 0)));
    ASSERT_TRUE(cell);
    SCOPED_TRACE(cell->lblText->text());
    EXPECT_LE(cell->convertRect(cell->bounds(), &list).maxX(), list.bounds().maxX());
    EXPECT_EQ(cell->lblText->displayedText(), cell->lblText->text()) << "the title is not cut";
  }
  testsupport::checkLayout(*app.window());
  app.screenshot("layout-order-detail-four-buttons");
}

// The stop the issue met cut ("Riverside Manor Nurs…"): its whole name in its window.
TEST_F(RealFontsLayout, ATappedStopsInfoWindowShowsItsWholeName) {
  app.tap(*home->btnMapView);
  std::shared_ptr<MapViewController> map;
  ASSERT_TRUE(app.waitUntil([&] {
    map = app.top<MapViewController>();
    return map && map->mapView && map->mapView->markers().size() > 3 && !kit::ProgressOverlay::shared().isVisible();
  }));
  std::shared_ptr<kit::Marker> riverside;
  for (const auto& marker : map->mapView->markers()) {
    auto index = marker->snippet();
    if (index && !index->empty() &&
        map->arrClientDetails.at(std::stoul(*index)).clientName ==
            std::optional<std::string>("Riverside Manor Nursing Center")) {
      riverside = marker;
    }
  }
  ASSERT_TRUE(riverside);
  map->mapView->tapMarker(riverside);
  ASSERT_TRUE(app.waitUntil([&] { return !kit::ProgressOverlay::shared().isVisible(); }));
  app.waitForStillness();
  auto info = std::dynamic_pointer_cast<MarkerInfoView>(map->mapView->infoWindowView());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->nameLabel->text(), "Riverside Manor Nursing Center");
  EXPECT_LT(info->nameLabel->frame().height(), 2 * info->nameLabel->font().lineHeight())
      << "one line: the map has room";
  testsupport::checkLayout(*app.window());
  app.screenshot("layout-route-map-info-window");
}

}  // namespace
}  // namespace shell::testing
