#pragma once

// Writing a file so that a crash or power cut at any moment leaves either the old file or the
// new one, never a torn mixture: the bytes go to a temporary file in the same folder, are
// flushed to the disk, and the temporary file is then renamed over the target.

#include <string>
#include <string_view>

#include "kit/foundation/Result.h"

namespace kit {

// Writes `bytes` to `path` atomically, creating missing parent folders. The file is readable by
// its user only (it holds the session and the technician's files). On failure the reason
// comes back and the previous file, if any, is untouched.
Result<void> writeFileAtomically(const std::string& path, std::string_view bytes);

// The prefix of the temporary files writeFileAtomically leaves behind when interrupted, so
// that readers can skip and tidy them: ".<file name>.tmp-".
std::string atomicTempPrefix(const std::string& fileName);

}  // namespace kit
