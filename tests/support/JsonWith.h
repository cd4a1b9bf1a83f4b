#pragma once

// Server records for tests: a typical record with a few keys changed.
//
//   order(56, "ORD-56", {{"room", "R9"}, {"patient_phone", nullptr}})   // null removes the key

#include <nlohmann/json.hpp>

namespace testsupport {

// `base` with the keys of `extra` set over it; a null value removes the key.
inline nlohmann::json with(nlohmann::json base, const nlohmann::json& extra) {
  if (extra.is_object()) {
    for (const auto& [key, value] : extra.items()) {
      if (value.is_null()) {
        base.erase(key);
      } else {
        base[key] = value;
      }
    }
  }
  return base;
}

}  // namespace testsupport
