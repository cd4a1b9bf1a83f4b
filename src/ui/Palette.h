#pragma once

// The application's own colours by name. A screen names a colour here rather than writing its
// components, so a colour used in many places stays one value.
//
//   btnSubmit = makeButton("Submit", Palette::brandBlue());
//
// The theme's cyan and pink are themeCyanColor() and themePinkColor() (model/SharedState.h);
// the platform's named colours (kit::Color::systemGreen(), ...) are used as they are.

#include "kit/foundation/Color.h"

namespace Palette {

// The blue of confirming buttons (Submit, Update, Map, Accept Route), links and order status
// texts: sRGB 20/133/201.
inline kit::Color brandBlue() { return kit::Color::rgb(20, 133, 201); }

}  // namespace Palette
