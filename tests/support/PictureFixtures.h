#pragma once

// Large pictures made in code, so that nothing big is committed: each row is drawn as it is
// written, and a 50-megapixel fixture never exists whole in memory. The JPEGs are written by
// libjpeg (baseline or progressive), the PNGs by libpng (plain or Adam7-interlaced).

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <png.h>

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

struct JPEGOptions {
  bool progressive = false;
  bool grain = true;
  int quality = 85;
  bool chromaHalved = true;  // 4:2:0, as cameras write; false: 4:4:4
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
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (!options.chromaHalved) {
    for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  }
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) pixel(x, y, width, height, options.grain, &row[size_t(x) * 3]);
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

}  // namespace fixtures
