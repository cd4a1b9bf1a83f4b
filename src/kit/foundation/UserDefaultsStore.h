#pragma once

// Where user defaults live between runs. Tests use the memory store; the application a JSON
// file that is replaced atomically on every change, so that a crash mid-write keeps the
// previous file, and a file that cannot be read (truncated, corrupt, not an object) reads as
// empty with a console line instead of stopping the application.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/foundation/Result.h"

namespace kit {

class UserDefaultsStore {
 public:
  virtual ~UserDefaultsStore() = default;
  // The stored values: always a JSON object, empty when nothing is stored or readable.
  virtual nlohmann::json load() = 0;
  // Stores `values` (an object) in place of what was stored. On failure, what was stored
  // before is still there.
  virtual Result<void> save(const nlohmann::json& values) = 0;
};

class MemoryDefaultsStore : public UserDefaultsStore {
 public:
  nlohmann::json load() override { return stored_; }
  Result<void> save(const nlohmann::json& values) override {
    stored_ = values;
    return {};
  }

 private:
  nlohmann::json stored_ = nlohmann::json::object();
};

class FileDefaultsStore : public UserDefaultsStore {
 public:
  explicit FileDefaultsStore(std::string path) : path_(std::move(path)) {}
  // Also removes temporary files that an interrupted save left beside the file.
  nlohmann::json load() override;
  Result<void> save(const nlohmann::json& values) override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kit
