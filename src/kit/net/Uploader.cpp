/*
 * Keeps the process-wide uploader in a slot whose default builds a CurlUploader; shared() returns
 * whatever is installed, and install() replaces it until its guard goes.
 */
#include "kit/net/Uploader.h"

#include "kit/net/CurlUploader.h"

namespace kit {
namespace {

ServiceSlot<Uploader>& slot() {
  static auto* s = new ServiceSlot<Uploader>(
      []() -> std::shared_ptr<Uploader> { return std::make_shared<CurlUploader>(); });  // lives for the process
  return *s;
}

}  // namespace

std::shared_ptr<Uploader> Uploader::shared() { return slot().shared(); }

ServiceInstall Uploader::install(std::shared_ptr<Uploader> uploader) { return slot().install(std::move(uploader)); }

}  // namespace kit
