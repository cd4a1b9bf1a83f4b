/*
 * Implements path-based file operations on std::filesystem through its error_code overloads,
 * turning each failure into a Result with a message. The single default instance is heap-allocated
 * and never freed, and its mutex guards only the documents path. Copy, move and remove test
 * presence with the local exists helper, which does not follow symlinks, whereas fileExists does.
 * Replacing writes go to a uniquely named temporary beside the target that is then renamed over
 * it. Moves across file systems fall back to copying and then removing the source.
 */
#include "kit/foundation/FileManager.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/foundation/ApplicationName.h"
#include "kit/foundation/AtomicFile.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

bool exists(const fs::path& p) {
  std::error_code ec;
  // symlink_status makes a dangling link count as present; any error, such as a denied lookup,
  // counts as absent.
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

FileManager& FileManager::defaultManager() {
  static FileManager* manager = new FileManager();
  return *manager;
}

std::string FileManager::applicationDocumentsDirectory() { return applicationDataDirectory() + "/Documents"; }

std::string FileManager::documentsDirectory() {
  std::string path;
  {
    std::lock_guard lock(mutex_);
    // Computed lazily; setting an empty path brings back the application default on the next call.
    if (documents_.empty()) documents_ = applicationDocumentsDirectory();
    path = documents_;
  }
  // The platform's documents folder always exists; a folder that cannot be made shows up as
  // the failure of the first file written there.
  static_cast<void>(createDirectory(path));
  return path;
}

void FileManager::setDocumentsDirectory(std::string path) {
  std::lock_guard lock(mutex_);
  documents_ = std::move(path);
}

bool FileManager::fileExists(const std::string& path, bool* isDirectory) const {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  // fs::status follows links, so a dangling link reports false here although the exists helper
  // would see it.
  const bool found = !ec && status.type() != fs::file_type::not_found;
  if (isDirectory) *isDirectory = found && status.type() == fs::file_type::directory;
  return found;
}

Result<void> FileManager::createDirectory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return failure("cannot create " + path + ": " + ec.message());
  // Checked separately, so a path taken by a regular file fails even when create_directories
  // reports no error.
  if (!fs::is_directory(path, ec)) return failure("not a folder: " + path);
  return {};
}

Result<void> FileManager::copyItem(const std::string& from, const std::string& to) {
  std::error_code ec;
  const auto status = fs::status(from, ec);
  if (ec || status.type() == fs::file_type::not_found) return failure("no such file: " + from);
  // Tested without following links, so even a dangling link at the target blocks the copy.
  if (exists(to)) return failure("cannot copy to " + to + ": the file exists");
  if (status.type() == fs::file_type::directory) {
    fs::copy(from, to, fs::copy_options::recursive, ec);
  } else {
    // copy_options::none refuses an existing target, should one appear after the check above.
    fs::copy_file(from, to, fs::copy_options::none, ec);
  }
  if (ec) return failure("cannot copy " + from + " to " + to + ": " + ec.message());
  return {};
}

Result<void> FileManager::replaceItem(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) return failure("no such file: " + from);
  const fs::path target(to);
  // A path ending in a separator, such as "out/", has an empty filename and is refused.
  if (target.filename().empty() || fs::is_directory(target, ec)) return failure("cannot replace " + to + ": a folder");
  static std::atomic<unsigned> serial = 0;
  // The temporary sits in the target's folder, so the rename stays on one file system. The pid
  // plus a per-process counter keep concurrent calls apart: pid 42 on its third call ends the name
  // with "42-3".
  const fs::path temp = target.parent_path() / (atomicTempPrefix(target.filename().string()) +
                                                std::to_string(::getpid()) + "-" + std::to_string(++serial));
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    // On failure only the temporary is removed, with its error ignored, and the target keeps its
    // old contents.
    fs::remove(temp, ignored);
    return failure("cannot replace " + to + ": " + ec.message());
  }
  return {};
}

Result<void> FileManager::moveItemReplacing(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) return failure("no such file: " + from);
  const fs::path target(to);
  if (target.filename().empty() || fs::is_directory(target, ec)) return failure("cannot replace " + to + ": a folder");
  fs::rename(from, target, ec);
  // rename cannot cross file systems, so the file is first copied over the target the way
  // replaceItem does it, and only then is the source removed.
  if (ec == std::errc::cross_device_link) {
    if (auto copied = replaceItem(from, to); !copied.ok()) return copied;
    fs::remove(from, ec);
    return {};
  }
  if (ec) return failure("cannot move " + from + " to " + to + ": " + ec.message());
  return {};
}

Result<void> FileManager::moveItem(const std::string& from, const std::string& to) {
  if (!exists(from)) return failure("no such file: " + from);
  if (exists(to)) return failure("cannot move to " + to + ": the file exists");
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec == std::errc::cross_device_link) {
    if (auto copied = copyItem(from, to); !copied.ok()) return copied;
    fs::remove_all(from, ec);
    return {};
  }
  if (ec) return failure("cannot move " + from + " to " + to + ": " + ec.message());
  return {};
}

Result<void> FileManager::removeItem(const std::string& path) {
  if (!exists(path)) return failure("no such file: " + path);
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return failure("cannot remove " + path + ": " + ec.message());
  return {};
}

Result<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path) const {
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) return failure("cannot list " + path + ": " + ec.message());
  std::vector<std::string> entries;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // Names starting with a dot are skipped. Full paths are collected and sorted bytewise, so
    // uppercase names sort before lowercase ones.
    if (!name.empty() && name.front() != '.') entries.push_back(it->path().string());
  }
  if (ec) return failure("cannot list " + path + ": " + ec.message());
  std::sort(entries.begin(), entries.end());
  return entries;
}

Result<Data> FileManager::readData(const std::string& path) const {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return failure("cannot read " + path + ": a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) return failure("cannot read " + path + ": " + std::strerror(errno));
  Data data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return failure("cannot read " + path);
  return data;
}

Result<void> FileManager::writeData(const Data& data, const std::string& path) {
  return writeFileAtomically(path, data);
}

}  // namespace kit
