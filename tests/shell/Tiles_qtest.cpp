// Map tiles: fetched through kit's session from the template address, kept on disk and drawn
// under the route map with the tile server's attribution; without tiles the plain canvas.

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>

#include "ShellHarness.h"
#include "kit/foundation/MainQueue.h"
#include "kit/maps/MapView.h"
#include "kit/net/URLSession.h"
#include "services/TileCache.h"
#include "support/TempFolder.h"
#include "support/fakes/RecordingSession.h"

namespace shell::testing {
namespace {

std::string solidTile(QColor colour) {
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

TEST(Tiles, AreFetchedOnceByTheirTemplateAndKeptOnDisk) {
  TempFolder folder("corvane-tiles");
  auto session = std::make_shared<kit::RecordingSession>();
  auto installed = kit::URLSession::install(session);
  const std::string address = "https://tiles.example.test/{z}/{x}/{y}.png";
  {
    auto cache = std::make_shared<TileCache>(address, "", folder.path());
    EXPECT_EQ(cache->tile(3, -1, 2), nullptr);  // column -1 is column 7, round the world
    EXPECT_EQ(cache->tile(3, 7, 2), nullptr);   // asked for once only
    EXPECT_EQ(cache->tile(3, 0, 8), nullptr);   // below the world: nothing to ask
    ASSERT_EQ(session->pending().size(), 1u);
    auto request = *session->request(session->pending()[0]);
    EXPECT_EQ(request.request.url, "https://tiles.example.test/3/7/2.png");
    EXPECT_EQ(request.request.method, "GET");
    EXPECT_TRUE(request.request.value("User-Agent"));
    session->respond(request.id, solidTile(Qt::red));
    ASSERT_TRUE(kit::MainQueue::main().runUntil([&] { return cache->tile(3, 7, 2) != nullptr; }, 5));
    EXPECT_EQ(cache->tile(3, 7, 2)->pixelColor(10, 10), QColor(Qt::red));

    // A tile the server refuses is not asked for again.
    cache->tile(4, 1, 1);
    session->respond(session->pending()[0], "<html>404</html>", 404);
    kit::MainQueue::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(cache->tile(4, 1, 1), nullptr);
    EXPECT_EQ(cache->fetchesStarted(), 2u);
  }
  // A new run draws the stored tile without the network.
  auto again = std::make_shared<TileCache>(address, "", folder.path());
  ASSERT_NE(again->tile(3, 7, 2), nullptr);
  EXPECT_EQ(again->fetchesStarted(), 0u);
}

TEST(Tiles, TheRouteMapIsDrawnOnTilesWithTheAttribution) {
  TempFolder folder("corvane-tiles");
  const std::string address = "https://tiles.example.test/{z}/{x}/{y}.png";
  // Every tile the map needs, already on disk.
  auto seed = std::make_shared<TileCache>(address, "", folder.path());
  KitScene scene;
  auto map = std::make_shared<kit::MapView>(kit::Rect{0, 100, 390, 600});
  map->setCamera(kit::CameraPosition::make({39.96, -83.0}, 12));
  scene.view()->addSubview(map);

  QImage plain = scene.screenshot("map-plain-canvas");
  EXPECT_EQ(pixelAt(plain, {195, 400}), QColor(242, 239, 233));

  const std::string tile = solidTile(QColor(90, 160, 90));
  for (int x = 1100; x < 1130; ++x) {
    for (int y = 1530; y < 1560; ++y) {
      std::filesystem::create_directories(std::filesystem::path(seed->pathFor(12, x, y)).parent_path());
      std::ofstream(seed->pathFor(12, x, y), std::ios::binary) << tile;
    }
  }
  auto installed = TileCache::install(std::make_shared<TileCache>(address, "© Test Tiles", folder.path()));
  QImage tiled = scene.screenshot("map-tiles");
  EXPECT_EQ(pixelAt(tiled, {195, 400}), QColor(90, 160, 90));
  EXPECT_NE(pixelAt(tiled, {195, 750}), QColor(90, 160, 90));  // only within the map
  // The attribution sits on a light box in the map's bottom corner.
  EXPECT_GT(pixelAt(tiled, {387, 692}).lightness(), 200);
}

}  // namespace
}  // namespace shell::testing
