#pragma once

// Raster map tiles from a standard XYZ tile server, for drawing the maps on real ground. The
// address is a template with {z}, {x} and {y} (and optionally {s}, a server letter), such as
// "https://tile.example.org/{z}/{x}/{y}.png". Tiles come through kit's URL session (so the
// address rules hold: https, or plain http only to this machine) and are kept on disk, one file
// a tile, so a map seen once draws without the network afterwards.
//
// tile() answers at once from memory or disk, or starts one fetch and answers nothing; when the
// fetch has stored the tile, the main queue turns (and the shell draws a new frame). A tile that
// fails is not asked for again in this run. Everything but the fetch runs on the main thread.
//
// Bounded against a hostile or broken tile server: a tile's body is streamed to a file and
// refused past kMaxTileBytes; a picture whose header declares more than kMaxTileSide pixels a
// side is refused before it is decoded (a 56 KB PNG can declare 4096 x 4096, 64 MB decoded);
// decoded tiles are kept in memory up to kMemoryTiles and kMemoryBytes, the least recently
// drawn dropped first (the disk keeps them).

#include <QImage>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "kit/foundation/ServiceSlot.h"

namespace shell {

class TileCache : public std::enable_shared_from_this<TileCache> {
 public:
  // A raster tile is 256 pixels a side, 512 from a high-density server.
  static constexpr int kMaxTileSide = 512;
  // A 512-pixel tile compresses far below this, even as a photo.
  static constexpr int64_t kMaxTileBytes = 1024 * 1024;
  // Several screens of 256-pixel tiles (a screen shows about 24), or 64 of 512 pixels.
  static constexpr size_t kMemoryTiles = 256;
  static constexpr int64_t kMemoryBytes = 64 * 1024 * 1024;

  TileCache(std::string urlTemplate, std::string attribution, std::string folder);

  // The tiles in use, or nullptr (the plain canvas).
  static std::shared_ptr<TileCache> current();
  [[nodiscard]] static kit::ServiceInstall install(std::shared_ptr<TileCache> tiles);

  // The text the tile server asks to show beside its tiles.
  const std::string& attribution() const { return attribution_; }
  // $XDG_CACHE_HOME/corvane/tiles (or ~/.cache/...), with a folder per template.
  static std::string defaultFolder(const std::string& urlTemplate);

  // The tile at zoom `z`, column `x`, row `y` (x taken round the world, y within it), or
  // nullptr while it is not at hand.
  const QImage* tile(int z, int64_t x, int64_t y);

  std::string urlFor(int z, int64_t x, int64_t y) const;
  std::string pathFor(int z, int64_t x, int64_t y) const;
  size_t fetchesStarted() const { return fetches_; }
  // The decoded tiles held now, and their pixels' bytes.
  size_t memoryCount() const { return memory_.size(); }
  int64_t memoryBytes() const { return memoryBytes_; }

  // The tile in the file at `path`, or a null image when it is no picture, is larger than
  // kMaxTileBytes, or declares more than kMaxTileSide pixels a side (refused before decoding).
  static QImage readTile(const std::string& path);

 private:
  using Key = std::tuple<int, int64_t, int64_t>;
  struct Held {
    QImage image;
    std::list<Key>::iterator use;  // its place in uses_
  };
  void fetch(const Key& key);
  void arrived(const Key& key, QImage image);

  std::string template_;
  std::string attribution_;
  std::string folder_;
  std::map<Key, Held> memory_;
  std::list<Key> uses_;  // the most recently drawn first
  int64_t memoryBytes_ = 0;
  std::set<Key> pending_;
  std::set<Key> failed_;
  size_t fetches_ = 0;
};

}  // namespace shell
