/*
 * Serves XYZ map tiles from three tiers: decoded images in memory_, files under folder_, and
 * downloads through the kit URL session. tile() checks memory first, then skips keys that are
 * pending or failed, then tries disk, and otherwise calls fetch(). fetch() streams the body to a
 * file, decodes it on the session's queue, and hands the picture to arrived() on the main queue.
 * arrived() keeps memory_ and uses_ in step: uses_ orders keys from most recent, each Held points
 * at its own list entry, and memoryBytes_ sums the held images' sizes. The process-wide instance
 * sits in slot() and is swapped by install().
 */
#include "services/TileCache.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "kit/foundation/Console.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/URLSession.h"

namespace shell {
namespace {

std::shared_ptr<TileCache>& slot() {
  static std::shared_ptr<TileCache> tiles;
  return tiles;
}

void replace(std::string& text, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so replacing every occurrence still ends even when
  // `with` contains `what`.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

TileCache::TileCache(std::string urlTemplate, std::string attribution, std::string folder)
    : template_(std::move(urlTemplate)), attribution_(std::move(attribution)), folder_(std::move(folder)) {}

std::shared_ptr<TileCache> TileCache::current() { return slot(); }

kit::ServiceInstall TileCache::install(std::shared_ptr<TileCache> tiles) {
  // The guard puts back whatever was installed before, so nested installs unwind in reverse order.
  auto previous = std::exchange(slot(), std::move(tiles));
  return kit::ServiceInstall([previous] { slot() = previous; });
}

std::string TileCache::defaultFolder(const std::string& urlTemplate) {
  std::string cache = environment("XDG_CACHE_HOME");
  if (cache.empty()) cache = (environment("HOME").empty() ? std::string(".") : environment("HOME")) + "/.cache";
  char name[32];
  // The template's hash becomes 16 hex digits, so the tiles of different templates normally land
  // in separate folders.
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(urlTemplate));
  return cache + "/corvane/tiles/" + name;
}

// For example, ".../{z}/{x}/{y}.png" with z=3, x=5, y=2 gives ".../3/5/2.png". For {s}, (5 + 2) %
// 3 = 1 picks "b".
std::string TileCache::urlFor(int z, int64_t x, int64_t y) const {
  std::string url = template_;
  replace(url, "{z}", std::to_string(z));
  replace(url, "{x}", std::to_string(x));
  replace(url, "{y}", std::to_string(y));
  replace(url, "{s}", std::string(1, "abc"[(x + y) % 3]));
  return url;
}

std::string TileCache::pathFor(int z, int64_t x, int64_t y) const {
  // The ".tile" name does not depend on the format; the reader detects the format from the
  // content.
  return folder_ + "/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".tile";
}

QImage TileCache::readTile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // The byte limit is checked before any read. reader.size() reads only the header, so an
  // oversized declared picture is refused before decoding.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTileBytes) return {};
  QImageReader reader(&file);
  const QSize declared = reader.size();
  if (!declared.isValid() || declared.width() > kMaxTileSide || declared.height() > kMaxTileSide) return {};
  return reader.read();
}

const QImage* TileCache::tile(int z, int64_t x, int64_t y) {
  // There are n = 2^z tiles a side. For example, z=2 gives n=4: x=-1 wraps to ((-1 % 4) + 4) % 4 =
  // 3, and any y outside 0..3 gives nullptr.
  if (z < 0 || z > 22) return nullptr;
  const int64_t n = int64_t(1) << z;
  if (y < 0 || y >= n) return nullptr;
  x = ((x % n) + n) % n;
  const Key key{z, x, y};
  if (auto it = memory_.find(key); it != memory_.end()) {
    // A splice moves the key to the front without invalidating the list iterator stored in Held.
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return &it->second.image;
  }
  // A failed key stays in failed_ and is never fetched again in this run.
  if (pending_.count(key) || failed_.count(key)) return nullptr;
  if (QImage image = readTile(pathFor(z, x, y)); !image.isNull()) {
    // A disk hit goes through arrived(), so it counts against the memory bounds. The returned
    // pointer stays valid until a later arrived() evicts or replaces that key.
    arrived(key, std::move(image));
    return &memory_.find(key)->second.image;
  }
  fetch(key);
  return nullptr;
}

void TileCache::fetch(const Key& key) {
  const auto [z, x, y] = key;
  // The key is marked pending before the request, so calls made during the download do not start a
  // second fetch.
  pending_.insert(key);
  ++fetches_;
  kit::URLRequest request(urlFor(z, x, y));
  request.method = "GET";
  request.setValue("Corvane desktop shell", "User-Agent");
  request.timeoutInterval = 30;
  request.maximumBodyLength = kMaxTileBytes;
  const std::string path = pathFor(z, x, y);
  // Needs the cache to be owned by a shared_ptr. Once the cache is gone, the result is dropped.
  std::weak_ptr<TileCache> weak = weak_from_this();
  // The body streams to a file; on the session's queue it is checked, decoded and moved into
  // the cache, then the main queue takes the picture.
  auto image = std::make_shared<QImage>();
  auto hand = [weak, key, image](bool ok) {
    kit::MainQueue::main().async([weak, key, ok, image] {
      auto self = weak.lock();
      if (!self) return;
      // The pending mark is cleared either way. A failure goes to failed_.
      self->pending_.erase(key);
      if (ok) {
        self->arrived(key, std::move(*image));
      } else {
        self->failed_.insert(key);
      }
    });
  };
  kit::DownloadDelegate delegate;
  delegate.didFinishDownloadingTo = [image, path](const std::string& location, const kit::HTTPURLResponse& response) {
    // A non-200 status or an undecodable body leaves the image null, so completion reports
    // failure.
    if (response.statusCode != 200) return;
    QImage decoded = readTile(location);
    if (decoded.isNull()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Drawn from memory this run even when the disk refuses it.
    static_cast<void>(kit::FileManager::defaultManager().moveItemReplacing(location, path));
    *image = std::move(decoded);
  };
  delegate.didCompleteWithError = [hand, image](std::optional<kit::URLError> error) {
    // Success requires both no error and a decoded image.
    hand(!error && !image->isNull());
  };
  static_cast<void>(kit::URLSession::shared()->downloadTask(std::move(request), std::move(delegate)));
}

void TileCache::arrived(const Key& key, QImage image) {
  // An entry already held for the key is removed first, so memoryBytes_ and uses_ stay consistent.
  if (auto old = memory_.find(key); old != memory_.end()) {
    memoryBytes_ -= old->second.image.sizeInBytes();
    uses_.erase(old->second.use);
    memory_.erase(old);
  }
  const int64_t bytes = image.sizeInBytes();
  // Evicts from the back of uses_ until one more tile fits. A 256-pixel RGBA tile is 262144 bytes,
  // so 256 of them reach exactly kMemoryBytes; at 1 MB a tile, 512-pixel tiles stop at 64. The
  // loop stops when uses_ is empty, so one oversized image is still inserted.
  while (!uses_.empty() && (memory_.size() >= kMemoryTiles || memoryBytes_ + bytes > kMemoryBytes)) {
    auto oldest = memory_.find(uses_.back());
    memoryBytes_ -= oldest->second.image.sizeInBytes();
    memory_.erase(oldest);
    uses_.pop_back();
  }
  // The front of uses_ is the most recent; Held stores begin() as its place in the list.
  uses_.push_front(key);
  memory_[key] = Held{std::move(image), uses_.begin()};
  memoryBytes_ += bytes;
}

}  // namespace shell
