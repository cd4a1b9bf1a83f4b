// The shapes and kinds of picture that cost a decoder the most, shown in the dashboard's
// 180-pixel circle: each comes at its shown size, close to the full picture at that size, while
// the decoder holds a few megabytes besides the picture it gives.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <functional>
#include <string>

#include "kit/net/ImageDecoder.h"
#include "support/PictureFixtures.h"

namespace {

constexpr int kShown = 180;
constexpr size_t kMB = 1024 * 1024;

struct PictureKind {
  const char* name;
  std::function<kit::Data(int, int)> make;
  bool jpeg;
  bool grey = false;
};

kit::Data progressive(int width, int height, fixtures::Chroma chroma) {
  return fixtures::jpegOf(width, height, {.progressive = true, .chroma = chroma});
}

const PictureKind kBaseline{"baseline JPEG, 4:2:0", [](int w, int h) { return fixtures::jpegOf(w, h); }, true};
const PictureKind kProgressive444{"progressive JPEG, 4:4:4",
                                  [](int w, int h) { return progressive(w, h, fixtures::Chroma::full); }, true};
const PictureKind kProgressive422{"progressive JPEG, 4:2:2",
                                  [](int w, int h) { return progressive(w, h, fixtures::Chroma::halvedAcross); }, true};
const PictureKind kProgressive420{"progressive JPEG, 4:2:0",
                                  [](int w, int h) { return progressive(w, h, fixtures::Chroma::halved); }, true};
const PictureKind kProgressiveGrey{"progressive JPEG, grey",
                                   [](int w, int h) { return progressive(w, h, fixtures::Chroma::none); }, true, true};
const PictureKind kPNG{"PNG", [](int w, int h) { return fixtures::pngOf(w, h); }, false};
const PictureKind kInterlacedPNG{"interlaced PNG",
                                 [](int w, int h) { return fixtures::pngOf(w, h, {.interlaced = true}); }, false};

// Every kind on the widest and the tallest picture whose eighth still covers the circle (a
// progressive JPEG of them held 70 MB of coefficients), the progressive ones also on wide strips
// whose coefficients, even those the scale needs, are kept a band of rows at a time and read
// several times (8192 x 700 at a quarter; 8192 x 300 at full scale), the one in full colour
// without its refinement scans.
TEST(PictureShapes, EveryShapeAndKindComesAtItsShownSizeInAFewMegabytes) {
  const struct {
    int width, height;
    std::vector<const PictureKind*> kinds;
    kit::PixelSize shownJPEG, shownPNG;  // a JPEG at an eighth is 1024 wide, not 1025
    double mean = 1.0;                   // the most the mean difference from the drawn picture may be
    int largest = 8;
  } shapes[] = {
      {8192,
       1439,
       {&kBaseline, &kProgressive444, &kProgressive420, &kProgressive422, &kProgressiveGrey, &kPNG, &kInterlacedPNG},
       {1024, 180},
       {1025, 180}},
      {1439, 8192, {&kBaseline, &kProgressive444, &kProgressive420, &kPNG, &kInterlacedPNG}, {180, 1024}, {180, 1025}},
      {8192, 700, {&kProgressive444, &kProgressive420, &kProgressive422, &kProgressiveGrey}, {2107, 180}, {}},
      {8192, 300, {&kProgressive420}, {4915, 180}, {}},
      // Without the refinement scans: the last bits of the finer detail are lost.
      {8192, 300, {&kProgressive444}, {4915, 180}, {}, 1.6, 12},
  };
  for (const auto& shape : shapes) {
    const std::string size = std::to_string(shape.width) + " x " + std::to_string(shape.height);
    std::vector<uint8_t> drawn[3];  // grainy (the JPEGs), smooth (the PNGs), grainy in grey
    for (const PictureKind* kind : shape.kinds) {
      SCOPED_TRACE(std::string(kind->name) + ", " + size);
      const kit::Data bytes = kind->make(shape.width, shape.height);
      ASSERT_FALSE(bytes.empty());
      kit::DecodeMemory memory;
      auto image = kit::decodeImage(bytes, kShown, &memory);
      ASSERT_TRUE(image);
      const kit::PixelSize expected = kind->jpeg ? shape.shownJPEG : shape.shownPNG;
      ASSERT_EQ(image->size(), (kit::Size{double(expected.width), double(expected.height)}));
      EXPECT_LT(memory.peakBytes, image->rgba.size() + 4 * kMB)
          << memory.peakBytes << " bytes held at once, " << memory.readings << " readings";
      auto& reference = drawn[kind->grey ? 2 : kind->jpeg ? 0 : 1];
      if (reference.empty()) {
        reference =
            fixtures::drawnAt(shape.width, shape.height, expected.width, expected.height, kind->jpeg, kind->grey);
      }
      const auto difference = fixtures::differenceOf(image->rgba, reference);
      EXPECT_LT(difference.mean, shape.mean);
      EXPECT_LE(difference.largest, shape.largest);
    }
  }
}

// Kept a band of rows at a time, a progressive JPEG is the picture libjpeg-turbo draws at the
// same scale from all its coefficients held at once (but for the few higher coefficients
// libjpeg's quarter-size inverse DCT reads and the bands do not keep): the bands join without a
// seam.
TEST(PictureShapes, AProgressiveJPEGReadInBandsIsThePictureReadWhole) {
  constexpr int kWidth = 8192, kHeight = 700;
  const int shown = 175;  // a quarter, 2048 x 175: drawn as libjpeg-turbo draws it, unreduced
  for (auto chroma : {fixtures::Chroma::halved, fixtures::Chroma::full}) {
    SCOPED_TRACE(chroma == fixtures::Chroma::full ? "4:4:4" : "4:2:0");
    const kit::Data jpeg = progressive(kWidth, kHeight, chroma);
    kit::DecodeMemory memory;
    auto banded = kit::decodeImage(jpeg, shown, &memory);
    ASSERT_TRUE(banded);
    ASSERT_EQ(banded->size(), (kit::Size{2048, 175}));
    EXPECT_GT(memory.readings, 1);

    tjhandle handle = tjInitDecompress();
    std::vector<uint8_t> whole(size_t(2048) * 175 * 4);
    ASSERT_EQ(tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), whole.data(),
                            2048, 0, 175, TJPF_RGBA, TJFLAG_ACCURATEDCT),
              0);
    tjDestroy(handle);
    const auto difference = fixtures::differenceOf(banded->rgba, whole);
    EXPECT_LT(difference.mean, 0.5);
    EXPECT_LE(difference.largest, 6);
  }
}

}  // namespace
