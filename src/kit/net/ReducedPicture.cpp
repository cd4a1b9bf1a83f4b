#include "kit/net/ReducedPicture.h"

#include <algorithm>
#include <cstring>

namespace kit {

ReducedPicture::ReducedPicture(int width, int height, int factor, bool rowsInOrder, DecodeLedger& ledger)
    : width_(width),
      height_(height),
      factor_(std::max(factor, 1)),
      rowsInOrder_(rowsInOrder),
      outWidth_((width + factor_ - 1) / factor_),
      outHeight_((height + factor_ - 1) / factor_),
      ledger_(ledger) {
  out_.resize(size_t(outWidth_) * size_t(outHeight_) * 4);
  if (factor_ > 1) sums_.resize(size_t(outWidth_) * 4 * (rowsInOrder_ ? 1 : size_t(outHeight_)));
  counted_ = out_.size() + sums_.size() * sizeof(uint32_t);
  ledger_.add(counted_);
}

ReducedPicture::~ReducedPicture() { ledger_.remove(counted_); }

void ReducedPicture::add(int y, int x0, int step, int count, const uint8_t* rgba) {
  if (y < 0 || y >= height_ || x0 < 0 || x0 >= width_ || step < 1) return;
  count = std::min(count, (width_ - x0 + step - 1) / step);
  if (factor_ == 1) {
    uint8_t* row = &out_[size_t(y) * size_t(width_) * 4];
    if (step == 1) {
      std::memcpy(row + size_t(x0) * 4, rgba, size_t(count) * 4);
      return;
    }
    for (int i = 0, x = x0; i < count; ++i, x += step) std::memcpy(row + size_t(x) * 4, rgba + size_t(i) * 4, 4);
    return;
  }
  const int outRow = y / factor_;
  uint32_t* sums = sums_.data();
  if (rowsInOrder_) {
    if (outRow != sumsRow_) {
      if (sumsRow_ >= 0) settleRow(sumsRow_, sums);
      sumsRow_ = outRow;
    }
  } else {
    sums += size_t(outRow) * size_t(outWidth_) * 4;
  }
  // Pixels walk across the reduced columns: the column changes every factor / step pixels.
  int x = x0;
  for (int i = 0; i < count; ++i, x += step) {
    uint32_t* cell = sums + size_t(x / factor_) * 4;
    const uint8_t* p = rgba + size_t(i) * 4;
    cell[0] += p[0];
    cell[1] += p[1];
    cell[2] += p[2];
    cell[3] += p[3];
  }
}

void ReducedPicture::settleRow(int row, uint32_t* sums) {
  const uint32_t rows = uint32_t(std::min(factor_, height_ - row * factor_));
  uint8_t* out = &out_[size_t(row) * size_t(outWidth_) * 4];
  for (int column = 0; column < outWidth_; ++column) {
    const uint32_t count = rows * uint32_t(std::min(factor_, width_ - column * factor_));
    for (int c = 0; c < 4; ++c) {
      uint32_t& sum = sums[size_t(column) * 4 + size_t(c)];
      out[size_t(column) * 4 + size_t(c)] = uint8_t((sum + count / 2) / count);
      if (rowsInOrder_) sum = 0;
    }
  }
}

std::shared_ptr<Image> ReducedPicture::finish() {
  if (factor_ > 1) {
    if (rowsInOrder_) {
      if (sumsRow_ >= 0) settleRow(sumsRow_, sums_.data());
      sumsRow_ = -1;
    } else {
      for (int row = 0; row < outHeight_; ++row) settleRow(row, &sums_[size_t(row) * size_t(outWidth_) * 4]);
    }
  }
  return Image::pixels(outWidth_, outHeight_, std::move(out_));
}

}  // namespace kit
