/*
 * Builds a LabData from the JSON files of one folder. Each file is parsed whole, and every
 * "{today}" and "{yesterday}" in its string values is replaced before any field is read. The files
 * are read in a fixed order because later ones refer to earlier ones: stops and threads must name
 * known technicians, and message records name admins from the catalog and files from the file
 * list. Ids are checked for duplicates across the whole only after everything is read. Missing
 * required keys, wrong types and broken references all throw, and loadDemoData turns the first of
 * them into a message naming the file it came from.
 */
#include "DemoData.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Args.h"

namespace labserver {
namespace {

using nlohmann::json;

// Progress notes that the data leaves out are filled in up to the order's status, so every
// order's history reads like a day that really happened.
struct NoteStep {
  const char* key;
  const char* fromStatus;
  const char* time;
  const char* text;
};
// A step is filled in when the order's reached status, compared as text, is not below fromStatus.
// An order with status "3" gets the four notes whose fromStatus is "0", "2" or "3", unless the
// data already has them. A text ending in a space is finished with the technician's name.
constexpr NoteStep kNoteSteps[] = {
    {"Assigned_Notes", "0", "06:00:00", "Assigned to "},
    {"Confirmed_Notes", "0", "06:05:00", "Confirmed by the facility"},
    {"Accepted_Notes", "2", "06:30:00", "Accepted by "},
    {"OrderEnroute_Notes", "3", "07:10:00", "En route to the facility"},
    {"Orderarrived_Notes", "4", "07:35:00", "Arrived at the facility"},
    {"OrderCollected_Notes", "5", "08:05:00", "Specimens collected"},
};

// Only string values change. Arrays and objects are walked down to their elements, and the keys of
// objects are left as they are.
void replacePlaceholders(json& value, const DemoDates& dates) {
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    for (const auto& [mark, date] : {std::pair<std::string, std::string>{"{today}", dates.today},
                                     std::pair<std::string, std::string>{"{yesterday}", dates.yesterday}}) {
      // The search resumes after the inserted date, so a date that itself held the mark is not
      // scanned again. With a ten-character date, a mark found at 0 sends the next search to 10.
      for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + date.size())) {
        text.replace(at, mark.size(), date);
      }
    }
    value = text;
  } else if (value.is_array() || value.is_object()) {
    for (auto& element : value) replacePlaceholders(element, dates);
  }
}

json readJson(const std::filesystem::path& path, const DemoDates& dates) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // A parse error throws like any other failure here, and loadDemoData reports it under the file's
  // name.
  json value = json::parse(in);
  replacePlaceholders(value, dates);
  return value;
}

// A missing key gives an empty text or zero, so these serve optional fields; required ones use
// at(), which throws.
std::string text(const json& object, const char* key) { return object.value(key, std::string()); }
int integer(const json& object, const char* key) { return object.value(key, 0); }

Place readPlace(const json& object) {
  Place place;
  place.name = text(object, "name");
  place.street = text(object, "street");
  place.city = text(object, "city");
  place.state = text(object, "state");
  place.stateCode = text(object, "state_code");
  place.zip = text(object, "zip");
  place.country = text(object, "country");
  place.countryCode = text(object, "country_code");
  place.lat = object.at("lat").get<double>();
  place.lng = object.at("lng").get<double>();
  return place;
}

