/*
 * Implements the shared core of the laboratory state: endpoint dispatch, look-ups, status changes,
 * repeat detection and reply helpers. handle() finds an endpoint in one table merged from the four
 * area lists, takes a shared or an exclusive lock by its readsOnly flag, and calls its
 * member-function handler with the request's Args. Handlers refuse by throwing Failure, which
 * handle() turns into a "FAIL" reply. The look-up, status and storage helpers take no lock of
 * their own and rely on handle() holding it. file(), addressBook() and journal() are called from
 * outside and take a shared lock themselves.
 */
#include "LabState.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "Args.h"

namespace labserver {

namespace {

// localtime_r fills a tm of our own rather than a shared static one, which matters because worker
// threads call this side by side. strftime returns 0 when the text would not fit in 64 bytes, and
// the result is then an empty string.
std::string formatLocal(std::chrono::system_clock::time_point when, const char* pattern) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char buffer[64];
  size_t length = std::strftime(buffer, sizeof buffer, pattern, &local);
  return std::string(buffer, length);
}

}  // namespace

// Runs before any other thread can reach the object, so it takes no lock. The next ids start one
// past the highest in the demo data: patients 3 and 7 give 8. Thread ids that do not parse as
// integers are skipped, and with none at all the next thread id is 1.
LabState::LabState(LabData data, Clock clock, std::filesystem::path tempDir)
    : data_(std::move(data)), uploads_(std::move(tempDir)), clock_(std::move(clock)) {
  // Filling an empty clock here lets formatNow() call clock_() without checking it.
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
  int64_t highestPatient = 0;
  for (const ClientStop& stop : data_.stops) {
    for (const Patient& patient : stop.patients) highestPatient = std::max(highestPatient, patient.id);
  }
  nextPatientId_ = highestPatient + 1;
  int64_t highestThread = 0;
  for (const Thread& thread : data_.threads) {
    if (auto id = parseInteger(thread.id)) highestThread = std::max(highestThread, *id);
  }
  nextThreadId_ = highestThread + 1;
  countMessageBytes();
}

// Holds the exclusive lock because the byte totals are recounted from the new URL and must not
// change under a running reader.
void LabState::setBaseUrl(std::string baseUrl) {
  std::unique_lock lock(mutex_);
  baseUrl_ = std::move(baseUrl);
  countMessageBytes();  // the links of attachments are written with it
}

// Built once, on first use; C++ makes that first initialization thread-safe. emplace keeps the
// first entry for a name, so a name listed twice resolves to the earlier area, in the order
// dashboard, client, collection, messaging.
const std::map<std::string, const LabState::Endpoint*>& LabState::endpoints() {
  static const std::map<std::string, const Endpoint*> table = [] {
    std::map<std::string, const Endpoint*> all;
    for (const auto* area :
         {&dashboardEndpoints(), &clientEndpoints(), &collectionEndpoints(), &messagingEndpoints()}) {
      for (const Endpoint& endpoint : *area) all.emplace(endpoint.name, &endpoint);
    }
    return all;
  }();
  return table;
}

bool LabState::isEndpoint(const std::string& name) { return endpoints().count(name) != 0; }

// An unknown endpoint is answered with 404 before any lock is taken.
ApiReply LabState::handle(const ApiRequest& request) {
  auto entry = endpoints().find(request.endpoint);
  if (entry == endpoints().end()) {
    return {Json{{"status", "ERROR"}, {"message", "Unknown endpoint: " + request.endpoint}}, 404};
  }
  const Endpoint& endpoint = *entry->second;
  // The reply is built under the lock but serialized after it, by the caller.
  std::shared_lock readLock(mutex_, std::defer_lock);
  std::unique_lock writeLock(mutex_, std::defer_lock);
  if (endpoint.readsOnly) {
    readLock.lock();
  } else {
    writeLock.lock();
  }
  // Args is built only after the lock is held.
  Args args(request);
  try {
    return {(this->*endpoint.handler)(args), 200};
  } catch (const Failure& failure) {
    return {Json{{"status", "FAIL"}, {"message", failure.message}}, 200};
  } catch (const std::exception& e) {
    return {Json{{"status", "ERROR"}, {"message", std::string("Internal error: ") + e.what()}}, 500};
  }
}

// The StoredFile is copied into the optional, so the caller keeps it after the lock is released.
std::optional<StoredFile> LabState::file(const std::string& id) const {
  std::shared_lock lock(mutex_);
  auto found = data_.files.find(id);
  if (found == data_.files.end()) return std::nullopt;
  return found->second;
}

