#pragma once

// Pictures that come over the network (the technician's picture): PNG on libpng and JPEG on
// libjpeg-turbo, told apart by their first bytes rather than by what the server calls them.
//
// A picture's header says how large it is before any pixel is read, and a few bytes can claim
// 65,500 x 65,500: every decoder here reads the header first and refuses a picture beyond
// pictureSizeAllowed() before it allocates anything for the pixels.
//
// A caller that shows the picture small passes the side of the square it fills, in pixels, and
// gets the picture at the size it is shown, never held whole: a JPEG through libjpeg-turbo's
// scaled decoding (by 2, 4 or 8), then averaged further as its rows come; a PNG averaged as it
// is read. A progressive JPEG sends each block's coefficients over several scans, and libjpeg
// would hold every coefficient of the picture between them (128 bytes a block: 70 MB for
// 8192 x 1439 in full colour); here the coefficients are kept only as far as the scale drawn
// needs them (JPEGCoefficients.h), and only for a band of rows at a time when even that would
// be more than a few megabytes. A picture of any shape within the bounds costs a few megabytes
// at the dashboard's 180-pixel circle besides the picture given (which is itself at most 180 x
// 8192 pixels, 5.9 MB), not tens or hundreds.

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

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The size a `width` x `height` picture is shown at when it fills a square of `shownSide`
// pixels (cropped to it, as the dashboard's circle shows it): its shorter side `shownSide`, its
// longer in proportion. Its own size when `shownSide` is 0 or less, or when its shorter side is
// no longer than `shownSide` (it is never enlarged).
PixelSize shownSize(int64_t width, int64_t height, int shownSide);

// What a decoding held at most at once, in bytes: its own buffers and those of the library it
// decodes with (libpng with zlib, or libjpeg), the picture it gives included; and how many times
// it read the picture through (more than once when it kept a band of rows at a time). For
// measuring.
struct DecodeMemory {
  size_t peakBytes = 0;
  int readings = 0;
};

// The pixels of a PNG as RGBA, or nullptr when the bytes are no readable PNG or one larger than
// pictureSizeAllowed(). `shownSide`, `memory`: see decodeImage.
std::shared_ptr<Image> decodePNG(const Data& png, int shownSide = 0, DecodeMemory* memory = nullptr);

// The pixels of a PNG or a JPEG, whichever the bytes are; nullptr for anything else, for a
// picture that is cut off or damaged, and for one larger than pictureSizeAllowed(). With a
// `shownSide` (pixels) the picture comes at shownSize() (a progressive JPEG whose shown size
// would need too much of its coefficients may come a little smaller: see JPEG.h); 0 keeps the
// full size. `memory`, when given, is told what the decoding held at most.
std::shared_ptr<Image> decodeImage(const Data& bytes, int shownSide = 0, DecodeMemory* memory = nullptr);

}  // namespace kit