Order readOrder(const json& object, const std::string& techName, const DemoDates& dates) {
  Order order;
  order.id = object.at("order_id").get<int64_t>();
  order.code = object.at("order_code").get<std::string>();
  // An order without a status counts as pending, and each of its tests needs both a code and a
  // name.
  order.status = object.value("status", std::string(status::kPending));
  for (const json& test : object.value("tests", json::array())) {
    order.tests.push_back({test.at("code").get<std::string>(), test.at("name").get<std::string>()});
  }
  order.urgency = text(object, "urgency");
  order.serviceName = text(object, "service_name");
  order.fasting = text(object, "fasting");
  order.notes = text(object, "notes");
  order.laboratory = text(object, "laboratory");
  order.warning = text(object, "warning");
  order.drawtime = text(object, "drawtime");
  order.drawtimepicture = integer(object, "drawtimepicture");
  order.warningstatus = integer(object, "warningstatus");
  // An order without its own service date belongs to the demo day.
  order.serviceDate = object.value("service_date", dates.today);
  order.atServiceHub = object.value("atservicehub", false);
  order.delivered = object.value("delivered", false);
  // Notes given in the data are kept as they are; the loop below only adds the missing ones.
  const json progress = object.value("progress", json::object());
  for (const auto& [key, note] : progress.items()) {
    order.progress[key] = {note.at("date").get<std::string>(), note.at("message").get<std::string>()};
  }
  // A rejected order went no further than acceptance; every other one up to its status.
  std::string reached = order.status == status::kRejected ? std::string(status::kAccepted) : order.status;
  for (const NoteStep& step : kNoteSteps) {
    // The step is skipped when the status has not reached it or when the data already holds this
    // note; both statuses are compared as text, one character at a time.
    if (reached < step.fromStatus || order.progress.count(step.key) != 0) continue;
    std::string message = step.text;
    // Only the steps whose text ends in a space, "Assigned to " and "Accepted by ", take the
    // technician's name.
    if (message.back() == ' ') message += techName;
    order.progress[step.key] = {dates.today + " " + step.time, message};
  }
  return order;
}

Patient readPatient(const json& object, const std::string& techName, const DemoDates& dates) {
  Patient patient;
  // The patient id comes as text and is kept as a number. stoll throws on text with no number at
  // its start, which fails the whole load.
  patient.id = std::stoll(object.at("patient_id").get<std::string>());
  patient.firstName = text(object, "first_name");
  patient.middleName = text(object, "middle_name");
  patient.lastName = text(object, "last_name");
  patient.dob = text(object, "dob");
  patient.gender = text(object, "gender");
  patient.ssn = text(object, "ssn");
  patient.room = text(object, "room");
  patient.phone = text(object, "phone");
  patient.orderType = object.value("order_type", 1);
  for (const json& order : object.value("orders", json::array())) {
    patient.orders.push_back(readOrder(order, techName, dates));
  }
  return patient;
}

void readTechnicians(const json& root, LabData& data) {
  for (const json& t : root.at("technicians")) {
    Technician tech;
    tech.id = t.at("id").get<std::string>();
    // The id goes out as text and, in lists and message records, as a number.
    if (!parseInteger(tech.id) || tech.id.find_first_not_of("0123456789") != std::string::npos) {
      throw std::runtime_error("technician id " + tech.id + " is not a number");
    }
    tech.email = t.at("email").get<std::string>();
    tech.password = t.at("password").get<std::string>();
    tech.firstName = text(t, "first_name");
    tech.lastName = text(t, "last_name");
    tech.phone = text(t, "phone");
    tech.imageFileId = text(t, "image");
    tech.deviceId = text(t, "device_id");
    // A technician without a shift gets "0".
    tech.shift = t.value("shift", std::string("0"));
    data.technicians.push_back(std::move(tech));
  }
}

// A linear search. The pointer points into data.technicians and stays good only while that list is
// not added to, which holds once readTechnicians has run.
const Technician* findTech(const LabData& data, const std::string& id) {
  for (const Technician& tech : data.technicians) {
    if (tech.id == id) return &tech;
  }
  return nullptr;
}

