#include "net/RequestInFlight.h"

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <vector>

#include "kit/ui/ViewController.h"
#include "net/ReplyShapes.h"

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

// Filled in by the application, not chosen: where the phone is, the push id, and the moments a
// form takes for itself as it opens. Two taps of one intent may differ in them.
constexpr std::array<std::string_view, 6> kNotContent = {
    "latitude", "longitude", "player_id", "drawdate", "draw_date", "drop_date",
};

std::string_view pathOf(std::string_view endpoint) { return endpoint.substr(0, endpoint.find('?')); }

// A piece of the key that cannot run into the next one, whatever bytes it holds.
void appendPiece(std::string& key, std::string_view piece) {
  key += std::to_string(piece.size());
  key += ':';
  key += piece;
}

struct Entry {
  uint64_t id;
  std::string key;
};

// Claims may be let go off the main queue (a completion dropped by a session as it shuts down).
struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;
  uint64_t lastId = 0;

  // With the mutex held.
  bool holds(const std::string& key) const {
    return std::ranges::any_of(entries, [&](const Entry& e) { return e.key == key; });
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
    if (std::ranges::find(kNotContent, field.key) != kNotContent.end()) continue;
    key_ += 'f';
    appendPiece(key_, field.key);
    appendPiece(key_, field.value);
  }
  return *this;
}

RequestContent& RequestContent::withFile(std::string_view name, std::string_view fileName, std::string_view mimeType,
                                         std::string_view bytes) {
  key_ += 'F';
  appendPiece(key_, name);
  appendPiece(key_, fileName);
  appendPiece(key_, mimeType);
  // A photo may be megabytes; its length and a 64-bit digest stand for it.
  appendPiece(key_, std::to_string(bytes.size()) + "#" + std::to_string(std::hash<std::string_view>{}(bytes)));
  return *this;
}

bool RequestClaim::changesServerState(std::string_view endpoint) {
  return std::ranges::find(kRepeatable, pathOf(endpoint)) == kRepeatable.end();
}

bool RequestClaim::onItsWay(const RequestContent& content) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.holds(content.key());
}

std::shared_ptr<RequestClaim> RequestClaim::take(kit::ViewController& screen, const RequestContent& content) {
  if (!changesServerState(content.endpoint())) return std::shared_ptr<RequestClaim>(new RequestClaim(0, false));
  bool refused = false;
  uint64_t id = 0;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    refused = r.holds(content.key());
    if (!refused) {
      id = ++r.lastId;
      r.entries.push_back(Entry{id, content.key()});
    }
  }
  // Nothing is sent, and what was typed stays where it is: the person is told why.
  if (refused) showReplyToast(screen, kStillBeingSentText, {});
  return std::shared_ptr<RequestClaim>(new RequestClaim(id, refused));
}

void RequestClaim::release() {
  if (id_ == 0) return;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.entries, [id = id_](const Entry& e) { return e.id == id; });
  id_ = 0;
}
