// Downloaded pictures: PNG and JPEG told apart by their bytes, and anything else refused.

#include "kit/net/ImageDecoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "kit/net/JPEG.h"
#include "support/PictureFixtures.h"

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

TEST(ImageDecoder, APictureShownSmallComesAtTheSizeItIsShown) {
  const struct {
    int64_t width, height;
    int shownSide;
    kit::PixelSize shown;
  } cases[] = {
      {1600, 1200, 0, {1600, 1200}}, {1600, 1200, 180, {240, 180}},  {1200, 1600, 180, {180, 240}},
      {8192, 6103, 180, {242, 180}}, {8192, 1439, 180, {1025, 180}}, {181, 8192, 180, {180, 8147}},
      {100, 4000, 180, {100, 4000}}, {180, 180, 180, {180, 180}},    {3, 2, 1, {2, 1}},
      {8192, 8192, 1, {1, 1}},       {8192, 6103, -5, {8192, 6103}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::shownSize(c.width, c.height, c.shownSide), c.shown)
        << c.width << " x " << c.height << " shown at " << c.shownSide;
  }

  // A 1600 x 1200 photo in a 180-pixel circle: libjpeg-turbo decodes it at a quarter, and its
  // rows are averaged down to the circle's size.
  auto photo = kit::encodeJPEG(*gradient(1600, 1200), 0.8);
  ASSERT_TRUE(photo);
  auto small = kit::decodeImage(*photo, 180);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->size(), (kit::Size{240, 180}));
  EXPECT_EQ(small->rgba.size(), size_t(240 * 180 * 4));
  EXPECT_NEAR(small->rgba[(90 * 240 + 120) * 4], 127, 6) << "the middle of the gradient stays in the middle";

  // A PNG is reduced by averaging areas: a 4 x 2 picture of two colours at half, and a 3 x 2
  // one to two pixels, its middle column shared half and half.
  auto png = kit::decodeImage(pngOf(4, 2, 1, {0, 100, 200, 200, 0, 100, 200, 200}), 1);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->size(), (kit::Size{2, 1}));
  EXPECT_EQ(png->rgba, (std::vector<uint8_t>{50, 50, 50, 255, 200, 200, 200, 255}));
  auto shared = kit::decodeImage(pngOf(3, 2, 1, {0, 90, 240, 0, 90, 240}), 1);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->size(), (kit::Size{2, 1}));
  EXPECT_EQ(shared->rgba, (std::vector<uint8_t>{30, 30, 30, 255, 190, 190, 190, 255}));
}

// A 12-megapixel picture in the dashboard's 180-pixel circle: each kind comes at the circle's
// size, drawing what the full picture draws at that size, while the decoder holds a small part
// of the full picture's 48 MB at once: a JPEG through libjpeg-turbo's eighth (a progressive one
// keeping each block's mean alone, not its 24 MB of coefficients), a PNG a row at a time.
TEST(ImageDecoder, ALargePictureShownSmallIsDecodedAtItsShownSizeNeverWhole) {
  constexpr int kWidth = 4096, kHeight = 3072, kShown = 180;
  const size_t fullBytes = size_t(kWidth) * kHeight * 4;
  const struct {
    const char* name;
    kit::Data bytes;
    bool grain;
    int largestDifference;  // a channel of a reduced pixel from the drawn picture's
  } cases[] = {
      {"baseline JPEG", fixtures::jpegOf(kWidth, kHeight), true, 6},
      {"progressive JPEG", fixtures::jpegOf(kWidth, kHeight, {.progressive = true}), true, 6},
      {"progressive JPEG, full chroma",
       fixtures::jpegOf(kWidth, kHeight, {.progressive = true, .chroma = fixtures::Chroma::full}), true, 6},
      {"PNG", fixtures::pngOf(kWidth, kHeight), false, 1},
      {"interlaced PNG", fixtures::pngOf(kWidth, kHeight, {.interlaced = true}), false, 1},
  };
  const auto drawn = fixtures::drawnAt(kWidth, kHeight, 240, 180, true);
  const auto drawnSmooth = fixtures::drawnAt(kWidth, kHeight, 240, 180, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    kit::DecodeMemory memory;
    auto image = kit::decodeImage(c.bytes, kShown, &memory);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (kit::Size{240, 180}));
    EXPECT_GT(memory.peakBytes, image->rgba.size()) << "the count includes what the decoder holds";
    EXPECT_LT(memory.peakBytes, fullBytes / 16) << memory.peakBytes << " bytes held at once";
    EXPECT_EQ(memory.readings, 1);
    const auto difference = fixtures::differenceOf(image->rgba, c.grain ? drawn : drawnSmooth);
    EXPECT_LE(difference.largest, c.largestDifference);
    EXPECT_LT(difference.mean, 1.0);
  }
}