// Places come in a fixed order (stops, service hubs, laboratories, supply hubs), and duplicates
// are kept.
std::vector<Place> LabState::addressBook() const {
  std::shared_lock lock(mutex_);
  std::vector<Place> places;
  for (const ClientStop& stop : data_.stops) places.push_back(stop.place);
  for (const ServiceHub& hub : data_.serviceHubs) places.push_back(hub.place);
  for (const Laboratory& lab : data_.laboratories) places.push_back(lab.place);
  for (const SupplyHub& hub : data_.supplyHubs) places.push_back(hub.place);
  return places;
}

Json LabState::journal() const {
  std::shared_lock lock(mutex_);
  return journal_;
}

// --- look-ups -------------------------------------------------------------------------------

Technician* LabState::findTechnician(const std::string& id) {
  // Linear scan; the first technician with the id wins, and nullptr means none.
  for (Technician& tech : data_.technicians) {
    if (tech.id == id) return &tech;
  }
  return nullptr;
}

Technician& LabState::technician(const Args& args) {
  Technician* tech = findTechnician(args.required("tech_id"));
  if (tech == nullptr) throw Failure{"Unknown technician"};
  return *tech;
}

ClientStop* LabState::findStop(const std::string& clientId) {
  for (ClientStop& stop : data_.stops) {
    if (stop.id == clientId) return &stop;
  }
  return nullptr;
}

// A client that is only on another technician's day is refused just like an unknown client id.
ClientStop& LabState::stopOnRoute(const Technician& tech, const std::string& clientId) {
  // A client can be on two days at once: a missed draw hands one order to another technician.
  for (ClientStop& stop : data_.stops) {
    if (stop.id == clientId && stop.techId == tech.id) return stop;
  }
  throw Failure{"Client not found on your route"};
}

// An id that is not an integer matches no patient and is refused.
Patient& LabState::patientAt(ClientStop& stop, const std::string& patientId) {
  std::optional<int64_t> id = parseInteger(patientId);
  for (Patient& patient : stop.patients) {
    if (id && patient.id == *id) return patient;
  }
  throw Failure{"Patient not found at this client"};
}

// A non-numeric id and an unknown id give the same refusal. The first order found with the id
// decides: if it lies on another technician's stop, the request is refused as "not on your route".
LabState::OrderRef LabState::orderOnRoute(const Technician& tech, const std::string& orderId) {
  std::optional<int64_t> id = parseInteger(orderId);
  if (!id) throw Failure{"Order not found"};
  for (ClientStop& stop : data_.stops) {
    for (Patient& patient : stop.patients) {
      for (Order& order : patient.orders) {
        if (order.id != *id) continue;
        if (stop.techId != tech.id) throw Failure{"Order not found on your route"};
        return {&stop, &patient, &order};
      }
    }
  }
  throw Failure{"Order not found"};
}

// Unlike orderOnRoute, this ignores whose day the order is on and returns nothing instead of
// throwing.
std::optional<LabState::OrderRef> LabState::findOrder(const std::string& orderId) {
  std::optional<int64_t> id = parseInteger(orderId);
  for (ClientStop& stop : data_.stops) {
    for (Patient& patient : stop.patients) {
      for (Order& order : patient.orders) {
        if (id && order.id == *id) return OrderRef{&stop, &patient, &order};
      }
    }
  }
  return std::nullopt;
}

// The first id that fails throws, so a caller never gets a partial list. The references keep the
// order of the list.
std::vector<LabState::OrderRef> LabState::ordersOnRoute(const Technician& tech, const std::string& orderIds) {
  std::vector<OrderRef> refs;
  for (const std::string& id : splitList(orderIds)) refs.push_back(orderOnRoute(tech, id));
  return refs;
}

// --- status changes -------------------------------------------------------------------------

void LabState::moveOpenOrders(ClientStop& stop, const std::string& newStatus, const std::string& noteKey,
                              const std::string& note) {
  // Closed orders keep their status. An empty noteKey changes the status without writing a
  // progress note.
  for (Patient& patient : stop.patients) {
    for (Order& order : patient.orders) {
      if (!order.isOpen()) continue;
      order.status = newStatus;
      if (!noteKey.empty()) order.progress[noteKey] = {now(), note};
    }
  }
}

