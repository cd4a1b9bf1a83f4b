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

}  // namespace

// Flights on their way and waiting their turn, and the lanes they take turns in. Flights may be
// let go off the main queue (a completion dropped by a session as it shuts down), hence the lock.
struct RequestFlight::Registry {
  struct Entry {
    uint64_t id;
    std::string key;
    std::weak_ptr<RequestFlight> flight;
  };
  struct Lane {
    std::string lane;
    uint64_t current;                        // the flight of the lane on its way
    std::shared_ptr<RequestFlight> waiting;  // the one that goes when it lands
  };

  std::mutex mutex;
  std::vector<Entry> entries;
  std::vector<Lane> lanes;
  uint64_t lastId = 0;

  static Registry& shared() {
    static Registry instance;
    return instance;
  }

  // With the mutex held, as every function below.
  std::shared_ptr<RequestFlight> find(const std::string& key) const {
    auto found = std::ranges::find_if(entries, [&](const Entry& e) { return e.key == key; });
    return found == entries.end() ? nullptr : found->flight.lock();
  }
  Lane* laneOf(const std::string& lane) {
    if (lane.empty()) return nullptr;
    auto found = std::ranges::find_if(lanes, [&](const Lane& l) { return l.lane == lane; });
    return found == lanes.end() ? nullptr : &*found;
  }
  std::shared_ptr<RequestFlight> add(const RequestContent& content, Go go) {
    auto flight = std::shared_ptr<RequestFlight>(new RequestFlight(++lastId, content.key(), content.lane(), go));
    entries.push_back(Entry{flight->id_, flight->key_, flight});
    return flight;
  }
  // A flight that will never go nor land: nobody finds it any more, and letting it go touches
  // the registry no more.
  void retire(RequestFlight& flight) {
    std::erase_if(entries, [id = flight.id_](const Entry& e) { return e.id == id; });
    flight.id_ = 0;
  }
  // The flight `id` has ended or was dropped: its entry goes, and its lane's waiting flight
  // becomes the lane's current one (handed back, to go) or the lane goes.
  std::shared_ptr<RequestFlight> release(uint64_t id, const std::string& laneName) {
    std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    Lane* lane = laneOf(laneName);
    if (!lane || lane->current != id) return nullptr;
    auto next = std::move(lane->waiting);
    if (next) {
      lane->current = next->id_;
    } else {
      std::erase_if(lanes, [&](const Lane& l) { return l.lane == laneName; });
    }
    return next;
  }
};

RequestContent::RequestContent(std::string_view endpoint) : endpoint_(pathOf(endpoint)) {
  appendPiece(key_, endpoint_);
  appendPiece(key_, endpoint.substr(endpoint_.size()));
  appendPiece(lane_, endpoint_);
}

RequestContent& RequestContent::withFields(const FormFields& fields) {
  for (const auto& field : fields) {
    if (field.names) {
      named_ = true;
      appendPiece(lane_, field.key);
      appendPiece(lane_, digestOf(field.value));
    }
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

std::shared_ptr<RequestFlight> RequestFlight::ask(const RequestContent& content, Go go) {
  if (!changesServerState(content.endpoint())) {
    return std::shared_ptr<RequestFlight>(new RequestFlight(0, content.key(), "", std::move(go)));
  }
  auto& r = Registry::shared();
  // A waiting flight that another takes the place of: let go once the lock is given back.
  std::shared_ptr<RequestFlight> replaced;
  std::lock_guard lock(r.mutex);
  Registry::Lane* lane = r.laneOf(content.lane());
  if (auto found = r.find(content.key())) {
    // The same request on its way again, after a different one was asked for meanwhile: that
    // one was not the last word after all, and does not go.
    if (lane && lane->waiting && lane->waiting != found) {
      replaced = std::move(lane->waiting);
      found->takeAskers(*replaced);
      r.retire(*replaced);
    }
    found->turn_ = Turn::joins;
    return found;
  }
  auto flight = r.add(content, std::move(go));
  if (!lane) {
    if (!flight->lane_.empty()) r.lanes.push_back(Registry::Lane{flight->lane_, flight->id_, nullptr});
    flight->turn_ = Turn::goes;
    return flight;
  }
  if (lane->waiting) {
    replaced = std::move(lane->waiting);
    flight->takeAskers(*replaced);
    r.retire(*replaced);
  }
  lane->waiting = flight;
  flight->turn_ = Turn::waitsItsTurn;
  return flight;
}

std::shared_ptr<RequestFlight> RequestFlight::onItsWay(const RequestContent& content) {
  if (!changesServerState(content.endpoint())) return nullptr;
  auto& r = Registry::shared();
  std::lock_guard lock(r.mutex);
  return r.find(content.key());
}

RequestFlight::~RequestFlight() {
  if (id_ == 0) return;
  auto& r = Registry::shared();
  std::shared_ptr<RequestFlight> dropped;
  std::lock_guard lock(r.mutex);
  dropped = r.release(id_, lane_);
  if (dropped) {
    // Nobody will send what waits behind a dropped flight either.
    r.retire(*dropped);
    std::erase_if(r.lanes, [&](const Registry::Lane& l) { return l.lane == lane_; });
  }
}

void RequestFlight::proceed() {
  if (turn_ != Turn::goes || gone_ || landed_) return;
  gone_ = true;
  if (go_) go_(shared_from_this());
}

void RequestFlight::takeAskers(RequestFlight& other) {
  for (auto& [screen, hear] : other.askers_) addAsker(screen, std::move(hear));
  other.askers_.clear();
}

bool RequestFlight::addAsker(const kit::ViewController* screen, Hear hear) {
  auto found = std::ranges::find_if(askers_, [&](const auto& asker) { return asker.first == screen; });
  if (found == askers_.end()) {
    askers_.emplace_back(screen, std::move(hear));
    return true;
  }
  // The screen's latest ask is the one it hears by.
  found->second = std::move(hear);
  return false;
}

bool RequestFlight::wait(const kit::ViewController& screen, Hear hear) { return addAsker(&screen, std::move(hear)); }

void RequestFlight::land(RequestOutcome outcome) {
  if (landed_) return;
  landed_ = true;
  std::shared_ptr<RequestFlight> next;
  if (id_ != 0) {
    auto& r = Registry::shared();
    std::lock_guard lock(r.mutex);
    next = r.release(id_, lane_);
    id_ = 0;
  }
  outcome.answers = key_;
  outcome.followed = next != nullptr;
  // The lane's next request goes first: a handler below that asks again comes after it.
  if (next) {
    next->turn_ = Turn::goes;
    next->proceed();
  }
  // A handler may ask for the same request again (a retry): it asks for a new flight.
  auto askers = std::move(askers_);
  askers_.clear();
  for (auto& [screen, hear] : askers) {
    if (hear) hear(outcome);
  }
}