void readRoute(const json& root, const DemoDates& dates, LabData& data) {
  for (const json& s : root.at("stops")) {
    ClientStop stop;
    stop.id = s.at("client_id").get<std::string>();
    stop.techId = s.at("tech_id").get<std::string>();
    // Technicians are read before the route so that each stop's technician is known here. That
    // technician's name goes into the progress notes filled in for the stop's orders.
    const Technician* tech = findTech(data, stop.techId);
    if (tech == nullptr) throw std::runtime_error("stop " + stop.id + " names an unknown technician");
    stop.name = s.at("client_name").get<std::string>();
    stop.phone = text(s, "client_phone");
    stop.type = text(s, "client_type");
    stop.typeStatus = integer(s, "client_type_status");
    stop.place = readPlace(s.at("location"));
    stop.distance = text(s, "distance");
    stop.status = s.value("status", std::string(status::kPending));
    stop.visitId = s.at("visit_client_id").get<int64_t>();
    stop.drawtimepicture = integer(s, "drawtimepicture");
    stop.warningstatus = integer(s, "warningstatus");
    stop.clienttransfer = integer(s, "clienttransfer");
    stop.servicehubName = text(s, "servicehub_name");
    for (const json& p : s.value("patients", json::array())) {
      stop.patients.push_back(readPatient(p, tech->name(), dates));
    }
    data.stops.push_back(std::move(stop));
  }
}

// All six lists must be present, though each may be empty; at() throws on a missing one.
void readCatalog(const json& root, LabData& data) {
  for (const json& r : root.at("reject_reasons")) {
    data.rejectReasons.push_back({r.at("id").get<int64_t>(), r.at("reason").get<std::string>()});
  }
  for (const json& h : root.at("service_hubs")) {
    data.serviceHubs.push_back({h.at("servicehub_id").get<int64_t>(), h.at("servicehub_name").get<std::string>(),
                                readPlace(h.at("location"))});
  }
  for (const json& l : root.at("laboratories")) {
    data.laboratories.push_back({l.at("laboratory_id").get<int64_t>(), l.at("laboratory_name").get<std::string>(),
                                 readPlace(l.at("location"))});
  }
  for (const json& h : root.at("supply_hubs")) {
    data.supplyHubs.push_back({h.at("servicehubname").get<std::string>(), readPlace(h.at("location"))});
  }
  for (const json& t : root.at("tubes")) {
    data.tubes.push_back({t.at("testtube_id").get<int64_t>(), t.at("tube_name").get<std::string>()});
  }
  for (const json& a : root.at("admins")) {
    data.admins.push_back({a.at("admin_id").get<int64_t>(), a.at("admin_name").get<std::string>()});
  }
}

