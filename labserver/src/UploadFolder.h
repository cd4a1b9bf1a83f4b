#pragma once

// The private folder a run keeps its uploads in: corvane-labserver-PID-XXXXXX under the
// temporary folder, open to the server's user only, made at the first upload and removed when
// the server stops. The running server holds a lock on it, which the system lets go however the
// process ends, so a server starting later can tell the folder of one that crashed or was
// killed from one in use, and remove it.

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace labserver {

// An upload's bytes written to a file of the folder as they arrive. The file goes with this
// object unless it was kept.
class ReceivedFile {
 public:
  ~ReceivedFile();
  ReceivedFile(const ReceivedFile&) = delete;
  ReceivedFile& operator=(const ReceivedFile&) = delete;

  bool write(std::string_view bytes);
  // No more bytes come; false when the file could not be written whole.
  bool close();

  // Keeps the file under `name` in the folder; its path. Throws std::runtime_error when it
  // cannot be kept.
  std::filesystem::path keep(const std::string& name);

  // Where its bytes are: read them only once it is closed.
  const std::filesystem::path& path() const { return path_; }

 private:
  friend class UploadFolder;
  ReceivedFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::filesystem::path path_;
  std::string pending_;  // written, gathered for fewer and larger writes to the file
  bool kept_ = false;
};

class UploadFolder {
 public:
  // Under `parent`; empty: the system's temporary folder.
  explicit UploadFolder(std::filesystem::path parent = {});
  ~UploadFolder();  // removes the folder with everything in it
  UploadFolder(const UploadFolder&) = delete;
  UploadFolder& operator=(const UploadFolder&) = delete;

  struct Abandoned {
    std::filesystem::path path;
    pid_t pid = 0;  // of the server that made it
  };
  // Removes the folders of this kind under `parent` (empty: the system's temporary folder) that
  // belong to this user and that no running server holds: those of servers that ended without
  // removing theirs.
  static std::vector<Abandoned> removeAbandoned(std::filesystem::path parent = {});

  // The folder, or empty before the first upload.
  std::filesystem::path path() const;

  // A new file for an upload's bytes. Throws std::runtime_error when none can be made.
  std::shared_ptr<ReceivedFile> receive();

  // Writes `bytes` to a new file `name` of the folder; its path. Throws std::runtime_error.
  std::filesystem::path write(const std::string& name, std::string_view bytes);

 private:
  std::filesystem::path made();  // makes the folder on first use

  mutable std::mutex mutex_;
  std::filesystem::path parent_;
  std::filesystem::path path_;
  int lock_ = -1;  // the folder, open and locked while this server runs
  std::atomic<uint64_t> nextReceived_{1};
};

}  // namespace labserver
