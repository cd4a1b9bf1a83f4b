// Downloaded pictures: PNG and JPEG told apart by their bytes, and anything else refused.

#include "kit/net/ImageDecoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "kit/net/JPEG.h"

namespace {

// A PNG written by libpng itself, `channels` 1 (grey), 3 (RGB) or 4 (RGBA).
kit::Data pngOf(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = channels == 1 ? PNG_FORMAT_GRAY : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
  kit::Data bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
  bytes.resize(size);
  return bytes;
}

TEST(ImageDecoder, APNGOfAnyColourTypeBecomesItsRGBAPixels) {
  // Two pixels: opaque red and half-transparent blue.
  auto rgba = kit::decodeImage(pngOf(2, 1, 4, {255, 0, 0, 255, 0, 0, 255, 128}));
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->size(), (kit::Size{2, 1}));
  EXPECT_EQ(rgba->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));

  auto rgb = kit::decodeImage(pngOf(1, 2, 3, {10, 20, 30, 40, 50, 60}));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->rgba, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));

  auto grey = kit::decodePNG(pngOf(3, 1, 1, {0, 128, 255}));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->rgba, (std::vector<uint8_t>{0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}));
}

TEST(ImageDecoder, AJPEGIsDecodedAsBefore) {
  auto jpeg = kit::encodeJPEG(*kit::Image::pixels(4, 3, std::vector<uint8_t>(48, 200)), 0.9);
  ASSERT_TRUE(jpeg);
  auto image = kit::decodeImage(*jpeg);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (kit::Size{4, 3}));
  EXPECT_FALSE(kit::decodePNG(*jpeg)) << "a JPEG is no PNG";
}

TEST(ImageDecoder, BytesThatAreNoWholePictureGiveNothing) {
  const kit::Data png = pngOf(8, 8, 4, std::vector<uint8_t>(256, 77));
  ASSERT_FALSE(png.empty());
  const kit::Data jpeg = *kit::encodeJPEG(*kit::Image::pixels(8, 8, std::vector<uint8_t>(256, 77)), 0.5);
  const struct {
    const char* name;
    kit::Data bytes;
  } cases[] = {
      {"nothing", ""},
      {"an error page", "<html><body>404 Not Found</body></html>"},
      {"a PNG cut off after its header", png.substr(0, 40)},
      {"a PNG cut off inside its pixel data", png.substr(0, png.size() - 20)},
      {"the PNG signature and noise", png.substr(0, 8) + std::string(64, '\x5a')},
      {"a JPEG cut off after its header", jpeg.substr(0, 20)},
  };
  for (const auto& c : cases) EXPECT_FALSE(kit::decodeImage(c.bytes)) << c.name;
}

}  // namespace
