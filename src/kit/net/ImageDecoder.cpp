#include "kit/net/ImageDecoder.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kit/net/JPEG.h"

namespace kit {
namespace {

constexpr std::string_view kPNGSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kJPEGStart{"\xff\xd8\xff", 3};

// Frees what libpng holds for the image however decoding ends.
struct PNGImage {
  png_image image;
  PNGImage() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~PNGImage() { png_image_free(&image); }
  PNGImage(const PNGImage&) = delete;
  PNGImage& operator=(const PNGImage&) = delete;
};

// Each `factor` x `factor` block of RGBA pixels averaged into one (the last row and column of
// blocks may be smaller).
std::shared_ptr<Image> reduced(int width, int height, const std::vector<uint8_t>& rgba, int factor) {
  const int w = (width + factor - 1) / factor;
  const int h = (height + factor - 1) / factor;
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned sum[4] = {0, 0, 0, 0};
      unsigned count = 0;
      for (int sy = y * factor; sy < std::min(height, (y + 1) * factor); ++sy) {
        const uint8_t* row = &rgba[(size_t(sy) * size_t(width) + size_t(x) * factor) * 4];
        for (int sx = x * factor; sx < std::min(width, (x + 1) * factor); ++sx, row += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += row[c];
          ++count;
        }
      }
      uint8_t* p = &out[(size_t(y) * size_t(w) + size_t(x)) * 4];
      for (int c = 0; c < 4; ++c) p[c] = uint8_t((sum[c] + count / 2) / count);
    }
  }
  return Image::pixels(w, h, std::move(out));
}

}  // namespace

bool pictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

int reductionFor(int64_t width, int64_t height, int shownSide) {
  if (shownSide <= 0) return 1;
  const int64_t shorter = std::min(width, height);
  int factor = 1;
  while (factor < 8 && shorter / (factor * 2) >= shownSide) factor *= 2;
  return factor;
}

std::shared_ptr<Image> decodePNG(const Data& png, int shownSide) {
  if (!std::string_view(png).starts_with(kPNGSignature)) return nullptr;
  PNGImage reader;
  if (!png_image_begin_read_from_memory(&reader.image, png.data(), png.size())) return nullptr;
  const int64_t width = reader.image.width;
  const int64_t height = reader.image.height;
  if (!pictureSizeAllowed(width, height)) return nullptr;
  reader.image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(reader.image));
  if (!png_image_finish_read(&reader.image, nullptr, rgba.data(), 0, nullptr)) return nullptr;
  // libpng's simple reader gives the whole picture; it is reduced at once so only the small one
  // is kept.
  if (const int factor = reductionFor(width, height, shownSide); factor > 1) {
    return reduced(int(width), int(height), rgba, factor);
  }
  return Image::pixels(int(width), int(height), std::move(rgba));
}

std::shared_ptr<Image> decodeImage(const Data& bytes, int shownSide) {
  const std::string_view view(bytes);
  if (view.starts_with(kPNGSignature)) return decodePNG(bytes, shownSide);
  if (view.starts_with(kJPEGStart)) return decodeJPEG(bytes, shownSide);
  return nullptr;
}

}  // namespace kit
