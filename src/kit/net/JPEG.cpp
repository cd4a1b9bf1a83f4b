#include "kit/net/JPEG.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>

#include "kit/net/ImageDecoder.h"

namespace kit {
namespace {

struct HandleDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

}  // namespace

std::optional<Data> encodeJPEG(const Image& image, double quality) {
  if (image.isNamed() || image.width <= 0 || image.height <= 0) return std::nullopt;
  if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return std::nullopt;
  const double q = std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0);
  const int level = std::clamp(int(std::lround(q * 100.0)), 1, 100);
  Handle compressor(tjInitCompress());
  if (!compressor) return std::nullopt;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int failed = tjCompress2(compressor.get(), image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &out,
                                 &size, TJSAMP_420, level, TJFLAG_ACCURATEDCT);
  std::optional<Data> result;
  if (!failed && out) result = Data(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  return result;
}

std::shared_ptr<Image> decodeJPEG(const Data& jpeg, int shownSide) {
  if (jpeg.empty()) return nullptr;
  Handle decompressor(tjInitDecompress());
  if (!decompressor) return nullptr;
  auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(decompressor.get(), bytes, jpeg.size(), &width, &height, &subsampling, &colorspace) != 0) {
    return nullptr;
  }
  if (!pictureSizeAllowed(width, height)) return nullptr;
  const int factor = reductionFor(width, height, shownSide);
  const tjscalingfactor scale{1, factor};
  const int scaledWidth = TJSCALED(width, scale);
  const int scaledHeight = TJSCALED(height, scale);
  std::vector<uint8_t> rgba(size_t(scaledWidth) * size_t(scaledHeight) * 4);
  // A progressive JPEG of thousands of near-empty scans would keep the decoder busy for minutes:
  // more than libjpeg-turbo's 500 scans is refused.
  if (tjDecompress2(decompressor.get(), bytes, jpeg.size(), rgba.data(), scaledWidth, 0, scaledHeight, TJPF_RGBA,
                    TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS) != 0) {
    return nullptr;
  }
  return Image::pixels(scaledWidth, scaledHeight, std::move(rgba));
}

}  // namespace kit