void readFiles(const json& root, const std::filesystem::path& dir, LabData& data) {
  for (const json& f : root.at("files")) {
    std::string id = f.at("id").get<std::string>();
    std::filesystem::path relative = f.at("path").get<std::string>();
    // Our own data, but a manifest entry must still not reach outside the data folder.
    if (relative.is_absolute() || relative.lexically_normal().string().rfind("..", 0) == 0) {
      throw std::runtime_error("file " + id + " lies outside the data folder");
    }
    std::ifstream in(dir / relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + (dir / relative).string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The file is kept under its id, with only the last part of its path as its name, and with
    // application/octet-stream when no content type is given.
    data.files[id] = {relative.filename().string(), f.value("content_type", std::string("application/octet-stream")),
                      bytes.str()};
  }
}

MessageRecord readRecord(const json& r, const Thread& thread, const LabData& data) {
  auto party = [&](const json& who, int64_t& id, std::string& name) {
    // The word "tech" stands for the thread's own technician. Anything else must be the number of
    // an admin from the catalog, which is why the catalog is read before the messages.
    if (who.is_string() && who.get<std::string>() == "tech") {
      const Technician* tech = findTech(data, thread.techId);
      // readThreads has already checked that the thread's technician exists, and readTechnicians
      // that its id is all digits, so the lookup succeeds and stoll gets only digits.
      id = std::stoll(tech->id);
      name = tech->name();
      return;
    }
    id = who.get<int64_t>();
    for (const Admin& admin : data.admins) {
      if (admin.id == id) name = admin.name;
    }
    // Only the name is checked, so an admin listed with an empty name counts as unknown too.
    if (name.empty()) throw std::runtime_error("thread " + thread.id + " names an unknown admin");
  };
  MessageRecord record;
  party(r.at("from"), record.senderId, record.senderName);
  int64_t receiver = 0;
  party(r.at("to"), receiver, record.receiverName);
  // The receiver's id is kept as text, while the sender's stays a number.
  record.receiverId = std::to_string(receiver);
  record.body = r.at("message").get<std::string>();
  record.datetime = r.at("datetime").get<std::string>();
  record.fileId = text(r, "file");
  // A record's file must be one read from files.json, which is why files are read before messages;
  // its name is copied from there.
  if (!record.fileId.empty()) {
    auto file = data.files.find(record.fileId);
    if (file == data.files.end()) throw std::runtime_error("thread " + thread.id + " names an unknown file");
    record.fileName = file->second.fileName;
  }
  return record;
}

void readMessages(const json& root, LabData& data) {
  // Both kinds of thread are read the same way and go into one list; only per-order conversations
  // carry an order_id.
  auto readThreads = [&](const json& list, const char* idKey, bool perOrder) {
    for (const json& t : list) {
      Thread thread;
      thread.id = t.at(idKey).get<std::string>();
      thread.techId = t.at("tech_id").get<std::string>();
      if (findTech(data, thread.techId) == nullptr)
        throw std::runtime_error("thread " + thread.id + ": unknown technician");
      thread.subject = t.at("subject").get<std::string>();
      if (perOrder) thread.orderId = t.at("order_id").get<int64_t>();
      for (const json& r : t.at("records")) thread.records.push_back(readRecord(r, thread, data));
      data.threads.push_back(std::move(thread));
    }
  };
  readThreads(root.at("threads"), "message_id", false);
  readThreads(root.at("order_conversations"), "conversation_id", true);
  // numeric_ids is optional, and each entry must be a text that names a known technician.
  for (const json& techId : root.value("numeric_ids", json::array())) {
    if (findTech(data, techId.get<std::string>()) == nullptr)
      throw std::runtime_error("numeric_ids: unknown technician " + techId.dump());
    data.numericMessageIds.insert(techId.get<std::string>());
  }
}

// Ids must be unique for lookups to mean anything.
void checkUnique(const LabData& data) {
  // Technician ids and e-mails are each checked across all technicians. Patient and order ids are
  // checked across all stops, not only within one.
  std::set<std::string> techs;
  std::set<std::string> emails;
  for (const Technician& tech : data.technicians) {
    if (!techs.insert(tech.id).second) throw std::runtime_error("duplicate technician " + tech.id);
    if (!emails.insert(tech.email).second) throw std::runtime_error("duplicate e-mail " + tech.email);
  }
  std::set<std::string> stops;
  std::set<int64_t> patients;
  std::set<int64_t> orders;
  for (const ClientStop& stop : data.stops) {
    if (!stops.insert(stop.id).second) throw std::runtime_error("duplicate client " + stop.id);
    for (const Patient& patient : stop.patients) {
      if (!patients.insert(patient.id).second)
        throw std::runtime_error("duplicate patient " + std::to_string(patient.id));
      for (const Order& order : patient.orders) {
        if (!orders.insert(order.id).second) throw std::runtime_error("duplicate order " + std::to_string(order.id));
      }
    }
  }
}

}  // namespace

bool loadDemoData(const std::filesystem::path& dir, const DemoDates& dates, LabData& data, std::string& error) {
  // current names what is being read, so the message says which part failed, as in "route.json:
  // stop 7 names an unknown technician".
  const char* current = "";
  try {
    current = "technicians.json";
    readTechnicians(readJson(dir / current, dates), data);
    current = "files.json";
    readFiles(readJson(dir / current, dates), dir, data);
    current = "catalog.json";
    readCatalog(readJson(dir / current, dates), data);
    current = "route.json";
    readRoute(readJson(dir / current, dates), dates, data);
    current = "messages.json";
    readMessages(readJson(dir / current, dates), data);
    current = "the data as a whole";
    checkUnique(data);
  } catch (const std::exception& e) {
    error = std::string(current) + ": " + e.what();
    // Lists read before the failure stay in data; nothing clears them.
    return false;
  }
  return true;
}

}  // namespace labserver
