/*
 * Opens a named file without blocking and uses fstat to check that it is a regular file within the
 * bound before any byte is read. It then reads in 64 KB chunks and refuses once the bytes would
 * pass the bound. A FileRefusal carries the reason with the errno, mode or size that goes with it,
 * and describe turns it into message text.
 */
#include "kit/foundation/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kit {
namespace {

FileRefusal refusal(FileRefusal::Reason reason, int error = 0) {
  FileRefusal r;
  r.reason = reason;
  r.error = error;
  return r;
}

}  // namespace

const char* fileKindName(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "another kind of file";
}

std::string byteBoundText(int64_t bytes) {
  constexpr int64_t kKB = 1024, kMB = 1024 * 1024;
  // Only whole multiples get a unit: 1048576 gives "1 MB", 4096 gives "4 KB", and 1536 stays "1536
  // bytes".
  if (bytes >= kMB && bytes % kMB == 0) return std::to_string(bytes / kMB) + " MB";
  if (bytes >= kKB && bytes % kKB == 0) return std::to_string(bytes / kKB) + " KB";
  return std::to_string(bytes) + " bytes";
}

std::string FileRefusal::describe(int64_t maxBytes) const {
  switch (reason) {
    case Reason::missing: return "does not exist";
    case Reason::cannotOpen: return std::string("cannot be opened (") + std::strerror(error) + ")";
    case Reason::notARegularFile: return std::string("is ") + fileKindName(mode);
    case Reason::tooLarge:
      return "holds " + std::to_string(size) + " bytes, more than the " + byteBoundText(maxBytes) + " it may have";
    case Reason::cannotRead: break;
  }
  // A cannotRead with no errno comes from readAll finding more bytes than the bound.
  if (error == 0) return "could not be read whole (at most " + byteBoundText(maxBytes) + ")";
  return std::string("cannot be read (") + std::strerror(error) + ")";
}

Result<std::shared_ptr<BoundedFile>, FileRefusal> BoundedFile::open(const std::string& path, int64_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    return failure(refusal(error == ENOENT ? FileRefusal::Reason::missing : FileRefusal::Reason::cannotOpen, error));
  }
  // From here the descriptor belongs to the file object, so each refusal below closes it through
  // the destructor.
  std::shared_ptr<BoundedFile> file(new BoundedFile(fd, maxBytes));
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failure(refusal(FileRefusal::Reason::cannotRead, errno));
  if (!S_ISREG(info.st_mode)) {
    FileRefusal r = refusal(FileRefusal::Reason::notARegularFile);
    r.mode = info.st_mode;
    return failure(r);
  }
  // Only the size at open time is checked here; readAll checks again as it reads.
  if (info.st_size > maxBytes) {
    FileRefusal r = refusal(FileRefusal::Reason::tooLarge);
    r.size = info.st_size;
    return failure(r);
  }
  return file;
}

BoundedFile::~BoundedFile() { ::close(fd_); }

Result<std::string, FileRefusal> BoundedFile::readAll() const {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(refusal(FileRefusal::Reason::cannotRead, errno));
    }
    // The check comes before appending, so a file of exactly maxBytes bytes is read whole, while
    // one more byte is refused with no errno.
    if (int64_t(bytes.size()) + n > maxBytes_) return failure(refusal(FileRefusal::Reason::cannotRead));
    bytes.append(buffer, size_t(n));
  }
}

Result<std::string, FileRefusal> readBoundedFile(const std::string& path, int64_t maxBytes) {
  auto file = BoundedFile::open(path, maxBytes);
  if (!file) return failure(file.error());
  return (*file)->readAll();
}

}  // namespace kit
