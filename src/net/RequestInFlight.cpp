#include "net/RequestInFlight.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "kit/ui/ViewController.h"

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

std::string_view keyOf(std::string_view endpoint) { return endpoint.substr(0, endpoint.find('?')); }

struct Entry {
  uint64_t id;
  std::weak_ptr<const kit::ViewController> screen;
  const kit::ViewController* address;
  std::string key;
};

// Claims may be let go off the main queue (a completion dropped by a session as it shuts down).
struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
  uint64_t lastId = 0;

  // With the mutex held. A claim whose screen has gone holds nothing back.
  bool holds(const kit::ViewController& screen, std::string_view key) {
    std::erase_if(entries, [](const Entry& e) { return e.screen.expired(); });
    return std::ranges::any_of(entries, [&](const Entry& e) { return e.address == &screen && e.key == key; });
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

bool RequestClaim::changesServerState(std::string_view endpoint) {
  return std::ranges::find(kRepeatable, keyOf(endpoint)) == kRepeatable.end();
}

bool RequestClaim::onItsWay(const kit::ViewController& screen, std::string_view endpoint) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.holds(screen, keyOf(endpoint));
}

std::shared_ptr<RequestClaim> RequestClaim::take(const kit::ViewController& screen, std::string_view endpoint) {
  if (!changesServerState(endpoint)) return std::shared_ptr<RequestClaim>(new RequestClaim(0, false));
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  const std::string_view key = keyOf(endpoint);
  if (r.holds(screen, key)) return std::shared_ptr<RequestClaim>(new RequestClaim(0, true));
  const uint64_t id = ++r.lastId;
  r.entries.push_back(Entry{id, screen.weak_from_this(), &screen, std::string(key)});
  return std::shared_ptr<RequestClaim>(new RequestClaim(id, false));
}

void RequestClaim::release() {
  if (id_ == 0) return;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.entries, [id = id_](const Entry& e) { return e.id == id; });
  id_ = 0;
}
