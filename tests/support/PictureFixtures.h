#pragma once

// Large pictures made in code, so that nothing big is committed: each row is drawn as it is
// written, and a 50-megapixel fixture never exists whole in memory. The JPEGs are written by
// libjpeg (baseline or progressive), the PNGs by libpng (plain or Adam7-interlaced).

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kit/foundation/Data.h"

namespace fixtures {

// The colour at (x, y) of a `width` x `height` picture: soft gradients and waves, as a photo's
// sky and walls are, with a little grain when `grain` (a photo's noise, which is what makes a
// JPEG large).
inline void pixel(int x, int y, int width, int height, bool grain, uint8_t rgb[3]) {
  // Triangle waves rather than sines: the tests draw tens of millions of these.
  auto wave = [](int t, int period) { return std::abs(t % period - period / 2) * 2 * 64 / period - 32; };
  int r = 40 + 170 * x / width + wave(y * 3, 1450);
  int g = 60 + 120 * y / height + wave(x + y, 1400);
  int b = 200 - int(150 * int64_t(x) * y / (int64_t(width) * height)) + wave(x * 2, 600);
  if (grain) {
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 2246822519u;
    h ^= h >> 15;
    const int n = int(h & 15) - 8;
    r += n;
    g += n;
    b += n;
  }
  auto clamp = [](int c) { return uint8_t(c < 0 ? 0 : c > 255 ? 255 : c); };
  rgb[0] = clamp(r);
  rgb[1] = clamp(g);
  rgb[2] = clamp(b);
}

// The grey jpegOf() writes for a colour.
inline uint8_t greyOf(const uint8_t rgb[3]) { return uint8_t((rgb[0] * 77 + rgb[1] * 150 + rgb[2] * 29) >> 8); }

// How a JPEG samples its colour: every pixel (4:4:4), every other column (4:2:2), every other
// column and row (4:2:0, as cameras write), or no colour at all (one grey component).
enum class Chroma { full, halvedAcross, halved, none };

struct JPEGOptions {
  bool progressive = false;
  bool grain = true;
  int quality = 85;
  Chroma chroma = Chroma::halved;
};

// A `width` x `height` JPEG written a row at a time.
inline kit::Data jpegOf(int width, int height, JPEGOptions options = {}) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  const bool grey = options.chroma == Chroma::none;
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (!grey) {
    // libjpeg's defaults sample the luma twice each way (4:2:0); the chroma components stay at 1.
    cinfo.comp_info[0].h_samp_factor = options.chroma == Chroma::full ? 1 : 2;
    cinfo.comp_info[0].v_samp_factor = options.chroma == Chroma::halved ? 2 : 1;
  }
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &row[size_t(x) * 3];
      pixel(x, y, width, height, options.grain, p);
      if (grey) row[size_t(x)] = greyOf(p);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  kit::Data bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

struct PNGOptions {
  bool interlaced = false;
  bool grain = false;
  bool alpha = false;  // RGBA, the alpha a diagonal ramp
};

// `png` writes what it makes at the end of `bytes`.
inline void writePNGInto(png_structp png, kit::Data& bytes) {
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<kit::Data*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
}

// A `width` x `height` 8-bit RGB (or RGBA) PNG written a row at a time (an interlaced one row
// by row once per pass, as libpng asks).
inline kit::Data pngOf(int width, int height, PNGOptions options = {}) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  kit::Data bytes;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  writePNGInto(png, bytes);
  const int channels = options.alpha ? 4 : 3;
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               options.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);  // the fixtures' bytes do not matter, the time to make them does
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  std::vector<uint8_t> row(size_t(width) * channels);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      // libpng takes every row in every pass and uses those of the pass: only they are drawn.
      const bool inPass =
          !options.interlaced || ((y - int(PNG_PASS_START_ROW(pass))) >= 0 &&
                                  (y - int(PNG_PASS_START_ROW(pass))) % (1 << PNG_PASS_ROW_SHIFT(pass)) == 0);
      for (int x = 0; inPass && x < width; ++x) {
        uint8_t* p = &row[size_t(x) * channels];
        pixel(x, y, width, height, options.grain, p);
        if (options.alpha) p[3] = uint8_t((x + y) * 255 / (width + height));
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// The picture pixel() draws, `width` x `height` (in grey when `grey`), as it looks at `outWidth`
// x `outHeight` (RGBA, opaque): each pixel the mean of the area of the picture it covers, as a
// decoder that reduces the picture should give it.
inline std::vector<uint8_t> drawnAt(int width, int height, int outWidth, int outHeight, bool grain, bool grey = false) {
  // Along each side a picture's pixel is `out` units long and a pixel of `out` the picture's
  // side: a picture's pixel covers at most two of `out`'s.
  struct Share {
    int first;
    double weight, rest;
  };
  auto shareOf = [](int index, int side, int outSide) {
    const int64_t start = int64_t(index) * outSide, end = start + outSide;
    const int64_t first = start / side;
    const int64_t weight = std::min(end, (first + 1) * side) - start;
    return Share{int(first), double(weight), double(end - start - weight)};
  };
  std::vector<Share> columns;
  for (int x = 0; x < width; ++x) columns.push_back(shareOf(x, width, outWidth));
  std::vector<double> sums(size_t(outWidth) * size_t(outHeight) * 3, 0);
  for (int y = 0; y < height; ++y) {
    const Share row = shareOf(y, height, outHeight);
    for (int x = 0; x < width; ++x) {
      uint8_t rgb[3];
      pixel(x, y, width, height, grain, rgb);
      if (grey) rgb[0] = rgb[1] = rgb[2] = greyOf(rgb);
      const Share& column = columns[size_t(x)];
      const int rows[2] = {row.first, row.first + 1}, cols[2] = {column.first, column.first + 1};
      const double rowWeights[2] = {row.weight, row.rest}, colWeights[2] = {column.weight, column.rest};
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
          const double w = rowWeights[i] * colWeights[j];
          if (w == 0) continue;
          double* cell = &sums[(size_t(rows[i]) * size_t(outWidth) + size_t(cols[j])) * 3];
          for (int c = 0; c < 3; ++c) cell[c] += w * rgb[c];
        }
      }
    }
  }
  const double area = double(width) * double(height);
  std::vector<uint8_t> out(size_t(outWidth) * size_t(outHeight) * 4, 255);
  for (size_t i = 0, o = 0; i < sums.size(); i += 3, o += 4) {
    for (int c = 0; c < 3; ++c) out[o + size_t(c)] = uint8_t(std::min(255.0, sums[i + size_t(c)] / area + 0.5));
  }
  return out;
}

// How far two pictures of the same size are apart, channel by channel.
struct Difference {
  int largest = 0;
  double mean = 0;
};

inline Difference differenceOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  double sum = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const int diff = std::abs(int(a[i]) - int(b[i]));
    d.largest = std::max(d.largest, diff);
    sum += diff;
  }
  d.mean = a.empty() ? 0 : sum / double(a.size());
  return d;
}

}  // namespace fixtures
