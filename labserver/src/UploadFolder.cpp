#include "UploadFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace labserver {
namespace {

constexpr std::string_view kPrefix = "corvane-labserver-";
constexpr size_t kGathered = 64 * 1024;

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The server's process id in a folder name of this kind ("corvane-labserver-PID-XXXXXX"), or
// 0 for any other name (older servers named theirs without one, and held no lock on it).
pid_t pidOf(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return 0;
  std::string_view rest = std::string_view(name).substr(kPrefix.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6) return 0;
  pid_t pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

std::filesystem::path orTemporary(std::filesystem::path parent) {
  return parent.empty() ? std::filesystem::temp_directory_path() : parent;
}

}  // namespace

ReceivedFile::~ReceivedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!kept_) ::unlink(path_.c_str());
}

bool ReceivedFile::write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (pending_.size() + bytes.size() <= kGathered) {
    pending_.append(bytes);
    return true;
  }
  bool written = writeAll(fd_, pending_) && writeAll(fd_, bytes);
  pending_.clear();
  return written;
}

bool ReceivedFile::close() {
  int fd = fd_;
  fd_ = -1;
  bool written = fd >= 0 && writeAll(fd, pending_);
  pending_ = std::string();
  return fd >= 0 && ::close(fd) == 0 && written;
}

std::filesystem::path ReceivedFile::keep(const std::string& name) {
  std::filesystem::path kept = path_.parent_path() / name;
  if (kept_ || fd_ >= 0 || ::rename(path_.c_str(), kept.c_str()) != 0) {
    throw std::runtime_error("cannot keep the upload");
  }
  kept_ = true;
  return kept;
}

UploadFolder::UploadFolder(std::filesystem::path parent) : parent_(std::move(parent)) {}

UploadFolder::~UploadFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  if (lock_ >= 0) ::close(lock_);
}

std::filesystem::path UploadFolder::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

std::filesystem::path UploadFolder::made() {
  std::lock_guard lock(mutex_);
  if (!path_.empty()) return path_;
  const std::filesystem::path parent = orTemporary(parent_);
  // A server sweeping abandoned folders may take this one in the moment between its making and
  // its lock: then the lock is refused, or the folder is gone once it is granted, and another
  // is made.
  for (int attempt = 0; attempt < 10; ++attempt) {
    std::string pattern = (parent / (std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) break;  // made readable by its owner only
    int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &status) == 0 && status.st_nlink > 0) {
      path_ = pattern;
      lock_ = fd;
      return path_;
    }
    if (fd >= 0) ::close(fd);
  }
  throw std::runtime_error("no folder for uploads");
}

std::shared_ptr<ReceivedFile> UploadFolder::receive() {
  std::filesystem::path path = made() / ("incoming-" + std::to_string(nextReceived_++));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot keep the upload");
  return std::shared_ptr<ReceivedFile>(new ReceivedFile(fd, std::move(path)));
}

std::filesystem::path UploadFolder::write(const std::string& name, std::string_view bytes) {
  std::filesystem::path path = made() / name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot keep the upload");
  bool written = writeAll(fd, bytes);
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    throw std::runtime_error("cannot keep the upload");
  }
  return path;
}

std::vector<UploadFolder::Abandoned> UploadFolder::removeAbandoned(std::filesystem::path parent) {
  std::vector<Abandoned> removed;
  std::error_code error;
  parent = orTemporary(std::move(parent));
  std::vector<std::filesystem::path> candidates;
  for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
    if (pidOf(entry.path().filename().string()) != 0) candidates.push_back(entry.path());
  }
  for (const std::filesystem::path& path : candidates) {
    // Only a real folder of this user's: never through a link, never another user's.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    // Held: its server is running. Taken: none is, and none will make it again while it is held.
    if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
      if (!std::filesystem::exists(path, ignored)) removed.push_back({path, pidOf(path.filename().string())});
    }
    ::close(fd);
  }
  return removed;
}

}  // namespace labserver