// At an eighth a progressive JPEG keeps each block's DC coefficient alone and drops its AC
// scans: the picture is the one libjpeg-turbo gives at an eighth from all its coefficients
// (exactly, where chroma is full; a 4:2:0 picture's chroma blocks are their means).
TEST(ImageDecoder, AProgressiveJPEGAtAnEighthIsThePictureItsWholeCoefficientsGive) {
  constexpr int kWidth = 1000, kHeight = 776, kShown = 97;  // an eighth: 125 x 97
  for (auto chroma : {fixtures::Chroma::full, fixtures::Chroma::halved}) {
    const bool halved = chroma == fixtures::Chroma::halved;
    SCOPED_TRACE(halved ? "4:2:0" : "4:4:4");
    const kit::Data jpeg = fixtures::jpegOf(kWidth, kHeight, {.progressive = true, .grain = true, .chroma = chroma});
    auto eighth = kit::decodeImage(jpeg, kShown);
    ASSERT_TRUE(eighth);
    ASSERT_EQ(eighth->size(), (kit::Size{125, 97}));

    tjhandle handle = tjInitDecompress();
    std::vector<uint8_t> whole(size_t(125) * 97 * 4);
    ASSERT_EQ(tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), whole.data(), 125,
                            0, 97, TJPF_RGBA, TJFLAG_ACCURATEDCT),
              0);
    tjDestroy(handle);
    const auto difference = fixtures::differenceOf(eighth->rgba, whole);
    EXPECT_LE(difference.largest, halved ? 8 : 0);
    EXPECT_LT(difference.mean, halved ? 1.0 : 0.001);

    // Cut off in its DC scans, or in the AC scans left out: a damaged picture either way.
    EXPECT_FALSE(kit::decodeImage(jpeg.substr(0, 2000), kShown));
    EXPECT_FALSE(kit::decodeImage(jpeg.substr(0, jpeg.size() - 100), kShown));
  }
}

// A PNG of any kind (colour type, depth, palette transparency, interlacing, gamma) read a row at
// a time gives what libpng's whole-picture reader gives.
TEST(ImageDecoder, APNGReadByRowsIsWhatLibpngsWholePictureReaderGives) {
  struct Kind {
    const char* name;
    int colourType, depth;
    bool interlaced = false;
    bool transparency = false;  // a tRNS chunk
    double gamma = 0;           // a gAMA chunk when not 0
  };
  const Kind kinds[] = {
      {"grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1},
      {"grey, 8 bits, one grey transparent", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey and alpha, 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"palette, 4 bits", PNG_COLOR_TYPE_PALETTE, 4},
      {"palette with transparency, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
      {"RGB, 16 bits", PNG_COLOR_TYPE_RGB, 16},
      {"RGB, interlaced", PNG_COLOR_TYPE_RGB, 8, true},
      {"RGBA, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
      {"RGB, gamma 1.0", PNG_COLOR_TYPE_RGB, 8, false, false, 1.0},
  };
  constexpr int kWidth = 13, kHeight = 11;  // Adam7's passes of every width, some empty
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    kit::Data bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    fixtures::writePNGInto(png, bytes);
    png_set_IHDR(png, info, kWidth, kHeight, kind.depth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte alphas[16];
    for (int i = 0; i < 16; ++i) {
      palette[i] = {png_byte(i * 16), png_byte(255 - i * 12), png_byte(i * i)};
      alphas[i] = png_byte(i * 17);
    }
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 16);
    if (kind.transparency) {
      png_color_16 grey{};
      grey.gray = 7;
      png_set_tRNS(png, info, alphas, kind.colourType == PNG_COLOR_TYPE_PALETTE ? 16 : 0, &grey);
    }
    if (kind.gamma > 0) png_set_gAMA(png, info, kind.gamma);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<png_byte> row(rowBytes);
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = 0; y < kHeight; ++y) {
        // Samples of every value the depth holds, packed as libpng packs them.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < kWidth; ++x) {
          for (int c = 0; c < channels; ++c) {
            const int sample =
                (x * 7 + y * 13 + c * 5) % (kind.colourType == PNG_COLOR_TYPE_PALETTE ? 16 : 1 << kind.depth);
            const size_t bit = (size_t(x) * channels + c) * kind.depth;
            if (kind.depth == 16) {
              row[bit / 8] = png_byte(sample >> 8);
              row[bit / 8 + 1] = png_byte(sample);
            } else {
              row[bit / 8] |= png_byte(sample << (8 - kind.depth - bit % 8));
            }
          }
        }
        png_write_row(png, row.data());
      }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    png_image whole;
    std::memset(&whole, 0, sizeof whole);
    whole.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&whole, bytes.data(), bytes.size()));
    whole.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> expected(PNG_IMAGE_SIZE(whole));
    ASSERT_TRUE(png_image_finish_read(&whole, nullptr, expected.data(), 0, nullptr));
    png_image_free(&whole);

    auto image = kit::decodePNG(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (kit::Size{kWidth, kHeight}));
    EXPECT_LE(fixtures::differenceOf(image->rgba, expected).largest, 1);
  }
}

// Text in a PNG is passed over unread: a few kilobytes of compressed text that unpack to 4 MB
// each are never unpacked.
TEST(ImageDecoder, APNGsCompressedTextIsPassedOverUnread) {
  kit::Data bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  fixtures::writePNGInto(png, bytes);
  png_set_IHDR(png, info, 4, 4, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::string text(4 * 1024 * 1024, 'a');
  std::vector<png_text> texts(8);
  for (auto& t : texts) {
    t.compression = PNG_TEXT_COMPRESSION_zTXt;
    t.key = const_cast<char*>("Comment");
    t.text = text.data();
    t.text_length = text.size();
  }
  png_set_text(png, info, texts.data(), int(texts.size()));
  png_write_info(png, info);
  std::vector<png_byte> row(4, 200);
  for (int y = 0; y < 4; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  ASSERT_LT(bytes.size(), 200'000u);

  kit::DecodeMemory memory;
  auto image = kit::decodeImage(bytes, 0, &memory);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rgba[0], 200);
  EXPECT_LT(memory.peakBytes, 1024u * 1024) << memory.peakBytes << " bytes held at once";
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
