#pragma once

// The pieces the picture decoders share (ImageDecoder.cpp, JPEG.cpp): a count of what a
// decoding holds, and a picture reduced while its pixels arrive, so that a large picture shown
// small is never held at its full size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/foundation/Image.h"

namespace kit {

// The bytes a decoding holds now and at most: its own buffers and the libraries' (libpng with
// zlib, libjpeg), each counted as it is allocated and freed.
class DecodeLedger {
 public:
  void add(size_t bytes) {
    now_ += bytes;
    if (now_ > peak_) peak_ = now_;
  }
  void remove(size_t bytes) { now_ -= bytes < now_ ? bytes : now_; }
  size_t peak() const { return peak_; }

 private:
  size_t now_ = 0;
  size_t peak_ = 0;
};

// A `width` x `height` RGBA picture reduced by `factor`: each factor x factor block of pixels
// averaged into one (the blocks of the last row and column may be smaller); factor 1 keeps every
// pixel as it comes. When `rowsInOrder` (every pixel of a row arrives before any of a later row:
// a plain PNG, a JPEG) only one reduced row of sums is held; otherwise (an interlaced PNG's
// passes) the sums of the whole reduced picture are.
class ReducedPicture {
 public:
  ReducedPicture(int width, int height, int factor, bool rowsInOrder, DecodeLedger& ledger);
  ~ReducedPicture();
  ReducedPicture(const ReducedPicture&) = delete;
  ReducedPicture& operator=(const ReducedPicture&) = delete;

  int width() const { return outWidth_; }
  int height() const { return outHeight_; }

  // `count` RGBA pixels of row `y`, at columns x0, x0 + step, x0 + 2 * step, ...
  void add(int y, int x0, int step, int count, const uint8_t* rgba);
  // The reduced picture, once every pixel has arrived (once).
  std::shared_ptr<Image> finish();

 private:
  // The averages of reduced row `row` from its sums (at `sums`), into the picture.
  void settleRow(int row, uint32_t* sums);

  int width_, height_, factor_;
  bool rowsInOrder_;
  int outWidth_, outHeight_;
  DecodeLedger& ledger_;
  std::vector<uint8_t> out_;
  std::vector<uint32_t> sums_;
  int sumsRow_ = -1;  // in order: the reduced row the sums hold
  size_t counted_ = 0;
};

}  // namespace kit
