#pragma once

// Small typed values kept between runs under text keys: the stored session (technician id,
// names, "loggedin"), the push device id. Values are text, numbers, booleans, lists and
// dictionaries, held as JSON, so a test can put a value of the wrong kind under a key and see
// the reader treat it as absent.
//
// UserDefaults::standard() is what the application reads and writes. It starts in memory; the
// application installs a file-backed one at start (openFile(applicationFilePath())), tests a
// fresh inMemory() one. Every change is stored at once. Safe to use from any thread (push
// callbacks write from theirs); install() belongs to start-up and test set-up.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/foundation/ServiceSlot.h"
#include "kit/foundation/UserDefaultsStore.h"

namespace kit {

class UserDefaults {
 public:
  explicit UserDefaults(std::unique_ptr<UserDefaultsStore> store);

  static std::shared_ptr<UserDefaults> inMemory();
  static std::shared_ptr<UserDefaults> openFile(std::string path);
  // UserDefaults.json in the application's data folder (kit/foundation/ApplicationName.h).
  static std::string applicationFilePath();

  static UserDefaults& standard();
  // Replaces the standard defaults until the guard goes (nullptr: a fresh in-memory one).
  [[nodiscard]] static ServiceInstall install(std::shared_ptr<UserDefaults> defaults);

  // The value when it is text; absent for a missing key and for a value of another kind.
  std::optional<std::string> stringForKey(const std::string& key) const;
  // The value of whatever kind; absent for a missing key.
  std::optional<nlohmann::json> objectForKey(const std::string& key) const;
  // true for true, a non-zero number, or the text "yes"/"true" (any case) or a non-zero number
  // text; false otherwise, a missing key included.
  bool boolForKey(const std::string& key) const;
  // The number; a boolean as 1 or 0; a text that is wholly a number as that number; else 0.
  double doubleForKey(const std::string& key) const;

  void setString(const std::string& key, std::string value);
  // A null value removes the key, as setting nothing does on the platform.
  void setObject(const std::string& key, nlohmann::json value);
  void setBool(const std::string& key, bool value);
  void setDouble(const std::string& key, double value);
  void removeObject(const std::string& key);

  // Stores whatever an earlier failed write left unstored; true when everything is stored.
  bool synchronize();
  // Every key and value, as one JSON object.
  nlohmann::json dictionaryRepresentation() const;

 private:
  void changed();  // under mutex_
  mutable std::mutex mutex_;
  std::unique_ptr<UserDefaultsStore> store_;
  nlohmann::json values_;
  bool unsaved_ = false;
};

}  // namespace kit
