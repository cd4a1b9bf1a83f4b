// JPEG encoding on libjpeg-turbo, read back by its decoder.

#include "kit/net/JPEG.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// A smooth colour field with a sharp edge: something a photo compressor has to work at.
std::shared_ptr<kit::Image> testPhoto(int width, int height) {
  // The buffer holds four bytes per pixel, row by row, so a 160 x 120 picture takes 160 * 120 * 4
  // = 76,800 bytes, and pixel (x, y) starts at (y * width + x) * 4.
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      // Red rises across the width: at x = 80 of 160 it is 80 * 255 / 160 = 127. Green does the
      // same down the height, which gives the smooth field.
      p[0] = uint8_t(x * 255 / width);
      p[1] = uint8_t(y * 255 / height);
      // Blue jumps from 20 to 230 just past the middle column, which makes the sharp edge.
      p[2] = x > width / 2 ? 230 : 20;
      p[3] = 255;
    }
  }
  return kit::Image::pixels(width, height, std::move(rgba));
}

// This takes the mean absolute difference over the colour bytes only. It walks a's bytes and
// indexes b at the same positions, so b must hold at least as many bytes as a.
double meanDifference(const kit::Image& a, const kit::Image& b) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    // Every fourth byte is alpha, which the encoder does not keep, so it is left out of the sum
    // and the count.
    if (i % 4 == 3) continue;
    sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    ++count;
  }
  return sum / double(count);
}

TEST(JPEG, RoundTripKeepsTheSizeAndQualityTradesBytesForFidelity) {
  auto photo = testPhoto(160, 120);
  auto low = kit::encodeJPEG(*photo, 0.2);
  auto high = kit::encodeJPEG(*photo, 0.9);
  ASSERT_TRUE(low && high);
  EXPECT_EQ(low->substr(0, 3), "\xff\xd8\xff");  // a JPEG start of image
  // A lower quality must give fewer bytes than a higher one for the same picture.
  EXPECT_LT(low->size(), high->size());

  auto lowBack = kit::decodeJPEG(*low);
  auto highBack = kit::decodeJPEG(*high);
  ASSERT_TRUE(lowBack && highBack);
  EXPECT_EQ(lowBack->width, 160);
  EXPECT_EQ(lowBack->height, 120);
  EXPECT_EQ(lowBack->rgba.size(), size_t(160 * 120 * 4));
  // The first pixel's alpha comes back as 255 although JPEG stores no alpha.
  EXPECT_EQ(lowBack->rgba[3], 255);
  EXPECT_LT(meanDifference(*photo, *highBack), meanDifference(*photo, *lowBack));
  // Besides beating the low-quality copy, quality 0.9 must stay within 3 levels per colour byte on
  // average.
  EXPECT_LT(meanDifference(*photo, *highBack), 3.0);
}

TEST(JPEG, QualityOutsideZeroToOneIsClamped) {
  auto photo = testPhoto(32, 32);
  // Byte-for-byte equality shows that -1 is treated as 0 and 7 as 1.
  EXPECT_EQ(kit::encodeJPEG(*photo, -1.0), kit::encodeJPEG(*photo, 0.0));
  EXPECT_EQ(kit::encodeJPEG(*photo, 7.0), kit::encodeJPEG(*photo, 1.0));
  // NaN is not rejected; an encoding still comes back.
  EXPECT_TRUE(kit::encodeJPEG(*photo, NAN));
}

TEST(JPEG, WhatCannotBeEncodedOrDecodedGivesNothing) {
  EXPECT_FALSE(kit::encodeJPEG(*kit::Image::named("pin"), 0.4));
  EXPECT_FALSE(kit::encodeJPEG(kit::Image{}, 0.4));
  EXPECT_FALSE(kit::encodeJPEG(*kit::Image::pixels(4, 4, std::vector<uint8_t>(10)), 0.4)) << "too few bytes";
  EXPECT_FALSE(kit::decodeJPEG(""));
  EXPECT_FALSE(kit::decodeJPEG("%PDF-1.4 not a picture"));
  auto good = kit::encodeJPEG(*testPhoto(16, 16), 0.5);
  EXPECT_FALSE(kit::decodeJPEG(good->substr(0, 20))) << "cut off after the header";
}

}  // namespace
