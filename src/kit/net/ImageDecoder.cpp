#include "kit/net/ImageDecoder.h"

#include <png.h>

#include <cstring>
#include <string_view>

#include "kit/net/JPEG.h"

namespace kit {
namespace {

constexpr std::string_view kPNGSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kJPEGStart{"\xff\xd8\xff", 3};
// 50 megapixels (200 MB of RGBA): far beyond any picture a screen shows.
constexpr size_t kMaxPNGPixels = 50'000'000;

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

}  // namespace

std::shared_ptr<Image> decodePNG(const Data& png) {
  if (!std::string_view(png).starts_with(kPNGSignature)) return nullptr;
  PNGImage reader;
  if (!png_image_begin_read_from_memory(&reader.image, png.data(), png.size())) return nullptr;
  const size_t width = reader.image.width;
  const size_t height = reader.image.height;
  if (width == 0 || height == 0 || width > kMaxPNGPixels / height) return nullptr;
  reader.image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(reader.image));
  if (!png_image_finish_read(&reader.image, nullptr, rgba.data(), 0, nullptr)) return nullptr;
  return Image::pixels(int(width), int(height), std::move(rgba));
}

std::shared_ptr<Image> decodeImage(const Data& bytes) {
  const std::string_view view(bytes);
  if (view.starts_with(kPNGSignature)) return decodePNG(bytes);
  if (view.starts_with(kJPEGStart)) return decodeJPEG(bytes);
  return nullptr;
}

}  // namespace kit
