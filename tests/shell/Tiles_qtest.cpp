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

std::string solidTile(QColor colour, int side = 256) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Two cache objects share one folder: the first fetches through the recording session, and the
// second, built after the first is gone, has to find the tile on disk.
TEST(Tiles, AreFetchedOnceByTheirTemplateAndKeptOnDisk) {
  TempFolder folder("corvane-tiles");
  auto session = std::make_shared<kit::RecordingSession>();
  // From here, kit's requests go to the recording session, which holds each one in pending() until
  // the test answers it, so nothing goes out over the network.
  auto installed = kit::URLSession::install(session);
  const std::string address = "https://tiles.example.test/{z}/{x}/{y}.png";
  {
    // Built inside a block so this cache no longer exists when the second one opens the same
    // folder; the second can then only have the tile from disk, not from this cache's memory.
    auto cache = std::make_shared<TileCache>(address, "", folder.path());
    EXPECT_EQ(cache->tile(3, -1, 2), nullptr);  // column -1 is column 7, round the world
    EXPECT_EQ(cache->tile(3, 7, 2), nullptr);   // asked for once only
    EXPECT_EQ(cache->tile(3, 0, 8), nullptr);   // below the world: nothing to ask
    // Only one request went out for the three lookups. At zoom 3 there are 2^3 = 8 columns, 0 to
    // 7, so -1 and 7 name the same tile, and row 8 lies past the last row, 7.
    ASSERT_EQ(session->pending().size(), 1u);
    auto request = *session->request(session->pending()[0]);
    // The wrapped column 7, not -1, fills the template's {x} slot.
    EXPECT_EQ(request.request.url, "https://tiles.example.test/3/7/2.png");
    EXPECT_EQ(request.request.method, "GET");
    EXPECT_TRUE(request.request.value("User-Agent"));
    // The answer arrives through the main queue, so tile() stays null until the queue has run the
    // completion; hence the wait.
    session->respond(request.id, solidTile(Qt::red));
    ASSERT_TRUE(kit::MainQueue::main().runUntil([&] { return cache->tile(3, 7, 2) != nullptr; }, 5));
    EXPECT_EQ(cache->tile(3, 7, 2)->pixelColor(10, 10), QColor(Qt::red));

    // A tile the server refuses is not asked for again.
    cache->tile(4, 1, 1);
    session->respond(session->pending()[0], "<html>404</html>", 404);
    // The condition never holds, so this only runs the queue for a short spell to let the refused
    // response be handled before the check.
    kit::MainQueue::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(cache->tile(4, 1, 1), nullptr);
    // Two fetches in all, the first tile and the refused one; asking again for the refused tile
    // started no third.
    EXPECT_EQ(cache->fetchesStarted(), 2u);
  }
  // A new run draws the stored tile without the network.
  auto again = std::make_shared<TileCache>(address, "", folder.path());
  ASSERT_NE(again->tile(3, 7, 2), nullptr);
  EXPECT_EQ(again->fetchesStarted(), 0u);
}

TEST(Tiles, ATileLargerThanATileShouldBeIsRefusedAndNeitherKeptNorStored) {
  TempFolder folder("corvane-tiles");
  auto session = std::make_shared<kit::RecordingSession>();
  auto installed = kit::URLSession::install(session);
  auto cache = std::make_shared<TileCache>("https://tiles.example.test/{z}/{x}/{y}.png", "", folder.path());
  const struct {
    const char* name;
    std::string body;
    bool kept;
  } cases[] = {
      {"256 pixels", solidTile(Qt::blue, 256), true},
      {"512 pixels, a high-density tile", solidTile(Qt::blue, 512), true},
      {"513 pixels", solidTile(Qt::blue, 513), false},
      {"4096 pixels in a few kilobytes (64 MB decoded)", solidTile(Qt::blue, 4096), false},
      {"more than a megabyte", std::string(TileCache::kMaxTileBytes + 1, 'x'), false},
  };
  // Each case asks for its own column, so no earlier case has left that tile cached or pending,
  // and pending() holds exactly the one new request.
  int x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++x;
    EXPECT_EQ(cache->tile(10, x, 5), nullptr);
    ASSERT_EQ(session->pending().size(), 1u);
    auto request = *session->request(session->pending()[0]);
    EXPECT_TRUE(request.isDownload) << "the body streams to a file";
    EXPECT_EQ(request.request.maximumBodyLength, TileCache::kMaxTileBytes);
    session->respond(request.id, c.body);
    // A kept tile is waited for; a refused one never appears, so the queue just runs for a short
    // fixed spell.
    kit::MainQueue::main().runUntil([&] { return cache->tile(10, x, 5) != nullptr; }, c.kept ? 5 : 0.3);
    EXPECT_EQ(cache->tile(10, x, 5) != nullptr, c.kept);
    // A refused tile leaves no file behind, so a later run cannot read it back from disk.
    EXPECT_EQ(std::filesystem::exists(cache->pathFor(10, x, 5)), c.kept);
    EXPECT_EQ(TileCache::readTile(cache->pathFor(10, x, 5)).isNull(), !c.kept);
  }
  // Only the 256- and 512-pixel tiles were kept.
  EXPECT_EQ(cache->memoryCount(), 2u);
}