// Writing under the same key replaces the earlier note, so collecting an order again leaves one
// note.
void LabState::collectOrder(Order& order, const std::string& note) {
  order.status = status::kCollected;
  order.progress["OrderCollected_Notes"] = {now(), note.empty() ? "Specimens collected" : note};
}

void LabState::rejectOrder(Order& order, const std::string& note) {
  order.status = status::kRejected;
  // Rejections have no progress-note key of their own; the order's notes carry the reason.
  order.notes = note.empty() ? "Rejected" : "Rejected: " + note;
}

// An order that is still open leaves the stop as it is, and so does a stop with no orders. With
// all orders closed, one collected order is enough: collected and rejected gives collected, while
// only rejected orders give rejected.
void LabState::settleStop(ClientStop& stop) {
  bool anyOpen = false;
  bool anyCollected = false;
  for (const Patient& patient : stop.patients) {
    for (const Order& order : patient.orders) {
      anyOpen = anyOpen || order.isOpen();
      anyCollected = anyCollected || order.status == status::kCollected;
    }
  }
  if (anyOpen || stop.totalOrders() == 0) return;
  stop.status = anyCollected ? status::kCollected : status::kRejected;
}

// --- repeats --------------------------------------------------------------------------------

void LabState::Outcome::add(const OrderRef& ref, Repeat repeat) {
  switch (repeat) {
    case Repeat::first: first.push_back(ref); break;
    case Repeat::same: same.push_back(ref); break;
    case Repeat::corrected: corrected.push_back(ref); break;
  }
}

// A corrected record outweighs everything else. "already" is used only when every order was a
// same-value repeat. A mix of first-time orders and repeats, or no orders at all, gets firstTime.
std::string LabState::Outcome::message(std::string firstTime, std::string already, std::string correctedRecord) const {
  if (!corrected.empty()) return correctedRecord;
  return first.empty() && !same.empty() ? already : firstTime;
}

Json LabState::Outcome::ids(const std::vector<OrderRef>& refs) {
  Json list = Json::array();
  for (const OrderRef& ref : refs) list.push_back(ref.order->id);
  return list;
}

// nextRequest_ advances on every call, even for a request that is refused later. The values are
// keyed by field name, so repeatOf compares all of them at once.
Recorded LabState::recorded(const Args& args, std::initializer_list<const char*> fields) {
  Recorded sent;
  sent.endpoint = args.request().endpoint;
  sent.techId = args.required("tech_id");
  for (const char* field : fields) sent.values[field] = trimmed(args.optional(field));
  sent.request = nextRequest_++;
  return sent;
}

// A record from another endpoint or another technician counts as no record, and the request is
// treated as a first.
std::optional<LabState::Repeat> LabState::repeatOf(const std::optional<Recorded>& held, const Recorded& sent) {
  if (!held || held->endpoint != sent.endpoint || held->techId != sent.techId) return std::nullopt;
  return held->values == sent.values ? Repeat::same : Repeat::corrected;
}

