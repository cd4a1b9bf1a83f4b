/*
 * Keeps every default in one JSON object behind a mutex and writes the whole object to its store
 * after each change that alters it. The constructor reads the store once; readers look a key up
 * under the lock and convert loosely by kind; the typed setters all go through setObject, which
 * turns null into removal and skips writes of an equal value. A failed save leaves the change in
 * memory, marked unsaved, for synchronize() or the next change to store again. standard() returns
 * what the process-wide slot holds, which is made with inMemory as its factory.
 */
#include "kit/foundation/UserDefaults.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/foundation/ApplicationName.h"
#include "kit/foundation/AtomicFile.h"
#include "kit/foundation/Console.h"

namespace kit {
namespace {

// Accepts only text that strtod reads to its last byte and that does not begin with a blank
// (strtod would skip one): "1.5" gives 1.5, while " 1", "1 " and "1x" give nothing.
std::optional<double> wholeNumber(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// Lowers byte by byte through tolower, so the bytes of a multi-byte character are each passed
// through it as they are.
std::string lowered(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Never deleted, so no destructor for the slot runs at exit.
ServiceSlot<UserDefaults>& slot() {
  static auto* s = new ServiceSlot<UserDefaults>(&UserDefaults::inMemory);  // lives for the process
  return *s;
}

}  // namespace

nlohmann::json FileDefaultsStore::load() {
  namespace fs = std::filesystem;
  const fs::path file(path_);
  std::error_code ec;
  // Temporary files of a save that never finished: the file itself is the last whole save.
  const std::string prefix = atomicTempPrefix(file.filename().string());
  // A bare file name has no parent path, so the working folder is scanned instead; a folder that
  // cannot be opened sets ec and skips the cleanup.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) == 0) fs::remove(it->path(), ec);
  }

  std::ifstream in(path_, std::ios::binary);
  if (!in) return nlohmann::json::object();  // nothing stored yet
  std::ostringstream text;
  text << in.rdbuf();
  // Parsing without exceptions gives a discarded value for truncated or corrupt text; that, like
  // valid JSON of another kind such as an array, is not an object and reads as empty.
  auto values = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!values.is_object()) {
    console("UserDefaults: " + path_ + " is not readable, starting with empty defaults");
    return nlohmann::json::object();
  }
  return values;
}

Result<void> FileDefaultsStore::save(const nlohmann::json& values) {
  // Invalid UTF-8 in a stored text is written as U+FFFD rather than failing the whole save.
  const std::string text = values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  return writeFileAtomically(path_, text + "\n");
}

// A null store becomes a memory store, and a loaded value that is not an object is replaced, so
// find, erase and operator[] always work on an object.
UserDefaults::UserDefaults(std::unique_ptr<UserDefaultsStore> store) : store_(std::move(store)) {
  if (!store_) store_ = std::make_unique<MemoryDefaultsStore>();
  values_ = store_->load();
  if (!values_.is_object()) values_ = nlohmann::json::object();
}

std::shared_ptr<UserDefaults> UserDefaults::inMemory() {
  return std::make_shared<UserDefaults>(std::make_unique<MemoryDefaultsStore>());
}

std::shared_ptr<UserDefaults> UserDefaults::openFile(std::string path) {
  return std::make_shared<UserDefaults>(std::make_unique<FileDefaultsStore>(std::move(path)));
}

std::string UserDefaults::applicationFilePath() { return applicationDataDirectory() + "/UserDefaults.json"; }

UserDefaults& UserDefaults::standard() { return slot().current(); }

ServiceInstall UserDefaults::install(std::shared_ptr<UserDefaults> defaults) {
  return slot().install(std::move(defaults));
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<nlohmann::json> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

// Goes through objectForKey, which takes the lock; taking it here as well would block on the same
// std::mutex. "YES" lowers to "yes" and gives true, "2" and "1e3" true, "0.0" and "no" false, and
// an array or object false.
bool UserDefaults::boolForKey(const std::string& key) const {
  auto value = objectForKey(key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const std::string text = lowered(value->get<std::string>());
    if (text == "yes" || text == "true") return true;
    auto number = wholeNumber(text);
    return number && *number != 0;
  }
  return false;
}

// "12abc" and " 3" are not wholly numbers and give 0; "4.5" gives 4.5.
double UserDefaults::doubleForKey(const std::string& key) const {
  auto value = objectForKey(key);
  if (!value) return 0;
  if (value->is_number()) return value->get<double>();
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_string()) return wholeNumber(value->get<std::string>()).value_or(0);
  return 0;
}

void UserDefaults::setString(const std::string& key, std::string value) { setObject(key, std::move(value)); }

void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, value); }

void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, value); }

// The null check comes before the lock because removeObject takes the lock itself.
void UserDefaults::setObject(const std::string& key, nlohmann::json value) {
  if (value.is_null() || value.is_discarded()) {
    removeObject(key);
    return;
  }
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end() && *it == value) return;  // nothing changes, nothing to store
  values_[key] = std::move(value);
  changed();
}

void UserDefaults::removeObject(const std::string& key) {
  std::lock_guard lock(mutex_);
  // erase returns how many keys went; zero means a missing key and no save.
  if (values_.erase(key) == 0) return;
  changed();
}

// Runs with mutex_ held, so saves never overlap and reach the store in the order of the changes.
// Whatever the outcome, values_ keeps the change; unsaved_ stays set until a later save succeeds.
void UserDefaults::changed() {
  auto saved = store_->save(values_);
  unsaved_ = !saved.ok();
  if (unsaved_) console("UserDefaults: cannot store the defaults: " + saved.error());
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  // With nothing left unsaved there is no write, and the result is true.
  if (unsaved_) changed();
  return !unsaved_;
}

nlohmann::json UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  return values_;
}

}  // namespace kit
