#include "services/TileCache.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "kit/foundation/Console.h"
#include "kit/foundation/MainQueue.h"
#include "kit/net/URLSession.h"

namespace shell {
namespace {

// Past this many tiles in memory the oldest zoom levels are dropped; the disk keeps them.
constexpr size_t kMemoryTiles = 768;

std::shared_ptr<TileCache>& slot() {
  static std::shared_ptr<TileCache> tiles;
  return tiles;
}

void replace(std::string& text, const std::string& what, const std::string& with) {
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
  auto previous = std::exchange(slot(), std::move(tiles));
  return kit::ServiceInstall([previous] { slot() = previous; });
}

std::string TileCache::defaultFolder(const std::string& urlTemplate) {
  std::string cache = environment("XDG_CACHE_HOME");
  if (cache.empty()) cache = (environment("HOME").empty() ? std::string(".") : environment("HOME")) + "/.cache";
  char name[32];
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(urlTemplate));
  return cache + "/corvane/tiles/" + name;
}

std::string TileCache::urlFor(int z, int64_t x, int64_t y) const {
  std::string url = template_;
  replace(url, "{z}", std::to_string(z));
  replace(url, "{x}", std::to_string(x));
  replace(url, "{y}", std::to_string(y));
  replace(url, "{s}", std::string(1, "abc"[(x + y) % 3]));
  return url;
}

std::string TileCache::pathFor(int z, int64_t x, int64_t y) const {
  return folder_ + "/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".tile";
}

const QImage* TileCache::tile(int z, int64_t x, int64_t y) {
  if (z < 0 || z > 22) return nullptr;
  const int64_t n = int64_t(1) << z;
  if (y < 0 || y >= n) return nullptr;
  x = ((x % n) + n) % n;
  const Key key{z, x, y};
  if (auto it = memory_.find(key); it != memory_.end()) return &it->second;
  if (pending_.count(key) || failed_.count(key)) return nullptr;
  QImage image;
  if (image.load(QString::fromStdString(pathFor(z, x, y)))) {
    arrived(key, std::move(image));
    return &memory_.find(key)->second;
  }
  fetch(key);
  return nullptr;
}

void TileCache::fetch(const Key& key) {
  const auto [z, x, y] = key;
  pending_.insert(key);
  ++fetches_;
  kit::URLRequest request(urlFor(z, x, y));
  request.method = "GET";
  request.setValue("Corvane desktop shell", "User-Agent");
  request.timeoutInterval = 30;
  const std::string path = pathFor(z, x, y);
  std::weak_ptr<TileCache> weak = weak_from_this();
  kit::URLSession::shared()->dataTask(
      std::move(request), [weak, key, path](kit::Result<kit::DataResponse, kit::URLError> result) {
        // On the session's queue: decode and store, then hand over to the main queue.
        QImage image;
        const kit::Data* data = result.ok() ? &result->data : nullptr;
        const bool ok = data && result->response.statusCode == 200 &&
                        image.loadFromData(QByteArray(data->data(), qsizetype(data->size())));
        if (ok) {
          std::error_code ec;
          std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
          QSaveFile file(QString::fromStdString(path));
          if (file.open(QIODevice::WriteOnly)) {
            file.write(data->data(), qsizetype(data->size()));
            file.commit();
          }
        }
        kit::MainQueue::main().async([weak, key, ok, image = std::move(image)]() mutable {
          auto self = weak.lock();
          if (!self) return;
          self->pending_.erase(key);
          if (ok) {
            self->arrived(key, std::move(image));
          } else {
            self->failed_.insert(key);
          }
        });
      });
}

void TileCache::arrived(const Key& key, QImage image) {
  if (memory_.size() >= kMemoryTiles) memory_.clear();
  memory_[key] = std::move(image);
}

}  // namespace shell
