// The client visit: patients, orders, order detail, marking orders collected or rejected,
// and label files.

#include <algorithm>

#include "Args.h"
#include "LabState.h"
#include "Labels.h"

namespace labserver {
namespace {

// The orders a patient row acts on: the open ones while any is open (collect, reject), else
// the collected ones (drop off), else all of them.
std::vector<const Order*> rowOrders(const Patient& patient) {
  // The three lists are filled in one pass, and the first non-empty one is returned, checked in
  // this order: open, then collected, then all. For example, a patient with one collected order
  // and one rejected order gets only the collected order. A patient with only rejected orders gets
  // all of them. A patient with no orders gets an empty list.
  std::vector<const Order*> open;
  std::vector<const Order*> collected;
  std::vector<const Order*> all;
  for (const Order& order : patient.orders) {
    all.push_back(&order);
    if (order.isOpen()) open.push_back(&order);
    if (order.status == status::kCollected) collected.push_back(&order);
  }
  if (!open.empty()) return open;
  if (!collected.empty()) return collected;
  return all;
}

// Needs at least one order, because `first` dereferences `orders.front()`. patientslist skips
// patients with no orders before it calls this.
Json patientRow(const ClientStop& stop, const Patient& patient) {
  std::vector<const Order*> orders = rowOrders(patient);
  Json tests = Json::array();
  Json orderList = Json::array();
  int drawtimepicture = 0;
  int warningstatus = 0;
  std::string drawtime;
  // Tests and order entries are merged across every order of the row. The drawtime comes from the
  // first order with `drawtimepicture` 1, and later ones do not replace it. `warningstatus`
  // becomes 1 if any order carries it.
  for (const Order* order : orders) {
    for (const LabTest& test : order->tests) tests.push_back({{"labtestname", test.name}, {"labtestcode", test.code}});
    orderList.push_back({{"orderid", order->id}, {"ordercode", order->code}, {"labtestcode", order->testCodes()}});
    if (order->drawtimepicture == 1 && drawtime.empty()) {
      drawtimepicture = 1;
      drawtime = order->drawtime;
    }
    if (order->warningstatus == 1) warningstatus = 1;
  }
  // Urgency, order_id and order_code come from the row's first order only. `total_orders` counts
  // every order of the patient, not just the row's orders.
  const Order& first = *orders.front();
  std::string rowStatus = patient.rowStatus();
  return Json{{"patient_id", std::to_string(patient.id)},
              {"patient_name", patient.name()},
              {"patient_dob", patient.dob},
              {"room", patient.room},
              {"total_orders", std::to_string(patient.orders.size())},
              {"labtest", std::move(tests)},
              {"Urgency", first.urgency},
              {"status", rowStatus},
              {"status_name", statusName(rowStatus)},
              {"drawtimepicture", drawtimepicture},
              {"drawtime", drawtime},
              {"warningstatus", warningstatus},
              {"order_type", patient.orderType},
              {"orderlist", std::move(orderList)},
              {"order_id", first.id},
              {"order_code", first.code},
              {"client_id", stop.id}};
}

// Only F/f and M/m are turned into words. Any other code comes back unchanged, including "O",
// which addpatientdata stores for its third gender choice.
std::string genderWord(const std::string& code) {
  if (code == "F" || code == "f") return "Female";
  if (code == "M" || code == "m") return "Male";
  return code;
}

// An absent or blank status passes. Only a non-empty value that differs from `expected` fails.
void requireStatus(const Args& args, const char* expected) {
  std::string sent = trimmed(args.optional("status"));
  if (!sent.empty() && sent != expected) throw Failure{"Unknown status: " + sent};
}

// The checks run in a fixed order so each case gets its own message. Any status other than
// collected, rejected or arrived, such as pending, gets the arrival message.
void requireCollectable(const Order& order) {
  if (order.status == status::kCollected) throw Failure{"Order " + order.code + " is already collected"};
  if (order.status == status::kRejected) throw Failure{"Order " + order.code + " was rejected"};
  if (order.status != status::kArrived) throw Failure{"Mark the client as arrived before collecting"};
}

// What a collection from the pop-up records of each order: its note is made of them.
constexpr std::initializer_list<const char*> kCollectionValues = {"draw_locality", "other_data", "drawdate",
                                                                  "statusnotes"};

// For example, draw_locality "OTHER", other_data "Lobby" and statusnotes "Hard stick", with no
// drawdate, give "Collected (OTHER: Lobby): Hard stick". other_data appears only when the locality
// is exactly "OTHER".
std::string collectionNote(const Args& args) {
  std::string locality = trimmed(args.optional("draw_locality"));
  std::string other = trimmed(args.optional("other_data"));
  std::string date = trimmed(args.optional("drawdate"));
  std::string notes = trimmed(args.optional("statusnotes"));
  std::string text = "Collected";
  if (!locality.empty()) text += " (" + locality + (locality == "OTHER" && !other.empty() ? ": " + other : "") + ")";
  if (!date.empty()) text += " at " + date;
  if (!notes.empty()) text += ": " + notes;
  return text;
}

}  // namespace

// The table is built once, on the first call. The three list and detail reads carry kReadsOnly,
// and every other entry takes the struct's default for that field.
const std::vector<LabState::Endpoint>& LabState::clientEndpoints() {
  static const std::vector<Endpoint> table = {
      {"patientslist", &LabState::patientslist, kReadsOnly},
      {"patientsorderrecords", &LabState::patientsorderrecords, kReadsOnly},
      {"order_records_details", &LabState::order_records_details, kReadsOnly},
      {"collectedstatus", &LabState::collectedstatus},
      {"patientordercollected", &LabState::patientordercollected},
      {"orderrejected", &LabState::orderrejected},
      {"patientorderrejected", &LabState::patientorderrejected},
      {"patientzplfile", &LabState::patientzplfile},
      {"zplfile", &LabState::zplfile},
      {"singlezplfile", &LabState::singlezplfile},
  };
  return table;
}

// `total_patients` counts only the patients that got a row, which are those with at least one
// order. The collected count is taken per patient from `rowStatus`, not per order.
Json LabState::patientslist(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  Json rows = Json::array();
  int collected = 0;
  for (const Patient& patient : stop.patients) {
    if (patient.orders.empty()) continue;
    rows.push_back(patientRow(stop, patient));
    if (patient.rowStatus() == status::kCollected) ++collected;
  }
  int count = static_cast<int>(rows.size());
  return Json{{"status", "OK"},          {"message", "Patients found"},         {"client_name", stop.name},
              {"total_patients", count}, {"total_collectedpatient", collected}, {"Order_Details", std::move(rows)}};
}

// Lists every order of the patient, including rejected and collected ones, unlike the single row
// that patientslist builds.
Json LabState::patientsorderrecords(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  Patient& patient = patientAt(stop, args.required("patient_id"));
  Json rows = Json::array();
  for (const Order& order : patient.orders) {
    rows.push_back({{"order_id", order.id},
                    {"order_code", order.code},
                    {"status", order.status},
                    {"statusname", statusName(order.status)},
                    {"patient_name", patient.name()},
                    {"service_date", order.serviceDate},
                    {"labtestcode", order.testCodes()},
                    {"room", patient.room},
                    {"drawtimepicture", order.drawtimepicture},
                    {"drawtime", order.drawtime},
                    {"warningstatus", order.warningstatus},
                    {"patient_phone", patient.phone},
                    {"Urgency", order.urgency}});
  }
  return Json{{"status", "OK"},
              {"message", "Orders found"},
              {"patient_name", patient.name()},
              {"Order_Details", std::move(rows)}};
}

// The order is found through the technician's route. Each progress note appears only if its key is
// one of the fixed keys below, so any other progress entry stays out of the reply.
Json LabState::order_records_details(const Args& args) {
  Technician& tech = technician(args);
  OrderRef ref = orderOnRoute(tech, args.required("order_id"));
  const Order& order = *ref.order;
  const Patient& patient = *ref.patient;
  Json tests = Json::array();
  for (const LabTest& test : order.tests) tests.push_back({{"labtest_name", test.name}, {"labtest_code", test.code}});
  Json notes = Json::object();
  static const char* const kNoteKeys[] = {"Accepted_Notes",       "Assigned_Notes",      "Confirmed_Notes",
                                          "OrderCollected_Notes", "OrderEnroute_Notes",  "Orderarrived_Notes",
                                          "Ordercomplete_Notes",  "Orderdelivered_Notes"};
  // The keys are looked up in array order, and a missing key just leaves that note out.
  for (const char* key : kNoteKeys) {
    auto note = order.progress.find(key);
    if (note != order.progress.end()) notes[key] = {{"date", note->second.date}, {"message", note->second.message}};
  }
  return Json{{"status", "OK"},
              {"message", "Order details found"},
              {"Order_Details",
               {{"status", order.status},
                {"Order_status_name", statusName(order.status)},
                {"Order_id", order.id},
                {"Order_code", order.code},
                {"Client_name", ref.stop->name},
                {"Address", ref.stop->place.shortAddress()},
                {"Service_Date", order.serviceDate}}},
              {"Patient_details",
               {{"Patient_name", patient.name()},
                {"patient_name", patient.name()},
                {"Patient_dob", patient.dob},
                {"Patient_Gender", genderWord(patient.gender)},
                {"SSN", patient.ssn},
                {"Patient_room", patient.room},
                {"Patient_phone", patient.phone}}},
              {"Lab_test", std::move(tests)},
              {"Other_Information",
               {{"Urgency", order.urgency},
                {"Service_name", order.serviceName},
                {"Fasting", order.fasting},
                {"Notes", order.notes},
                {"Laboratory", order.laboratory},
                {"Warning", order.warning},
                {"drawtime", order.drawtime},
                {"drawtimepicture", order.drawtimepicture}}},
              {"Progress_Notes", std::move(notes)}};
}

// A single-order collection. Checks run before any change: the order is on this technician's
// route, the status field (if sent) says collected, and draw_locality was sent. The `required`
// call is made only for that check, and its value is unused here.
Json LabState::collectedstatus(const Args& args) {
  Technician& tech = technician(args);
  OrderRef ref = orderOnRoute(tech, args.required("order_id"));
  requireStatus(args, status::kCollected);
  args.required("draw_locality");
  Recorded sent = recorded(args, kCollectionValues);
  std::optional<Repeat> repeat;
  // Only an already-collected order can be a repeat. If repeatOf finds no match,
  // requireCollectable then refuses the collected order with "already collected".
  if (ref.order->status == status::kCollected) repeat = repeatOf(ref.order->collection, sent);
  if (!repeat) {
    requireCollectable(*ref.order);
    repeat = Repeat::first;
  }
  // The same request sent again is answered without touching the order or the journal.
  if (repeat == Repeat::same) return okReply("Order collection already recorded");
  // The note goes in first and the request's values are stored after it. settleStop then runs so
  // the stop is settled after the order's new status.
  collectOrder(*ref.order, collectionNote(args));
  ref.order->collection = std::move(sent);
  settleStop(*ref.stop);
  record(repeat == Repeat::first ? "order collected" : "order collection corrected", args,
         {{"order_id", ref.order->id},
          {"draw_locality", args.optional("draw_locality")},
          {"other_data", args.optional("other_data")},
          {"drawdate", args.optional("drawdate")},
          {"statusnotes", args.optional("statusnotes")}});
  return okReply(repeat == Repeat::first ? "Order collected successfully" : "Order collection corrected");
}

// Collects several orders of one patient at once. It uses the same checks as collectedstatus, plus
// an optional photo upload.
Json LabState::patientordercollected(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  Patient& patient = patientAt(stop, args.required("patient_id"));
  requireStatus(args, status::kCollected);
  args.required("draw_locality");
  Recorded sent = recorded(args, kCollectionValues);
  std::vector<const FilePart*> photo;
  // The photo counts only when the iosimage part exists and is non-empty. Its `photosValue` goes
  // into the stored values, which are later compared with those of earlier requests.
  if (const FilePart* part = args.file("iosimage"); part != nullptr && part->size > 0) photo.push_back(part);
  sent.values["photo"] = photosValue(photo);
  std::vector<Order*> orders;
  // Named ids select the listed orders whatever their status, and requireCollectable judges them
  // later. With no ids, every open order of the patient is taken.
  std::vector<std::string> ids = splitList(args.optional("orderids"));
  for (Order& order : patient.orders) {
    bool listed = std::find(ids.begin(), ids.end(), std::to_string(order.id)) != ids.end();
    if (ids.empty() ? order.isOpen() : listed) orders.push_back(&order);
  }
  // Every named id must match one of this patient's orders. A repeated id also makes the counts
  // differ, so the request fails.
  if (!ids.empty() && orders.size() != ids.size()) throw Failure{"Order not found for this patient"};
  // A resend that names no orders finds none open, because the first send collected them. It picks
  // the highest `request` number among collected orders whose stored collection matches `sent`,
  // then takes every collected order with that number. For example, matches stored by requests 7
  // and 9 select only the orders of request 9.
  if (ids.empty() && orders.empty()) {
    // Sent again without naming its orders: those the last such request collected.
    int64_t last = 0;
    for (const Order& order : patient.orders) {
      if (order.status == status::kCollected && repeatOf(order.collection, sent)) {
        last = std::max(last, order.collection->request);
      }
    }
    for (Order& order : patient.orders) {
      // When nothing matched, `last` stays 0, no order is added, and the check below fails with
      // "No open orders".
      if (last != 0 && order.status == status::kCollected && order.collection->request == last)
        orders.push_back(&order);
    }
  }
  if (orders.empty()) throw Failure{"No open orders to collect"};
  Outcome outcome;
  const std::vector<std::string>* heldPhoto = nullptr;
  // Every order is classified before any change. One order that is neither a repeat nor
  // collectable throws here and leaves all orders untouched.
  for (Order* order : orders) {
    std::optional<Repeat> repeat;
    if (order->status == status::kCollected) repeat = repeatOf(order->collection, sent);
    if (!repeat) requireCollectable(*order);
    outcome.add({&stop, &patient, order}, repeat.value_or(Repeat::first));
    // When a repeated order's stored photo value equals this request's value, its stored files go
    // to keepPhotos together with the new upload.
    if (repeat && order->collection->values["photo"] == sent.values["photo"]) heldPhoto = &order->collection->files;
  }
  const std::string message = outcome.message("Orders collected successfully", "Orders collection already recorded",
                                              "Orders collection corrected");
  // If every order was an exact repeat, nothing is changed or journaled.
  if (outcome.first.empty() && outcome.corrected.empty()) return okReply(message);
  sent.files = keepPhotos(photo, heldPhoto);
  std::string note = collectionNote(args);
  // New and corrected orders get the same note and the same copy of `sent`. Exact repeats keep
  // what they had.
  for (auto* refs : {&outcome.first, &outcome.corrected}) {
    for (const OrderRef& ref : *refs) {
      collectOrder(*ref.order, note);
      ref.order->collection = sent;
    }
  }
  settleStop(stop);
  // The journal names only the first kept file, or an empty id when no file is kept.
  const std::string photoId = sent.files.empty() ? "" : sent.files.front();
  // Empty groups are skipped, so a request that mixes new and corrected orders writes two entries
  // and any other request writes one.
  auto journal = [&](const char* what, const std::vector<OrderRef>& refs) {
    if (refs.empty()) return;
    record(what, args,
           {{"client_id", stop.id},
            {"patient_id", patient.id},
            {"orders", Outcome::ids(refs)},
            {"photo", photoId},
            {"draw_locality", args.optional("draw_locality")},
            {"other_data", args.optional("other_data")},
            {"drawdate", args.optional("drawdate")},
            {"statusnotes", args.optional("statusnotes")}});
  };
  journal("patient orders collected", outcome.first);
  journal("patient orders collection corrected", outcome.corrected);
  return okReply(message);
}

// Only an open order can be rejected. A closed order reports its current status name, for example
// "is already Collected".
Json LabState::orderrejected(const Args& args) {
  Technician& tech = technician(args);
  OrderRef ref = orderOnRoute(tech, args.required("order_id"));
  requireStatus(args, status::kRejected);
  if (!ref.order->isOpen()) throw Failure{"Order " + ref.order->code + " is already " + statusName(ref.order->status)};
  rejectOrder(*ref.order, trimmed(args.optional("statusnotes")));
  settleStop(*ref.stop);
  record("order rejected", args, {{"order_id", ref.order->id}});
  return okReply("Order rejected");
}

// The reason must be one of the configured reject reasons, matched by id. The stored note is the
// reason text, followed by ". " and the trimmed notes when notes were sent.
Json LabState::patientorderrejected(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  Patient& patient = patientAt(stop, args.required("patient_id"));
  requireStatus(args, status::kRejected);
  int64_t reasonId = args.requiredInteger("reason");
  auto reason = std::find_if(data_.rejectReasons.begin(), data_.rejectReasons.end(),
                             [&](const RejectReason& r) { return r.id == reasonId; });
  if (reason == data_.rejectReasons.end()) throw Failure{"Unknown reject reason"};
  std::vector<std::string> ids = splitList(args.optional("orderids"));
  std::vector<Order*> orders;
  for (Order& order : patient.orders) {
    bool listed = std::find(ids.begin(), ids.end(), std::to_string(order.id)) != ids.end();
    // Named orders that are not open are skipped without error, unlike in patientordercollected.
    // With no ids, every open order is rejected.
    if ((ids.empty() || listed) && order.isOpen()) orders.push_back(&order);
  }
  if (orders.empty()) throw Failure{"No open orders to reject"};
  std::string notes = trimmed(args.optional("statusnotes"));
  std::string note = reason->reason + (notes.empty() ? "" : ". " + notes);
  Json rejected = Json::array();
  for (Order* order : orders) {
    rejectOrder(*order, note);
    rejected.push_back(order->id);
  }
  settleStop(stop);
  record("patient orders rejected", args,
         {{"client_id", stop.id}, {"patient_id", patient.id}, {"orders", rejected}, {"reason", reason->reason}});
  // The reply is singular only for exactly one rejected order.
  return okReply(rejected.size() == 1 ? "Order rejected" : "Orders rejected");
}

// Builds one label per order that is not rejected and joins them into a single stored file. An
// empty order list and an all-rejected list fail with different messages. Each label gets the stop
// name, an empty laboratory name and today's date.
Json LabState::patientzplfile(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  Patient& patient = patientAt(stop, args.required("patient_id"));
  if (patient.orders.empty()) throw Failure{"This patient has no orders"};
  std::string zpl;
  for (const Order& order : patient.orders) {
    if (order.status == status::kRejected) continue;
    zpl += zplLabel({&patient, &order, stop.name, "", today()});
  }
  if (zpl.empty()) throw Failure{"Every order of this patient was rejected"};
  std::string id = storeLabel("label-patient-" + std::to_string(patient.id), std::move(zpl));
  return Json{{"status", "OK"}, {"message", "Label file created"}, {"link", link(id)}};
}

// Searches the stops of every technician, not just the caller's route, and takes the first order
// whose id matches. An order_id that is not a number never matches, so it ends in "Order not
// found".
Json LabState::zplfile(const Args& args) {
  std::optional<int64_t> orderId = parseInteger(args.required("order_id"));
  for (const ClientStop& stop : data_.stops) {
    for (const Patient& patient : stop.patients) {
      for (const Order& order : patient.orders) {
        if (!orderId || order.id != *orderId) continue;
        std::string id =
            storeLabel("label-order-" + std::to_string(order.id), zplLabel({&patient, &order, stop.name, "", today()}));
        return Json{{"status", "OK"}, {"message", "Label file created"}, {"link", link(id)}};
      }
    }
  }
  throw Failure{"Order not found"};
}

// The laboratory is checked before the order search, so a bad labid fails first. The label carries
// that laboratory's name, and the stored name includes both ids, so each order and lab pair gets
// its own file name.
Json LabState::singlezplfile(const Args& args) {
  std::optional<int64_t> orderId = parseInteger(args.required("order_id"));
  int64_t labId = args.requiredInteger("labid");
  auto lab = std::find_if(data_.laboratories.begin(), data_.laboratories.end(),
                          [&](const Laboratory& l) { return l.id == labId; });
  if (lab == data_.laboratories.end()) throw Failure{"Laboratory not found"};
  for (const ClientStop& stop : data_.stops) {
    for (const Patient& patient : stop.patients) {
      for (const Order& order : patient.orders) {
        if (!orderId || order.id != *orderId) continue;
        std::string id = storeLabel("label-order-" + std::to_string(order.id) + "-lab-" + std::to_string(lab->id),
                                    zplLabel({&patient, &order, stop.name, lab->name, today()}));
        return Json{{"status", "OK"}, {"message", "Label file created"}, {"link", link(id)}};
      }
    }
  }
  throw Failure{"Order not found"};
}

}  // namespace labserver
