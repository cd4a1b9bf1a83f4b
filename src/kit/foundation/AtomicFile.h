#pragma once

// Writing a file so that a crash or power cut at any moment leaves either the old file or the
// new one, never a torn mixture: the bytes go to a temporary file in the same folder, are
// flushed to the disk, and the temporary file is then renamed over the target.

#include <string>
#include <string_view>

namespace kit {

// Writes `bytes` to `path` atomically, creating missing parent folders. The file is readable by
// its user only (it holds the session and the technician's files). On failure returns
// false with the reason in `error` (when given); the previous file, if any, is untouched.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The prefix of the temporary files writeFileAtomically leaves behind when interrupted, so
// that readers can skip and tidy them: ".<file name>.tmp-".
std::string atomicTempPrefix(const std::string& fileName);

}  // namespace kit
