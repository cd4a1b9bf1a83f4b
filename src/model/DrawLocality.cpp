/*
 * Maps each locality to its code, and builds the fixed list of codes once.
 */
#include "model/DrawLocality.h"

const char* valueOf(DrawLocality locality) {
  switch (locality) {
    case DrawLocality::LAM: return "LAM";
    case DrawLocality::LH: return "LH";
    case DrawLocality::RAM: return "RAM";
    case DrawLocality::RH: return "RH";
    case DrawLocality::OTHER: return "OTHER";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer; it gives
  // the empty text.
  return "";
}

const std::vector<std::string>& drawLocalityCodes() {
  // Built once on the first call through valueOf, so the list and the single codes cannot
  // disagree; the reference stays valid for the process.
  static const std::vector<std::string> codes = {valueOf(DrawLocality::LAM), valueOf(DrawLocality::LH),
                                                 valueOf(DrawLocality::RAM), valueOf(DrawLocality::RH),
                                                 valueOf(DrawLocality::OTHER)};
  return codes;
}
