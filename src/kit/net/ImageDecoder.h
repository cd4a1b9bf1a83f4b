#pragma once

// Pictures that come over the network (the technician's picture): PNG on libpng and JPEG on
// libjpeg-turbo, told apart by their first bytes rather than by what the server calls them.
//
// A picture's header says how large it is before any pixel is read, and a few bytes can claim
// 65,500 x 65,500: every decoder here reads the header first and refuses a picture beyond
// pictureSizeAllowed() before it allocates anything for the pixels.
//
// A caller that shows the picture small passes the side it shows it at, in pixels, and gets it
// reduced while it is decoded, never held at its full size: a JPEG through libjpeg-turbo's
// scaled decoding (by 2, 4 or 8; at an eighth only each block's mean is needed, so a progressive
// JPEG keeps that alone rather than every coefficient of the picture), then averaged further as
// its rows come; a PNG read a row at a time and averaged as it is read. A 50-megapixel picture in
// a 180-pixel circle costs a few megabytes, not 200.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kit/foundation/Data.h"
#include "kit/foundation/Image.h"

namespace kit {

// The largest picture decoded: 8,192 pixels on its longer side and 50 megapixels in all
// (a 48-megapixel phone photo passes; 200 MB of RGBA at most, before any reduction). Nothing a
// phone screen of 1,170 x 2,532 pixels shows needs more.
inline constexpr int64_t kMaxPictureSide = 8192;
inline constexpr int64_t kMaxPicturePixels = 50'000'000;
bool pictureSizeAllowed(int64_t width, int64_t height);

// The largest reduction: a picture of the largest side shown at 32 pixels.
inline constexpr int kMaxReduction = 256;

// The greatest of the reductions 1/`factor` (factor a power of two, at most kMaxReduction) that
// keeps the shorter side of a `width` x `height` picture at least `shownSide` pixels, so the
// picture comes at between once and twice the size it is shown at; 1 when `shownSide` is 0 or
// less.
int reductionFor(int64_t width, int64_t height, int shownSide);

// What a decoding held at most at once, in bytes: its own buffers and those of the library it
// decodes with (libpng with zlib, or libjpeg), the picture it gives included. For measuring.
struct DecodeMemory {
  size_t peakBytes = 0;
};

// The pixels of a PNG as RGBA, or nullptr when the bytes are no readable PNG or one larger than
// pictureSizeAllowed(). `shownSide`, `memory`: see decodeImage.
std::shared_ptr<Image> decodePNG(const Data& png, int shownSide = 0, DecodeMemory* memory = nullptr);

// The pixels of a PNG or a JPEG, whichever the bytes are; nullptr for anything else, for a
// picture that is cut off or damaged, and for one larger than pictureSizeAllowed(). With a
// `shownSide` (pixels) the picture comes reduced by reductionFor(); 0 keeps the full size.
// `memory`, when given, is told what the decoding held at most.
std::shared_ptr<Image> decodeImage(const Data& bytes, int shownSide = 0, DecodeMemory* memory = nullptr);

}  // namespace kit