TEST(Tiles, DecodedTilesAreHeldWithinACountAndASizeTheLeastRecentlyDrawnGoingFirst) {
  TempFolder folder("corvane-tiles");
  const std::string address = "https://tiles.example.test/{z}/{x}/{y}.png";
  auto session = std::make_shared<kit::RecordingSession>();
  auto installed = kit::URLSession::install(session);
  const struct {
    int side;
    int tiles;
    size_t held;
  } cases[] = {
      {256, 300, TileCache::kMemoryTiles},  // 75 MB of 256-pixel tiles: the count binds
      {512, 100, 64},                       // 100 MB of 512-pixel tiles: the bytes bind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    auto cache = std::make_shared<TileCache>(address, "", folder.path());
    const std::string tile = solidTile(Qt::darkGreen, c.side);
    const int z = 12;
    // Writes the tile straight to the path the cache uses, so tile() reads it from disk at once
    // and no request is made.
    auto put = [&](int x) {
      std::filesystem::create_directories(std::filesystem::path(cache->pathFor(z, x, 0)).parent_path());
      std::ofstream(cache->pathFor(z, x, 0), std::ios::binary) << tile;
    };
    for (int x = 0; x < c.tiles; ++x) {
      put(x);
      ASSERT_NE(cache->tile(z, x, 0), nullptr);
      // The first tile is drawn in every frame; once read, only memory holds it.
      std::filesystem::remove(cache->pathFor(z, 0, 0));
      // Reading tile 0 after every new tile keeps it the most recently drawn; its file is gone, so
      // a null here means memory dropped it.
      ASSERT_NE(cache->tile(z, 0, 0), nullptr) << "dropped while drawn, at tile " << x;
    }
    // At 4 bytes a pixel, a 256-pixel tile decodes to 262,144 bytes, so 300 of them make 75 MiB
    // and the count limit stops first; a 512-pixel tile is 1 MiB, so of 100 only 64 stay.
    EXPECT_EQ(cache->memoryCount(), c.held);
    EXPECT_LE(cache->memoryBytes(), TileCache::kMemoryBytes);
    // Tile 1 was read once and never again while later tiles came in, so it is the oldest after
    // tile 0; with its file gone, a null shows it was evicted.
    std::filesystem::remove(cache->pathFor(z, 1, 0));
    EXPECT_EQ(cache->tile(z, 1, 0), nullptr) << "the least recently drawn went first";
  }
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

  // No tile cache is installed yet, so the map shows its plain canvas.
  QImage plain = scene.screenshot("map-plain-canvas");
  EXPECT_EQ(pixelAt(plain, {195, 400}), QColor(242, 239, 233));

  const std::string tile = solidTile(QColor(90, 160, 90));
  // At zoom 12 the camera's centre falls near column 1103 and row 1551, inside this 30-by-30
  // block.
  for (int x = 1100; x < 1130; ++x) {
    for (int y = 1530; y < 1560; ++y) {
      std::filesystem::create_directories(std::filesystem::path(seed->pathFor(12, x, y)).parent_path());
      std::ofstream(seed->pathFor(12, x, y), std::ios::binary) << tile;
    }
  }
  // The attribution text is given to this cache, and installing it is what makes the map draw
  // tiles on the next screenshot.
  auto installed = TileCache::install(std::make_shared<TileCache>(address, "© Test Tiles", folder.path()));
  QImage tiled = scene.screenshot("map-tiles");
  EXPECT_EQ(pixelAt(tiled, {195, 400}), QColor(90, 160, 90));
  // The map's frame runs from 100 to 700 down the window, so 750 lies below it.
  EXPECT_NE(pixelAt(tiled, {195, 750}), QColor(90, 160, 90));  // only within the map
  // The attribution sits on a light box in the map's bottom corner.
  EXPECT_GT(pixelAt(tiled, {387, 692}).lightness(), 200);
}

}  // namespace
}  // namespace shell::testing
