// Downloaded pictures: PNG and JPEG told apart by their bytes, and anything else refused.

#include "kit/net/ImageDecoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <utility>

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

// The bytes of `picture` with the size its header declares replaced (a JPEG's frame header, a
// PNG's IHDR with its checksum made right again), the pixel data left as it was.
kit::Data withDeclaredSize(kit::Data picture, uint32_t width, uint32_t height) {
  auto put16 = [&](size_t at, uint32_t v) {
    picture[at] = char(v >> 8);
    picture[at + 1] = char(v);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v >> 16);
    put16(at + 2, v & 0xffff);
  };
  if (picture.starts_with("\x89PNG")) {
    put32(16, width);
    put32(20, height);
    uint32_t crc = 0xffffffffu;
    for (size_t i = 12; i < 29; ++i) {
      crc ^= uint8_t(picture[i]);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return picture;
  }
  for (size_t at = 2; at + 9 < picture.size(); ++at) {
    if (uint8_t(picture[at]) == 0xff && (uint8_t(picture[at + 1]) == 0xc0 || uint8_t(picture[at + 1]) == 0xc2)) {
      put16(at + 5, height);
      put16(at + 7, width);
      break;
    }
  }
  return picture;
}

std::shared_ptr<kit::Image> gradient(int width, int height) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = uint8_t((i / 4) % size_t(width) * 255 / width);
  return kit::Image::pixels(width, height, std::move(rgba));
}

TEST(ImageDecoder, APictureDeclaringMoreThanAScreenCanUseIsRefusedBeforeItsPixelsAreAllocated) {
  EXPECT_EQ(kit::kMaxPictureSide, 8192);
  EXPECT_EQ(kit::kMaxPicturePixels, 50'000'000);
  const struct {
    int64_t width, height;
    bool allowed;
  } sizes[] = {
      {1, 1, true},          {8192, 6103, true},    {8000, 6000, true},    {8192, 6104, false},
      {8193, 1, false},      {1, 8193, false},      {0, 10, false},        {10, -1, false},
      {30000, 30000, false}, {65500, 65500, false}, {1LL << 32, 1, false},
  };
  for (const auto& s : sizes) {
    EXPECT_EQ(kit::pictureSizeAllowed(s.width, s.height), s.allowed) << s.width << " x " << s.height;
  }

  // A few kilobytes whose header claims 65,500 x 65,500 (17 GB of pixels) or 30,000 x 30,000
  // (3.6 GB): refused at once, with no allocation of that size (which aborts, or takes seconds).
  const kit::Data jpeg = *kit::encodeJPEG(*gradient(64, 64), 0.8);
  const kit::Data png = pngOf(64, 64, 4, gradient(64, 64)->rgba);
  for (const auto& [name, bytes] : {std::pair{"JPEG", jpeg}, std::pair{"PNG", png}}) {
    for (uint32_t side : {65500u, 30000u, 8193u}) {
      const kit::Data forged = withDeclaredSize(bytes, side, side);
      ASSERT_NE(forged, bytes);
      EXPECT_FALSE(kit::decodeImage(forged)) << name << " " << side;
      EXPECT_FALSE(kit::decodeImage(forged, 180)) << name << " " << side << ", shown small";
    }
    EXPECT_TRUE(kit::decodeImage(withDeclaredSize(bytes, 64, 64))) << name << ": the forging keeps a sound picture";
  }
}

TEST(ImageDecoder, APictureShownSmallIsDecodedReducedAsFarAsItsShorterSideStillCoversIt) {
  const struct {
    int width, height, shownSide;
    int factor;
  } cases[] = {
      {1600, 1200, 0, 1},   {1600, 1200, 180, 4}, {1600, 1200, 150, 8}, {1600, 1200, 1200, 1},
      {1600, 1200, 601, 1}, {1600, 1200, 600, 2}, {100, 4000, 180, 1},  {4000, 3000, 180, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::reductionFor(c.width, c.height, c.shownSide), c.factor)
        << c.width << " x " << c.height << " shown at " << c.shownSide;
  }

  // A 1600 x 1200 photo in a 180-pixel circle: libjpeg-turbo decodes it at a quarter.
  auto photo = kit::encodeJPEG(*gradient(1600, 1200), 0.8);
  ASSERT_TRUE(photo);
  auto small = kit::decodeImage(*photo, 180);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->size(), (kit::Size{400, 300}));
  EXPECT_EQ(small->rgba.size(), size_t(400 * 300 * 4));
  EXPECT_NEAR(small->rgba[(150 * 400 + 200) * 4], 127, 6) << "the middle of the gradient stays in the middle";

  // A PNG is reduced by averaging blocks of pixels: a 4 x 2 picture of two colours at half.
  auto png = kit::decodeImage(pngOf(4, 2, 1, {0, 100, 200, 200, 0, 100, 200, 200}), 1);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->size(), (kit::Size{2, 1}));
  EXPECT_EQ(png->rgba, (std::vector<uint8_t>{50, 50, 50, 255, 200, 200, 200, 255}));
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
