#pragma once

// Bytes: request and reply bodies, files, label data. A std::string holds bytes of any value,
// including zero, and converts to text without a copy when the bytes are text.

#include <string>

namespace kit {

using Data = std::string;

}  // namespace kit
