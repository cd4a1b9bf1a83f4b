#include "kit/net/Uploader.h"

#include <mutex>

#include "kit/net/CurlUploader.h"

namespace kit {
namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<Uploader> uploader;
};

Installed& installed() {
  static Installed* i = new Installed();  // never destroyed: the uploader lives for the process
  return *i;
}

}  // namespace

std::shared_ptr<Uploader> Uploader::shared() {
  auto& i = installed();
  std::lock_guard lock(i.mutex);
  if (!i.uploader) i.uploader = std::make_shared<CurlUploader>();
  return i.uploader;
}

void Uploader::install(std::shared_ptr<Uploader> uploader) {
  auto& i = installed();
  std::shared_ptr<Uploader> old;  // let go after the lock
  std::lock_guard lock(i.mutex);
  old = std::move(i.uploader);
  i.uploader = std::move(uploader);
}

}  // namespace kit
