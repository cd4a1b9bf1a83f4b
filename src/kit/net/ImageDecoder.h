#pragma once

// Pictures that come over the network (the technician's picture): PNG on libpng and JPEG on
// libjpeg-turbo, told apart by their first bytes rather than by what the server calls them.
//
// A picture's header says how large it is before any pixel is read, and a few bytes can claim
// 65,500 x 65,500: every decoder here reads the header first and refuses a picture beyond
// pictureSizeAllowed() before it allocates anything for the pixels. A caller that shows the
// picture small passes the side it shows it at, in pixels, and gets it reduced while it is
// decoded (a JPEG by libjpeg-turbo's scaled decoding, which never holds the full size), so a
// 12-megapixel photo in a 60-point circle costs a few hundred kilobytes, not 48 MB.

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

// The smallest of the reductions 1/`factor` (factor 1, 2, 4 or 8) that keeps the shorter side
// of a `width` x `height` picture at least `shownSide` pixels; 1 when `shownSide` is 0 or less.
int reductionFor(int64_t width, int64_t height, int shownSide);

// The pixels of a PNG as RGBA, or nullptr when the bytes are no readable PNG or one larger than
// pictureSizeAllowed(). `shownSide`: see decodeImage.
std::shared_ptr<Image> decodePNG(const Data& png, int shownSide = 0);

// The pixels of a PNG or a JPEG, whichever the bytes are; nullptr for anything else, for a
// picture that is cut off or damaged, and for one larger than pictureSizeAllowed(). With a
// `shownSide` (pixels) the picture comes reduced by a power of two as far as its shorter side
// stays at least that long; 0 keeps the full size.
std::shared_ptr<Image> decodeImage(const Data& bytes, int shownSide = 0);

}  // namespace kit
