#pragma once

// Files with the platform's semantics, by path. The documents folder is where downloaded
// attachments land: Documents in the application's data folder (kit/foundation/ApplicationName.h),
// or a temporary folder that a test sets. Every operation that can fail answers with a Result
// that carries the reason; none throws.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Data.h"
#include "kit/foundation/Result.h"

namespace kit {

class FileManager {
 public:
  static FileManager& defaultManager();

  // The documents folder, created on first use if it is missing.
  std::string documentsDirectory();
  void setDocumentsDirectory(std::string path);

  bool fileExists(const std::string& path, bool* isDirectory = nullptr) const;
  // Creates the folder and any missing parents; succeeds when it already exists as a folder.
  Result<void> createDirectory(const std::string& path);
  // Copies a file or a folder with its contents. Fails, changing nothing, when `to` exists:
  // the caller decides whether to keep or replace the old file.
  Result<void> copyItem(const std::string& from, const std::string& to);
  // Puts a copy of the file `from` at `to`, replacing a file already there in one step: readers
  // see the old file or the new, never a part. Fails, changing nothing, when `to` is a folder.
  Result<void> replaceItem(const std::string& from, const std::string& to);
  // Moves the file `from` to `to`, replacing a file already there in one step (readers see the
  // old file or the new), so a large download is never held twice on disk. Across file systems
  // it is copied as replaceItem does and `from` is removed. Fails, changing nothing, when `to`
  // is a folder.
  Result<void> moveItemReplacing(const std::string& from, const std::string& to);
  // Moves within or across file systems; fails when `to` exists.
  Result<void> moveItem(const std::string& from, const std::string& to);
  // Removes a file, or a folder with its contents. Fails when nothing is there.
  Result<void> removeItem(const std::string& path);
  // Full paths of the entries of a folder, hidden ones (leading ".") left out, sorted by name.
  Result<std::vector<std::string>> contentsOfDirectory(const std::string& path) const;
  Result<Data> readData(const std::string& path) const;
  // Replaces the file atomically: readers see the old bytes or the new, never a mixture.
  Result<void> writeData(const Data& data, const std::string& path);

  // Documents in the application's data folder.
  static std::string applicationDocumentsDirectory();

 private:
  FileManager() = default;
  mutable std::mutex mutex_;
  std::string documents_;
};

}  // namespace kit
