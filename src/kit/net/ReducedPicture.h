#pragma once

// The pieces the picture decoders share (ImageDecoder.cpp, JPEG.cpp): a count of what a
// decoding holds, and a picture reduced while its pixels arrive, so that a large picture shown
// small is never held at its full size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/foundation/Image.h"
#include "kit/net/ImageDecoder.h"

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

// The most a decoding keeps of the sums of a picture whose pixels come out of order, and of the
// coefficients of a JPEG whose scans each cover the whole picture (JPEG.cpp): beyond it the
// picture is read again for each band of rows.
inline constexpr size_t kBandBytes = 3 * 1024 * 1024;

// A `picture` (width x height pixels) reduced to `out` by averaging areas: each pixel of `out`
// is the mean of the part of the picture it covers, a pixel that straddles two of them shared
// by what it covers of each. The pixels arrive at `eighths` / 8 of the picture's size (libjpeg's
// scaled decoding: 1, 2 or 4; 8 when they come one for one), the last column and row of that
// scale covering what remains of the picture; `out` is no larger than that scale's size.
//
// When `rowsInOrder` (every pixel of a row arrives before any of a later row: a plain PNG, a
// JPEG) two rows of sums are held; otherwise (an interlaced PNG's passes) the sums of a band of
// rows of `out` (setBand), and the picture is read once per band.
class ReducedPicture {
 public:
  ReducedPicture(PixelSize picture, int eighths, PixelSize out, bool rowsInOrder, DecodeLedger& ledger);
  ~ReducedPicture();
  ReducedPicture(const ReducedPicture&) = delete;
  ReducedPicture& operator=(const ReducedPicture&) = delete;

  // The size the pixels arrive at, and the size they are reduced to (`out`, or the arriving size
  // when `out` was larger than the picture at that scale).
  PixelSize arriving() const { return arriving_; }
  PixelSize size() const { return out_; }

  // Out of order: the rows of `out` whose sums fit kBandBytes, at least one.
  int rowsPerBand() const;
  // Out of order: the rows of `out` that the pixels added from now on count for, [first, end).
  void setBand(int first, int end);

  // `count` RGBA pixels of arriving row `y`, at columns x0, x0 + step, x0 + 2 * step, ...
  void add(int y, int x0, int step, int count, const uint8_t* rgba);
  // Out of order: whether arriving row `y`, and so every row below it, falls below the band's
  // rows and adds nothing to them (never in the last band).
  bool pastBand(int y) const;
  // Out of order: the band's rows are complete (after each reading of the picture).
  void finishBand();
  // The reduced picture, once every pixel has arrived (once).
  std::shared_ptr<Image> finish();

 private:
  // Where an arriving pixel (column or row) falls in `out`: the first pixel it covers and how
  // much of it; the rest of it covers the next.
  struct Span {
    int first;
    uint32_t weight, rest;
  };
  Span spanOf(int index, int pictureSide, int outSide) const;
  void settleRow(int row, uint64_t* sums);
  // In order: the averages of the rows held above `end`, into the picture; their sums cleared.
  void settleRowsBefore(int end);

  PixelSize picture_, arriving_, out_;
  int eighths_;
  bool rowsInOrder_, whole_;
  uint64_t area_;  // the weight of each pixel of `out`
  DecodeLedger& ledger_;
  std::vector<uint8_t> pixels_;
  std::vector<Span> columns_;
  std::vector<uint64_t> sums_;  // in order: two rows, by parity; otherwise: the band's rows
  int firstRow_ = 0;            // in order: the lower row held; otherwise: the band's first
  int endRow_ = 0;              // otherwise: the band's end
  size_t counted_ = 0;
};

}  // namespace kit