// Each photo adds a line "part/file name/size/16-digit hex digest". The read loop also hashes the
// short last chunk, because read fails there while gcount is still above 0.
std::string LabState::photosValue(const std::vector<const FilePart*>& photos) {
  std::string value;
  for (const FilePart* part : photos) {
    // FNV-1a over the bytes, read from the file they were written to as they arrived.
    uint64_t hash = 0xcbf29ce484222325;
    auto add = [&hash](const char* bytes, size_t size) {
      for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3;
    };
    if (part->received) {
      std::ifstream in(part->received->path(), std::ios::binary);
      char buffer[64 * 1024];
      while (in.read(buffer, sizeof buffer) || in.gcount() > 0) add(buffer, static_cast<size_t>(in.gcount()));
    } else {
      add(part->data.data(), part->data.size());
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    value += part->name + "/" + part->fileName + "/" + std::to_string(part->size) + "/" + hex + "\n";
  }
  return value;
}

// Reusing the held ids means repeating the same photos stores no new copies. A name that sanitizes
// to empty is shown as "photo.jpg".
std::vector<std::string> LabState::keepPhotos(const std::vector<const FilePart*>& photos,
                                              const std::vector<std::string>* held) {
  if (held != nullptr) return *held;
  std::vector<std::string> ids;
  for (const FilePart* part : photos) {
    std::string name = sanitizeFileName(part->fileName);
    ids.push_back(storeUpload("photo", *part, name.empty() ? "photo.jpg" : name));
  }
  return ids;
}

// --- reply helpers --------------------------------------------------------------------------

Json LabState::okReply(const std::string& message) const { return Json{{"status", "OK"}, {"message", message}}; }

// Both go through clock_, so a test's clock fixes the times written to progress notes and the
// journal.
std::string LabState::now() const { return formatNow("%Y-%m-%d %H:%M:%S"); }

std::string LabState::today() const { return formatNow("%Y-%m-%d"); }

std::string LabState::formatNow(const char* strftimePattern) const { return formatLocal(clock_(), strftimePattern); }

// Before setBaseUrl() the base is empty and the link is just "/files/<id>".
std::string LabState::link(const std::string& fileId) const { return baseUrl_ + "/files/" + fileId; }

// One counter serves every prefix. Starting from 1, a photo gets "photo-1", and the next upload
// with prefix "doc" gets "doc-2".
std::string LabState::storeUpload(const std::string& prefix, const FilePart& part, std::string shownName) {
  // Uploads are kept on disk, so a long run does not gather them in memory; the client's file
  // name is only shown, never used for the file's own. A part that arrived as a file stays
  // that file.
  std::string id = nextFileId(prefix);
  ++nextFileNumber_;
  StoredFile file;
  file.fileName = std::move(shownName);
  file.contentType = part.contentType;
  file.size = part.size;
  file.path = part.received ? part.received->keep(id) : uploads_.write(id, part.data);
  data_.files[id] = std::move(file);
  return id;
}

// Previews the id without reserving it; only storeUpload advances the counter.
std::string LabState::nextFileId(const std::string& prefix) const {
  return prefix + "-" + std::to_string(nextFileNumber_);
}

// The caller chooses the id, and the file counter is not touched. Assigning to the map replaces
// any earlier label with that id.
std::string LabState::storeLabel(const std::string& id, std::string zpl) {
  // One file per label subject: asking again replaces the label instead of piling up copies.
  data_.files[id] = {id + ".zpl", "application/octet-stream", std::move(zpl)};
  return id;
}

// The details are copied in after the base fields, so a detail named "time" or "what" overwrites
// them. tech_id is added only when the request carries one.
void LabState::record(const std::string& what, const Args& args, Json details) {
  Json entry{{"time", now()}, {"what", what}, {"endpoint", args.request().endpoint}};
  if (const std::string* tech = args.request().find("tech_id")) entry["tech_id"] = *tech;
  for (auto& [key, value] : details.items()) entry[key] = value;
  journal_.push_back(std::move(entry));
}

// "Delivered" replaces the status name only for a collected stop whose collected orders are all
// delivered; rejected orders do not count against it.
Json LabState::dashboardRow(const ClientStop& stop) const {
  std::string statusText = statusName(stop.status);
  if (stop.status == status::kCollected) {
    bool allDelivered = true;
    for (const Patient& patient : stop.patients) {
      for (const Order& order : patient.orders) {
        if (order.status == status::kCollected && !order.delivered) allDelivered = false;
      }
    }
    if (allDelivered) statusText = "Delivered";
  }
  // The dashboard's rows are the server's most frequent reply: written key by key into room
  // made for them, not through nested initializer lists, which build and copy each pair.
  Json row = Json::object();
  // This assumes the object type is a vector of pairs, as ordered_json is, so the keys keep the
  // order they are added in. The reserve of 19 matches the 19 fields added below, so adding a
  // field means raising it.
  auto& fields = row.get_ref<Json::object_t&>();
  fields.reserve(19);
  auto add = [&fields](const char* key, auto&& value) {
    fields.emplace_back(key, std::forward<decltype(value)>(value));
  };
  add("client_id", stop.id);
  add("client_name", stop.name);
  add("client_phone", stop.phone);
  add("client_type", stop.type);
  add("client_type_status", stop.typeStatus);
  add("address", stop.place.shortAddress());
  add("client_latitude", stop.place.lat);
  add("client_longitude", stop.place.lng);
  add("distance", stop.distance);
  add("status", stop.status);
  add("statusname", std::move(statusText));
  add("Total_Orders", stop.totalOrders());
  add("Total_collected", stop.collectedOrders());
  add("servicehub_name", stop.servicehubName);
  add("clienttransfer", stop.clienttransfer);
  add("drawtimepicture", stop.drawtimepicture);
  add("warningstatus", stop.warningstatus);
  add("visit_client_id", stop.visitId);
  add("order_ids", stop.orderIds());
  return row;
}

}  // namespace labserver
