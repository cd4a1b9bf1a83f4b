#pragma once

// JPEG on libjpeg-turbo: photos are compressed before they are uploaded, and a picked file is
// read back into pixels.

#include <memory>
#include <optional>

#include "kit/foundation/Data.h"
#include "kit/foundation/Image.h"
#include "kit/net/ImageDecoder.h"

namespace kit {

// Compresses a pixel image (RGBA; alpha is dropped) at `quality` 0...1, mapped onto libjpeg's
// 1...100. Nothing for a named image, an empty one, or pixels that do not match the size.
std::optional<Data> encodeJPEG(const Image& image, double quality);

// The pixels of a JPEG as RGBA (alpha 255), or nullptr when the bytes are no readable JPEG (a
// warning of damaged or missing data counts), one of more than 500 scans, or one whose header
// claims a picture larger than pictureSizeAllowed() (ImageDecoder.h), which is refused before
// anything is allocated for it. With a `shownSide` (pixels) it comes at shownSize()
// (ImageDecoder.h): libjpeg-turbo decodes it at a half, a quarter or an eighth, and the rows are
// averaged further as they come. A JPEG of several scans (a progressive one) keeps only the
// coefficients that scale needs (JPEGCoefficients.h), a band of rows at a time when the whole
// picture's would pass kBandBytes. Where the bands would be read too many times, the picture is
// read without its refinement scans (the last bits of its finer detail lost: a progressive strip
// of 8192 x 300 in full colour then differs from the full picture by 1.5 of 255 on average,
// instead of under 1), and failing that at the next smaller scale, smaller than shown.
// `memory`: see decodeImage.
std::shared_ptr<Image> decodeJPEG(const Data& jpeg, int shownSide = 0, DecodeMemory* memory = nullptr);

}  // namespace kit
