#include "net/RequestInFlight.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// What only reads, or repeats on a timer: never held back. Everything else a screen sends
// changes the server's state, so a new kind of request is held back unless it is named here.
constexpr std::array<std::string_view, 20> kRepeatable = {
    "Allcollectedorder",
    "adminlist",
    "availabletechnicianlist",
    "dashboardorders",
    "fetchmessages",
    "fetchorderconversation",
    "getpatientsdata",
    "laboratorieslist",
    "maproute",
    "order_records_details",
    "patientslist",
    "patientsorderrecords",
    "patientzplfile",
    "reject_reasons",
    "servicehub",
    "singlezplfile",
    "supplyhub",
    "track_location",
    "zplfile",
    "servicehublist",
};

std::string_view pathOf(std::string_view endpoint) { return endpoint.substr(0, endpoint.find('?')); }

// What stands in the key for a value or a file's bytes: its length and a 64-bit digest. A photo
// may be megabytes, and what the key keeps is no copy of what was typed (a password).
std::string digestOf(std::string_view bytes) {
  return std::to_string(bytes.size()) + "#" + std::to_string(std::hash<std::string_view>{}(bytes));
}

// A piece of the key that cannot run into the next one, whatever bytes it holds.
void appendPiece(std::string& key, std::string_view piece) {
  key += std::to_string(piece.size());
  key += ':';
  key += piece;
}

struct Entry {
  uint64_t id;
  std::string key;
  std::weak_ptr<RequestFlight> flight;
};

// Flights may be let go off the main queue (a completion dropped by a session as it shuts down).
struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
  uint64_t lastId = 0;

  // With the mutex held.
  std::shared_ptr<RequestFlight> find(const std::string& key) const {
    auto found = std::ranges::find_if(entries, [&](const Entry& e) { return e.key == key; });
    return found == entries.end() ? nullptr : found->flight.lock();
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

RequestContent::RequestContent(std::string_view endpoint) : endpoint_(pathOf(endpoint)) {
  appendPiece(key_, endpoint_);
  appendPiece(key_, endpoint.substr(endpoint_.size()));
}

RequestContent& RequestContent::withFields(const FormFields& fields) {
  for (const auto& field : fields) {
    if (field.filledIn) continue;
    key_ += 'f';
    appendPiece(key_, field.key);
    appendPiece(key_, digestOf(field.value));
  }
  return *this;
}

RequestContent& RequestContent::withFile(std::string_view name, std::string_view fileName, std::string_view mimeType,
                                         std::string_view bytes) {
  key_ += 'F';
  appendPiece(key_, name);
  appendPiece(key_, fileName);
  appendPiece(key_, mimeType);
  appendPiece(key_, digestOf(bytes));
  return *this;
}

bool RequestFlight::changesServerState(std::string_view endpoint) {
  return std::ranges::find(kRepeatable, pathOf(endpoint)) == kRepeatable.end();
}

std::shared_ptr<RequestFlight> RequestFlight::onItsWay(const RequestContent& content) {
  if (!changesServerState(content.endpoint())) return nullptr;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.find(content.key());
}

std::shared_ptr<RequestFlight> RequestFlight::depart(const RequestContent& content) {
  if (!changesServerState(content.endpoint())) return std::shared_ptr<RequestFlight>(new RequestFlight(0));
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto flight = std::shared_ptr<RequestFlight>(new RequestFlight(++r.lastId));
  r.entries.push_back(Entry{flight->id_, content.key(), flight});
  return flight;
}

RequestFlight::~RequestFlight() { release(); }

bool RequestFlight::wait(const kit::ViewController& screen, Hear hear) {
  if (std::ranges::any_of(askers_, [&](const auto& asker) { return asker.first == &screen; })) return false;
  askers_.emplace_back(&screen, std::move(hear));
  return true;
}

void RequestFlight::land(const RequestOutcome& outcome) {
  if (landed_) return;
  landed_ = true;
  release();
  // A handler may ask for the same request again (a retry): it departs a new flight.
  auto askers = std::move(askers_);
  askers_.clear();
  for (auto& [screen, hear] : askers) {
    if (hear) hear(outcome);
  }
}

void RequestFlight::release() {
  if (id_ == 0) return;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.entries, [id = id_](const Entry& e) { return e.id == id; });
  id_ = 0;
}
