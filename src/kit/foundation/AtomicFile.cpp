/*
 * Writes a file through a uniquely named temporary file beside it. The bytes are written in full,
 * flushed, closed and then renamed over the target, and the folder is flushed last. Every failure
 * up to and including the rename removes the temporary file and returns the reason.
 */
#include "kit/foundation/AtomicFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kit {
namespace {

std::string errnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string atomicTempPrefix(const std::string& fileName) { return "." + fileName + ".tmp-"; }

Result<void> writeFileAtomically(const std::string& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  if (target.filename().empty()) return failure("not a file path: " + path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return failure("cannot create " + folder.string() + ": " + ec.message());

  // mkstemp replaces the trailing XXXXXX with a unique suffix in place and needs a writable
  // NUL-terminated buffer, hence the copy into a vector.
  std::string temp = (folder / (atomicTempPrefix(target.filename().string()) + "XXXXXX")).string();
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return failure(errnoText("cannot create a temporary file in", folder.string()));
  temp = name.data();
  auto abandon = [&](const std::string& why) -> Result<void> {
    ::close(fd);
    ::unlink(temp.c_str());
    return failure(why);
  };

  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero would make no progress, so it ends the attempt just as an error
    // does.
    if (n <= 0) return abandon(errnoText("cannot write", temp));
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon(errnoText("cannot flush", temp));
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return failure(errnoText("cannot close", temp));
  }
  // rename swaps the target in a single step only within one filesystem, which is why the
  // temporary file is made in the target's own folder.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = errnoText("cannot replace", path);
    ::unlink(temp.c_str());
    return failure(why);
  }
  // The rename itself is durable only once the folder is flushed.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace kit
