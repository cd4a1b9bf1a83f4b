/*
 * Shrinks a picture while its pixels arrive, by area averaging in whole-number units, so each
 * arriving pixel adds weighted sums to at most two columns and two rows of the output. The
 * constructor chooses between keeping pixels as they arrive and reducing them, precomputes each
 * arriving column's span, and sizes the sums either for rows in order or for a band. add()
 * accumulates the sums, settleRow turns them into bytes, and finish hands over the picture. For
 * out-of-order input the caller runs setBand, add, pastBand and finishBand once per band. Each
 * buffer is entered in the ledger and taken back at destruction.
 */
#include "kit/net/ReducedPicture.h"

#include <algorithm>
#include <cstring>

namespace kit {

// Along each side, lengths are counted in units of 1 / (eighths x out side) of a picture's pixel:
// an arriving pixel is then 8 x out units long and a pixel of `out` picture side x eighths long,
// both whole numbers. `out` is never larger than the picture at that scale, so an arriving pixel
// covers at most two of `out`'s.
ReducedPicture::ReducedPicture(PixelSize picture, int eighths, PixelSize out, bool rowsInOrder, DecodeLedger& ledger)
    : picture_(picture), eighths_(std::clamp(eighths, 1, 8)), rowsInOrder_(rowsInOrder), ledger_(ledger) {
  // The arriving size rounds up because the last scaled pixel covers what remains: width 1001 at
  // one eighth arrives as 126 pixels.
  arriving_ = {int((int64_t(picture.width) * eighths_ + 7) / 8), int((int64_t(picture.height) * eighths_ + 7) / 8)};
  const bool fits = out.width >= 1 && out.height >= 1 && int64_t(out.width) * 8 <= int64_t(picture.width) * eighths_ &&
                    int64_t(out.height) * 8 <= int64_t(picture.height) * eighths_;
  // Reduction is skipped when out is empty, larger than the exact scaled size, or already equal to
  // the arriving size; the pixels are then kept exactly as they arrive.
  whole_ = !fits || out == arriving_;
  out_ = whole_ ? arriving_ : out;
  // An output pixel spans width x eighths units across and height x eighths down, so this product
  // is the sum of the weights it receives and the divisor of its mean.
  area_ = uint64_t(picture.width) * uint64_t(eighths_) * uint64_t(picture.height) * uint64_t(eighths_);
  pixels_.resize(size_t(out_.width) * size_t(out_.height) * 4);
  if (!whole_) {
    columns_.resize(size_t(arriving_.width));
    for (int x = 0; x < arriving_.width; ++x) columns_[size_t(x)] = spanOf(x, picture.width, out_.width);
    if (rowsInOrder_) sums_.resize(size_t(out_.width) * 4 * 2);
  }
  // counted_ mirrors what went into the ledger, so the destructor takes back exactly that much.
  counted_ = pixels_.size() + columns_.size() * sizeof(Span) + sums_.size() * sizeof(uint64_t);
  ledger_.add(counted_);
}

ReducedPicture::~ReducedPicture() { ledger_.remove(counted_); }

ReducedPicture::Span ReducedPicture::spanOf(int index, int pictureSide, int outSide) const {
  const int64_t length = int64_t(pictureSide) * eighths_;  // of a pixel of `out`
  const int64_t start = int64_t(index) * 8 * outSide;
  // The last arriving pixel is cut at the picture's end. Take width 10 reduced to 4 at full scale:
  // length is 80, and pixel 2 runs from 64 to 96, so first is 0 with weight 16 and rest 16, half
  // to each output column.
  const int64_t end = std::min<int64_t>(int64_t(index + 1) * 8, length) * outSide;
  const int64_t first = start / length;
  const int64_t weight = std::min(end, (first + 1) * length) - start;
  return {int(first), uint32_t(weight), uint32_t(end - start - weight)};
}

int ReducedPicture::rowsPerBand() const {
  if (whole_) return out_.height;
  const size_t row = size_t(out_.width) * 4 * sizeof(uint64_t);
  // An out width of 1000, for example, makes a row of sums 32000 bytes long, so a band holds 98
  // rows.
  return int(std::clamp<size_t>(kBandBytes / row, 1, size_t(out_.height)));
}

void ReducedPicture::setBand(int first, int end) {
  if (whole_ || rowsInOrder_) return;
  firstRow_ = std::clamp(first, 0, out_.height);
  endRow_ = std::clamp(end, firstRow_, out_.height);
  // The old sums leave the ledger before the new ones enter, and shrink_to_fit keeps the memory
  // held in line with what is counted.
  ledger_.remove(sums_.size() * sizeof(uint64_t));
  counted_ -= sums_.size() * sizeof(uint64_t);
  sums_.assign(size_t(endRow_ - firstRow_) * size_t(out_.width) * 4, 0);
  sums_.shrink_to_fit();
  ledger_.add(sums_.size() * sizeof(uint64_t));
  counted_ += sums_.size() * sizeof(uint64_t);
}

void ReducedPicture::add(int y, int x0, int step, int count, const uint8_t* rgba) {
  if (y < 0 || y >= arriving_.height || x0 < 0 || x0 >= arriving_.width || step < 1 || count < 1) return;
  // count is cut so the last column stays inside the row: width 10, x0 3 and step 4 give 2 pixels,
  // at columns 3 and 7.
  count = std::min(count, (arriving_.width - x0 + step - 1) / step);
  if (whole_) {
    uint8_t* row = &pixels_[size_t(y) * size_t(out_.width) * 4];
    if (step == 1) {
      std::memcpy(row + size_t(x0) * 4, rgba, size_t(count) * 4);
      return;
    }
    for (int i = 0, x = x0; i < count; ++i, x += step) std::memcpy(row + size_t(x) * 4, rgba + size_t(i) * 4, 4);
    return;
  }
  const Span rows = spanOf(y, picture_.height, out_.height);
  uint64_t* sums[2] = {nullptr, nullptr};
  const size_t rowLength = size_t(out_.width) * 4;
  if (rowsInOrder_) {
    // Rows arrive in order, so the two rows held are always first and first + 1. These differ in
    // parity and never share a slot.
    settleRowsBefore(rows.first);  // rows above the first this one covers are complete
    sums[0] = &sums_[size_t(rows.first & 1) * rowLength];
    if (rows.first + 1 < out_.height) sums[1] = &sums_[size_t((rows.first + 1) & 1) * rowLength];
  } else {
    for (int i = 0; i < 2; ++i) {
      const int row = rows.first + i;
      // Rows outside the band are dropped; a later reading of the picture adds them.
      if (row >= firstRow_ && row < endRow_) sums[i] = &sums_[size_t(row - firstRow_) * rowLength];
    }
  }
  const uint64_t weights[2] = {rows.weight, rows.rest};
  for (int i = 0; i < 2; ++i) {
    // A row is skipped when it lies past the bottom or its weight is zero, as when the arriving
    // row ends exactly on an output row's edge.
    if (!sums[i] || weights[i] == 0) continue;
    uint64_t* into = sums[i];
    const uint64_t rowWeight = weights[i];
    for (int n = 0, x = x0; n < count; ++n, x += step) {
      const Span& column = columns_[size_t(x)];
      const uint8_t* p = rgba + size_t(n) * 4;
      uint64_t* cell = into + size_t(column.first) * 4;
      const uint64_t w = rowWeight * column.weight;
      cell[0] += w * p[0];
      cell[1] += w * p[1];
      cell[2] += w * p[2];
      cell[3] += w * p[3];
      if (column.rest != 0) {
        const uint64_t r = rowWeight * column.rest;
        cell[4] += r * p[0];
        cell[5] += r * p[1];
        cell[6] += r * p[2];
        cell[7] += r * p[3];
      }
    }
  }
}

void ReducedPicture::settleRow(int row, uint64_t* sums) {
  uint8_t* out = &pixels_[size_t(row) * size_t(out_.width) * 4];
  // Adding half the area before dividing rounds to the nearest byte.
  for (size_t i = 0; i < size_t(out_.width) * 4; ++i) out[i] = uint8_t((sums[i] + area_ / 2) / area_);
}

void ReducedPicture::settleRowsBefore(int end) {
  const size_t rowLength = size_t(out_.width) * 4;
  for (; firstRow_ < end; ++firstRow_) {
    uint64_t* held = &sums_[size_t(firstRow_ & 1) * rowLength];
    settleRow(firstRow_, held);
    // The slot is cleared because the row two further down reuses it.
    std::fill(held, held + rowLength, 0);
  }
}

bool ReducedPicture::pastBand(int y) const {
  if (whole_ || rowsInOrder_ || endRow_ >= out_.height) return false;
  // Output rows only grow with y, so once this row starts past the band every later one does too.
  return spanOf(y, picture_.height, out_.height).first >= endRow_;
}

void ReducedPicture::finishBand() {
  if (whole_ || rowsInOrder_) return;
  const size_t rowLength = size_t(out_.width) * 4;
  for (int row = firstRow_; row < endRow_; ++row) settleRow(row, &sums_[size_t(row - firstRow_) * rowLength]);
  setBand(endRow_, endRow_);
}

std::shared_ptr<Image> ReducedPicture::finish() {
  // Rows still held are settled here. Out of order, the band passes have already written them.
  // pixels_ is moved out, so this runs once.
  if (!whole_ && rowsInOrder_) settleRowsBefore(out_.height);
  return Image::pixels(out_.width, out_.height, std::move(pixels_));
}

}  // namespace kit
