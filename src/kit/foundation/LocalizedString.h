#pragma once

// The application ships no translations: a localizable text's key is its English text, so the
// lookup returns the key ("cancel" stays "cancel").

#include <string>
#include <string_view>

namespace kit {

inline std::string localizedString(std::string_view key) { return std::string(key); }

}  // namespace kit
