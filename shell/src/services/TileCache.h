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

#include <QImage>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "kit/foundation/ServiceSlot.h"

namespace shell {

class TileCache : public std::enable_shared_from_this<TileCache> {
 public:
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

 private:
  using Key = std::tuple<int, int64_t, int64_t>;
  void fetch(const Key& key);
  void arrived(const Key& key, QImage image);

  std::string template_;
  std::string attribution_;
  std::string folder_;
  std::map<Key, QImage> memory_;
  std::set<Key> pending_;
  std::set<Key> failed_;
  size_t fetches_ = 0;
};

}  // namespace shell
