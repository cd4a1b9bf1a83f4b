#pragma once

// JPEG on libjpeg-turbo: photos are compressed before they are uploaded, and a picked file is
// read back into pixels.

#include <memory>
#include <optional>

#include "kit/foundation/Data.h"
#include "kit/foundation/Image.h"

namespace kit {

// Compresses a pixel image (RGBA; alpha is dropped) at `quality` 0...1, mapped onto libjpeg's
// 1...100. Nothing for a named image, an empty one, or pixels that do not match the size.
std::optional<Data> encodeJPEG(const Image& image, double quality);

// The pixels of a JPEG as RGBA (alpha 255), or nullptr when the bytes are no readable JPEG or
// its header claims a picture larger than pictureSizeAllowed() (ImageDecoder.h), which is
// refused before anything is allocated for it. With a `shownSide` (pixels) libjpeg-turbo
// decodes it reduced by 2, 4 or 8 as far as its shorter side stays at least that long.
std::shared_ptr<Image> decodeJPEG(const Data& jpeg, int shownSide = 0);

}  // namespace kit
