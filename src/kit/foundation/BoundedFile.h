#pragma once

// Reading a file that a person named (a settings file, a position track), which may be anything
// at all. It is opened without blocking, since a FIFO without a writer would hold open() for
// ever, and judged by what it is before a byte is read: only a regular file of at most the
// reader's bound is taken, since a device such as /dev/zero never ends and a folder has no bytes.
// The bytes are then read up to that bound, however much the file grows meanwhile.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Result.h"

namespace kit {

// What kind of file `mode` (stat's st_mode) is, as a message says it: "a FIFO", "a folder", ...
const char* fileKindName(mode_t mode);

// Why a named file was not taken.
struct FileRefusal {
  enum class Reason {
    missing,          // nothing by that name
    cannotOpen,       // it exists, but open() failed (permission, ...): `error`
    notARegularFile,  // a FIFO, a device, a folder, a socket: `mode`
    tooLarge,         // a regular file of `size` bytes, beyond the bound
    cannotRead,       // fstat() or read() failed, or the file outgrew the bound while read
  };
  Reason reason = Reason::cannotRead;
  int error = 0;     // errno, for missing, cannotOpen and cannotRead
  mode_t mode = 0;   // for notARegularFile
  int64_t size = 0;  // for tooLarge

  // "is a FIFO", "holds 2000000 bytes, more than the 1 MB it may have", "cannot be opened
  // (Permission denied)": what follows the file's name in a message.
  std::string describe(int64_t maxBytes) const;
};

// An open regular file of at most its bound, to be read now or on another thread.
class BoundedFile {
 public:
  // `path` opened for reading, when it is a regular file of at most `maxBytes`.
  static Result<std::shared_ptr<BoundedFile>, FileRefusal> open(const std::string& path, int64_t maxBytes);

  ~BoundedFile();
  BoundedFile(const BoundedFile&) = delete;
  BoundedFile& operator=(const BoundedFile&) = delete;

  // The file's bytes to its end; a refusal when a read fails or the file has grown beyond the
  // bound since it was opened.
  Result<std::string, FileRefusal> readAll() const;

 private:
  BoundedFile(int fd, int64_t maxBytes) : fd_(fd), maxBytes_(maxBytes) {}
  int fd_;
  int64_t maxBytes_;
};

// open() and readAll() at once.
Result<std::string, FileRefusal> readBoundedFile(const std::string& path, int64_t maxBytes);

// "1 MB", "4 KB", "100 bytes": a bound as a message says it.
std::string byteBoundText(int64_t bytes);

}  // namespace kit
