#pragma once

// Pictures that come over the network (the technician's picture): PNG on libpng and JPEG on
// libjpeg-turbo, told apart by their first bytes rather than by what the server calls them.

#include <memory>

#include "kit/foundation/Data.h"
#include "kit/foundation/Image.h"

namespace kit {

// The pixels of a PNG as RGBA, or nullptr when the bytes are no readable PNG, or one so large
// that holding its pixels would be unreasonable for a phone.
std::shared_ptr<Image> decodePNG(const Data& png);

// The pixels of a PNG or a JPEG, whichever the bytes are; nullptr for anything else, and for a
// picture that is cut off or damaged.
std::shared_ptr<Image> decodeImage(const Data& bytes);

}  // namespace kit
