#pragma once

// The decimal text of a double as the platform writes it by default: the shortest text that
// reads back to the same double, always with at least one digit after the point.
//
//   45 -> "45.0"   0 -> "0.0"   -0.0 -> "-0.0"   -33.81575 -> "-33.81575"   0.1 -> "0.1"
//
// Magnitudes from 0.0001 up to 2^54 (about 1.8e16) are written positionally. Smaller and larger
// magnitudes switch to exponent form, again shortest: 0.00001 -> "1e-05", 1e20 -> "1e+20",
// 1.5e-7 -> "1.5e-07" (a position never reaches those, but counts and odd server values may).
// Not-a-number is "nan"; infinities are "inf" and "-inf".

#include <string>

namespace kit {

std::string decimalText(double value);

}  // namespace kit
