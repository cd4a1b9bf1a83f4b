// Specimen collection at a visit, missed draws, new patients, batch collections, drop-off at
// a laboratory, the collected clients, and the lists of the route map and the hubs map.

#include <algorithm>

#include "Args.h"
#include "LabState.h"

namespace labserver {
namespace {

// Like splitList, but keeps empty entries: the collection screen sends one entry per row,
// and a row without a patient leaves its entry empty.
std::vector<std::string> splitRows(std::string_view text) {
  // For example, "12,,15" gives ["12", "", "15"], "12," gives ["12", ""], and an empty text gives
  // [""]. Each entry is trimmed.
  std::vector<std::string> rows;
  size_t pos = 0;
  while (true) {
    size_t end = text.find(',', pos);
    rows.push_back(trimmed(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos)));
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return rows;
}

// A stop that is already collected still passes, so more collections can follow the first one.
// Every other status fails.
void requireArrived(const ClientStop& stop) {
  if (stop.status != status::kArrived && stop.status != status::kCollected) {
    throw Failure{"Mark the client as arrived before collecting"};
  }
}

}  // namespace

// Same layout as the client table: the four reads carry kReadsOnly and the rest take the default.
const std::vector<LabState::Endpoint>& LabState::collectionEndpoints() {
  static const std::vector<Endpoint> table = {
      {"getpatientsdata", &LabState::getpatientsdata, kReadsOnly},
      {"collectnewpatientsdata", &LabState::collectnewpatientsdata},
      {"misseddraworders", &LabState::misseddraworders},
      {"addpatientdata", &LabState::addpatientdata},
      {"batchcollectdata", &LabState::batchcollectdata},
      {"laboratorieslist", &LabState::laboratorieslist, kReadsOnly},
      {"delivertolab", &LabState::delivertolab},
      {"Allcollectedorder", &LabState::Allcollectedorder, kReadsOnly},
      {"maproute", &LabState::maproute, kReadsOnly},
      {"supplyhub", &LabState::supplyhub, kReadsOnly},
  };
  return table;
}

// With tech_id, the client must be on that technician's route. Without it, any stop with this
// client id is used. The tube list is the same for every client.
Json LabState::getpatientsdata(const Args& args) {
  std::string clientId = args.required("client_id");
  ClientStop* stop = nullptr;
  if (args.has("tech_id")) {
    stop = &stopOnRoute(technician(args), clientId);
  } else {
    stop = findStop(clientId);  // the tube picker asks with the client id alone
    if (stop == nullptr) throw Failure{"Client not found"};
  }
  Json patients = Json::array();
  for (const Patient& patient : stop->patients) {
    patients.push_back({{"patient_id", patient.id}, {"patient_name", patient.name()}, {"patient_dob", patient.dob}});
  }
  Json tubes = Json::array();
  for (const Tube& tube : data_.tubes) tubes.push_back({{"testtube_id", tube.id}, {"tube_name", tube.name}});
  return Json{{"status", "OK"},
              {"message", "Patient data found"},
              {"patientdatadetails", {{"patientdata", std::move(patients)}, {"testtubedata", std::move(tubes)}}}};
}

// The stop's status is checked before any patient id is looked up. Empty rows are skipped, an
// unknown patient id fails in patientAt, and a patient named on several rows is kept once.
Json LabState::collectnewpatientsdata(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  std::vector<std::string> rows = splitRows(args.required("patient_ids"));
  requireArrived(stop);
  std::vector<Patient*> patients;
  for (const std::string& id : rows) {
    if (id.empty()) continue;
    Patient& patient = patientAt(stop, id);
    if (std::find(patients.begin(), patients.end(), &patient) == patients.end()) patients.push_back(&patient);
  }
  if (patients.empty()) throw Failure{"Please select patient first"};
  // The screen's "orderids" is whatever the client screen last kept (often one other patient's
  // first order), so the rows' patients say what was collected: each one's open orders here,
  // and the orders an earlier collection from this screen recorded for them.
  Recorded sent = recorded(args, {"patient_ids", "draw_locality", "tube_drawn", "draw_date"});
  std::vector<const FilePart*> photos;
  // Every non-empty uploaded part counts as a photo, whatever its field name. Their combined
  // `photosValue` becomes part of the stored values.
  for (const FilePart& part : args.request().files) {
    if (part.size > 0) photos.push_back(&part);
  }
  sent.values["photos"] = photosValue(photos);
  Outcome outcome;
  const std::vector<std::string>* heldPhotos = nullptr;
  // Each order of the chosen patients is classified. An arrived order is new. A collected order is
  // taken only when repeatOf matches the stored collection. Every other order is left out without
  // error.
  for (Patient* patient : patients) {
    for (Order& order : patient->orders) {
      std::optional<Repeat> repeat;
      if (order.status == status::kCollected) repeat = repeatOf(order.collection, sent);
      if (order.status != status::kArrived && !repeat) continue;
      outcome.add({&stop, patient, &order}, repeat.value_or(Repeat::first));
      if (repeat && order.collection->values["photos"] == sent.values["photos"]) heldPhotos = &order.collection->files;
    }
  }
  const std::string message =
      outcome.message("Collection saved successfully", "Collection already saved", "Collection corrected");
  if (outcome.first.empty() && outcome.corrected.empty() && outcome.repeated()) return okReply(message);
  sent.files = keepPhotos(photos, heldPhotos);
  std::string note = "Collected";
  // The note is "Collected", or "Collected at " followed by the trimmed draw_date when one was
  // sent.
  if (std::string date = trimmed(args.optional("draw_date")); !date.empty()) note += " at " + date;
  for (auto* refs : {&outcome.first, &outcome.corrected}) {
    for (const OrderRef& ref : *refs) {
      collectOrder(*ref.order, note);
      ref.order->collection = sent;
    }
  }
  settleStop(stop);
  // Unlike the other journals, this one never skips an empty group. The two conditions below
  // decide which entries are written.
  auto journal = [&](const char* what, const std::vector<OrderRef>& refs) {
    record(what, args,
           {{"client_id", stop.id},
            {"patient_ids", args.optional("patient_ids")},
            {"draw_locality", args.optional("draw_locality")},
            {"tube_drawn", args.optional("tube_drawn")},
            {"draw_date", args.optional("draw_date")},
            {"orders", Outcome::ids(refs)},
            {"photos", sent.files}});
  };
  if (!outcome.first.empty() || !outcome.repeated()) journal("collection", outcome.first);
  if (!outcome.corrected.empty()) journal("collection corrected", outcome.corrected);
  return okReply(message);
}

// Reports a missed draw for named orders and can hand them to another technician.
Json LabState::misseddraworders(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  // The orders named: on this technician's route, or handed to another by this technician's
  // earlier report of the missed draw at this client.
  std::vector<OrderRef> orders;
  for (const std::string& id : splitList(args.required("orderids"))) {
    try {
      // An order not on this route is still accepted when its stored missed-draw report came from
      // this same endpoint, by this technician, at this client. Otherwise the original lookup
      // failure is rethrown.
      orders.push_back(orderOnRoute(tech, id));
    } catch (const Failure&) {
      std::optional<OrderRef> handed = findOrder(id);
      const std::optional<Recorded>* held = handed ? &handed->order->missedDraw : nullptr;
      if (held == nullptr || !*held || (*held)->endpoint != args.request().endpoint || (*held)->techId != tech.id ||
          (*held)->values.at("client_id") != stop.id) {
        throw;
      }
      orders.push_back(*handed);
    }
  }
  // An order named twice is reported once.
  std::vector<OrderRef> named;
  // Duplicates are removed by order address, so the first reference to each order is kept.
  for (const OrderRef& ref : orders) {
    auto same = [&](const OrderRef& other) { return other.order == ref.order; };
    if (std::find_if(named.begin(), named.end(), same) == named.end()) named.push_back(ref);
  }
  orders = std::move(named);
  for (const OrderRef& ref : orders) {
    // Orders still on this technician's stops must belong to this stop and be open. Orders already
    // handed to someone else skip these checks.
    if (ref.stop->techId != tech.id) continue;  // handed over earlier
    if (ref.stop != &stop) throw Failure{"Order not found at this client"};
    if (!ref.order->isOpen()) throw Failure{"Order " + ref.order->code + " is already closed"};
  }
  std::string patientIds = trimmed(args.optional("patient_ids"));
  // Each named patient, except "0", must exist at this stop. The looked-up patient is not used.
  for (const std::string& id : splitList(patientIds)) {
    if (id != "0") patientAt(stop, id);
  }
  // Technician "0" (none chosen) leaves the order where it is, marked as missed.
  Technician* other = nullptr;
  // An absent, unparsable or zero id means no other technician. An unknown id fails, and naming
  // oneself counts as naming no one.
  if (std::optional<int64_t> newTech = parseInteger(args.optional("newtechnicianid")); newTech && *newTech != 0) {
    other = findTechnician(std::to_string(*newTech));
    if (other == nullptr) throw Failure{"Please select a technician"};
    if (other->id == tech.id) other = nullptr;
  }
  Recorded sent = recorded(args, {"patient_ids", "draw_date"});
  // The stored report keeps the client id and the chosen technician ("0" for none). The
  // handed-order check above and the target comparison below read these back.
  sent.values["client_id"] = stop.id;
  sent.values["newtechnicianid"] = other == nullptr ? "0" : other->id;
  Outcome outcome;
  std::vector<OrderRef> toHand;  // to the other technician's day, from wherever they are
  for (const OrderRef& ref : orders) {
    // An order with no earlier report counts as handed to "0". It goes to `toHand` only when it is
    // not an exact repeat and its target changed. For example, a first report with no technician
    // followed by a correction naming technician 5 gives "0" against "5", so the order is handed.
    Repeat repeat = repeatOf(ref.order->missedDraw, sent).value_or(Repeat::first);
    outcome.add(ref, repeat);
    const std::string heldTo = repeat == Repeat::first ? "0" : ref.order->missedDraw->values.at("newtechnicianid");
    if (repeat == Repeat::same || heldTo == sent.values["newtechnicianid"]) continue;
    // A correction that names another technician: an order handed over earlier goes on only
    // while it waits, untouched, on the first one's day; it is never taken back.
    if (heldTo != "0") {
      const Technician* holder = findTechnician(heldTo);
      const std::string holderName = holder == nullptr ? "another technician" : holder->name();
      if (other == nullptr) {
        throw Failure{"Order " + ref.order->code + " was handed to " + holderName + ": it stays on their day"};
      }
      // An order already handed over can be redirected only while it is still pending on the
      // holder's day. Clearing the technician fails either way.
      if (ref.order->status != status::kPending) {
        throw Failure{"Order " + ref.order->code + " was handed to " + holderName +
                      ", who has taken it up: it stays on their day"};
      }
    }
    toHand.push_back(ref);
  }
  // No order is new or corrected, so nothing changes.
  if (outcome.first.empty() && outcome.corrected.empty()) return okReply("Missed draw already reported");

  std::string warning = "Missed draw" + (other == nullptr ? std::string() : ", handed to " + other->name());
  std::string clientId = stop.id;
  // Named before any order moves: the references do not survive it.
  Json reported = Outcome::ids(outcome.first);
  Json corrected = Outcome::ids(outcome.corrected);
  Json moved = Json::array();
  Json correctedMoved = Json::array();
  // Every new and corrected order is marked with the warning and the report before any copy is
  // taken, so handed copies carry them too.
  for (auto* refs : {&outcome.first, &outcome.corrected}) {
    for (const OrderRef& ref : *refs) {
      ref.order->warningstatus = 1;
      ref.order->warning = warning;
      ref.order->missedDraw = sent;
    }
  }
  if (!toHand.empty()) {
    // The orders leave for the other technician's day, where they wait to be accepted. All are
    // copied before any is erased: erasing one moves its patient's later orders, so the other
    // references would then name the wrong order, or none.
    std::vector<std::pair<Patient, Order>> handed;
    std::vector<std::pair<std::string, std::string>> left;  // the stops they leave, as (client, technician)
    for (const OrderRef& ref : toHand) {
      // The copy drops the accepted, en route and arrived notes and gets a new assigned note. The
      // patient copy carries no orders, so only this order travels with it.
      Order order = *ref.order;
      order.progress.erase("Accepted_Notes");
      order.progress.erase("OrderEnroute_Notes");
      order.progress.erase("Orderarrived_Notes");
      order.progress["Assigned_Notes"] = {now(), "Missed draw by " + tech.name() + ", handed to " + other->name()};
      Patient patient = *ref.patient;
      patient.orders.clear();
      bool correction = std::any_of(outcome.corrected.begin(), outcome.corrected.end(),
                                    [&](const OrderRef& c) { return c.order == ref.order; });
      (correction ? correctedMoved : moved).push_back(order.id);
      // The source stop is remembered by client id and technician id, because stop references do
      // not survive the changes to `data_.stops` below.
      left.emplace_back(ref.stop->id, ref.stop->techId);
      handed.emplace_back(std::move(patient), std::move(order));
    }
    // Each handed order is erased from the patient with the same id at its source stop, and that
    // stop is settled again.
    for (size_t i = 0; i < handed.size(); ++i) {
      for (ClientStop& from : data_.stops) {
        if (from.id != left[i].first || from.techId != left[i].second) continue;
        for (Patient& here : from.patients) {
          if (here.id != handed[i].first.id) continue;
          std::erase_if(here.orders, [&](const Order& o) { return o.id == handed[i].second.id; });
        }
        settleStop(from);
      }
    }
    handOverOrders(stop, *other, std::move(handed));  // may grow the stops: `stop` is not used after
    // A stop of another technician's day that held only orders handed on again is gone.
    std::erase_if(data_.stops, [&](const ClientStop& from) {
      return from.techId != tech.id && from.totalOrders() == 0 &&
             std::find(left.begin(), left.end(), std::make_pair(from.id, from.techId)) != left.end();
    });
  }
  // An empty group writes no entry, so a plain report writes only "missed draw" and a pure
  // correction writes only "missed draw corrected".
  auto journal = [&](const char* what, Json ids, Json movedNow) {
    if (ids.empty()) return;
    record(what, args,
           {{"client_id", clientId},
            {"orderids", args.optional("orderids")},
            {"patient_ids", patientIds},
            {"newtechnicianid", args.optional("newtechnicianid")},
            {"draw_date", trimmed(args.optional("draw_date"))},
            {"orders", std::move(ids)},
            {"moved", std::move(movedNow)}});
  };
  const bool correction = !corrected.empty();
  journal("missed draw", std::move(reported), std::move(moved));
  journal("missed draw corrected", std::move(corrected), std::move(correctedMoved));
  const std::string handedTo = other == nullptr ? "" : " and handed to " + other->name();
  return okReply(correction ? "Missed draw report corrected" + handedTo : "Missed draw reported" + handedTo);
}

// The target is the stop for the same client on the receiving technician's day. If there is none,
// a copy of `from` is made, reset to pending and emptied of patients and hub data. If the target
// is collected or rejected, it is reopened as pending.
void LabState::handOverOrders(const ClientStop& from, const Technician& to,
                              std::vector<std::pair<Patient, Order>> handed) {
  ClientStop* target = nullptr;
  for (ClientStop& stop : data_.stops) {
    if (stop.id == from.id && stop.techId == to.id) target = &stop;
  }
  if (target == nullptr) {
    ClientStop copy = from;
    copy.techId = to.id;
    copy.status = status::kPending;
    copy.clienttransfer = 0;
    copy.servicehubName.clear();
    copy.patients.clear();
    data_.stops.push_back(std::move(copy));  // invalidates `from`
    target = &data_.stops.back();
  } else if (target->status == status::kCollected || target->status == status::kRejected) {
    target->status = status::kPending;  // the day's closed stop opens again for the new order
  }
  for (auto& [patient, order] : handed) {
    // A handed order takes the target stop's status, which is pending for a new or reopened stop.
    // Patients are matched by id, so a patient already at the target gets the order added to their
    // list.
    order.status = target->status;  // an order moves with its stop
    auto found = std::find_if(target->patients.begin(), target->patients.end(),
                              [&](const Patient& p) { return p.id == patient.id; });
    if (found == target->patients.end()) {
      target->patients.push_back(std::move(patient));
      found = target->patients.end() - 1;
    }
    found->orders.push_back(std::move(order));
  }
}

// The stop is found by client id alone, with no technician check. Gender codes "1", "2" and "3"
// become "M", "F" and "O", and anything else fails. Ids come from the `nextPatientId_` counter,
// which increases by one per patient.
Json LabState::addpatientdata(const Args& args) {
  ClientStop* stop = findStop(args.required("client_id"));
  if (stop == nullptr) throw Failure{"Client not found"};
  Patient patient;
  patient.firstName = args.required("patient_first_name");
  patient.middleName = trimmed(args.optional("patient_middle_name"));
  patient.lastName = trimmed(args.optional("patient_last_name"));
  std::string gender = args.required("patient_gender");
  if (gender == "1") {
    patient.gender = "M";
  } else if (gender == "2") {
    patient.gender = "F";
  } else if (gender == "3") {
    patient.gender = "O";
  } else {
    throw Failure{"Please select a gender"};
  }
  patient.dob = args.required("patient_dob");
  patient.id = nextPatientId_++;
  patient.orderType = 2;
  Json added{{"patient_id", patient.id}, {"patient_name", patient.name()}, {"patient_dob", patient.dob}};
  // The new patient has no orders, so patientslist skips them until an order is added.
  stop->patients.push_back(std::move(patient));
  record("patient added", args, {{"client_id", stop->id}, {"patient", added}});
  return Json{{"status", "OK"},
              {"message", "Patient added successfully"},
              {"patientdatadetails", Json::array({std::move(added)})}};
}

// A batch collection by patient count only. The count must be from 1 to 100, and the stop must be
// arrived or collected.
Json LabState::batchcollectdata(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  int64_t count = args.requiredInteger("totalpatients");
  if (count < 1 || count > 100) throw Failure{"The number of patients must be between 1 and 100"};
  requireArrived(stop);
  Recorded sent = recorded(args, {"drawdate", "notes"});
  sent.values["totalpatients"] = std::to_string(count);
  Outcome outcome;
  // Only an order named by order_id is collected, and it must be at this stop. An arrived order is
  // new, and a collected order counts only when it matches its stored collection. Any other order
  // is left out without error.
  int64_t orderId = args.has("order_id") ? args.requiredInteger("order_id") : 0;
  if (orderId != 0) {
    OrderRef ref = orderOnRoute(tech, std::to_string(orderId));
    if (ref.stop != &stop) throw Failure{"Order not found at this client"};
    std::optional<Repeat> repeat;
    if (ref.order->status == status::kCollected) repeat = repeatOf(ref.order->collection, sent);
    if (repeat || ref.order->status == status::kArrived) outcome.add(ref, repeat.value_or(Repeat::first));
  }
  const std::string message =
      outcome.message("Batch collection saved", "Batch collection already saved", "Batch collection corrected");
  // An exact repeat returns at once. Otherwise it goes on even with no order, and a "batch
  // collection" entry is written with an empty order list.
  if (!outcome.same.empty()) return okReply(message);
  std::string date = trimmed(args.optional("drawdate"));
  for (auto* refs : {&outcome.first, &outcome.corrected}) {
    for (const OrderRef& ref : *refs) {
      collectOrder(*ref.order,
                   "Batch collected: " + std::to_string(count) + " patients" + (date.empty() ? "" : " at " + date));
      ref.order->collection = sent;
    }
  }
  settleStop(stop);
  // When the order was corrected, the journal names the corrected group. Otherwise it names the
  // new group.
  record(outcome.corrected.empty() ? "batch collection" : "batch collection corrected", args,
         {{"client_id", stop.id},
          {"totalpatients", count},
          {"drawdate", args.optional("drawdate")},
          {"notes", args.optional("notes")},
          {"orders", Outcome::ids(outcome.corrected.empty() ? outcome.first : outcome.corrected)}});
  return okReply(message);
}

Json LabState::laboratorieslist(const Args&) {
  Json list = Json::array();
  for (const Laboratory& lab : data_.laboratories) {
    list.push_back({{"laboratory_id", lab.id}, {"laboratory_name", lab.name}, {"address", lab.place.shortAddress()}});
  }
  return Json{{"status", "OK"}, {"message", "Laboratories found"}, {"laboratorieslist", std::move(list)}};
}

// Explicit orderids are resolved on the route. Otherwise client_id selects that stop's orders.
// With neither, the request fails as missing orderids.
Json LabState::delivertolab(const Args& args) {
  Technician& tech = technician(args);
  int64_t labId = args.requiredInteger("laboratory_id");
  auto lab = std::find_if(data_.laboratories.begin(), data_.laboratories.end(),
                          [&](const Laboratory& l) { return l.id == labId; });
  if (lab == data_.laboratories.end()) throw Failure{"Please select a laboratory"};
  Recorded sent = recorded(args, {"drop_date", "signin_no", "notes"});
  sent.values["laboratory_id"] = std::to_string(lab->id);
  std::vector<OrderRef> orders;
  if (!splitList(args.optional("orderids")).empty()) {
    orders = ordersOnRoute(tech, args.optional("orderids"));
  } else if (std::string clientId = trimmed(args.optional("client_id")); !clientId.empty()) {
    // From the dashboard the drop-off names the client only: every collected order it holds,
    // or, once all are delivered, those the last drop-off of the client delivered.
    ClientStop& stop = stopOnRoute(tech, clientId);
    // The scope ties a client-wide drop-off to its client, so a stored delivery counts as this
    // request's repeat only if it has the same scope.
    sent.scope = "client " + stop.id;
    int64_t last = 0;
    for (Patient& patient : stop.patients) {
      for (Order& order : patient.orders) {
        if (order.status != status::kCollected) continue;
        if (!order.delivered) orders.push_back({&stop, &patient, &order});
        if (order.delivered && repeatOf(order.delivery, sent) && order.delivery->scope == sent.scope) {
          last = std::max(last, order.delivery->request);
        }
      }
    }
    // Undelivered collected orders take priority. Only when none are left does the newest matching
    // delivery (highest `request`) pick its orders again, so a resend can be recognized.
    if (!orders.empty()) last = 0;
    for (Patient& patient : stop.patients) {
      for (Order& order : patient.orders) {
        if (last != 0 && order.delivered && order.delivery->request == last)
          orders.push_back({&stop, &patient, &order});
      }
    }
    if (orders.empty()) throw Failure{"No collected orders left to deliver"};
  } else {
    throw Failure{"Missing field: orderids"};
  }
  // An order named twice is delivered once.
  std::vector<OrderRef> named;
  for (const OrderRef& ref : orders) {
    auto same = [&](const OrderRef& other) { return other.order == ref.order; };
    if (std::find_if(named.begin(), named.end(), same) == named.end()) named.push_back(ref);
  }
  Outcome outcome;
  // Every order must be collected. An order already delivered is compared with its stored
  // delivery: a mismatch is a correction and a match is an exact repeat.
  for (const OrderRef& ref : named) {
    if (ref.order->status != status::kCollected) throw Failure{"Order " + ref.order->code + " is not collected"};
    std::optional<Repeat> repeat;
    if (ref.order->delivered) repeat = repeatOf(ref.order->delivery, sent);
    outcome.add(ref, repeat.value_or(Repeat::first));
  }
  const std::string message =
      outcome.message("Specimens delivered to " + lab->name, "Delivery to " + lab->name + " already recorded",
                      "Delivery corrected: specimens delivered to " + lab->name);
  if (outcome.first.empty() && outcome.corrected.empty()) return okReply(message);
  std::string signIn = trimmed(args.optional("signin_no"));
  std::string dropDate = trimmed(args.optional("drop_date"));
  std::string note = "Delivered to " + lab->name + (dropDate.empty() ? "" : " at " + dropDate) +
                     (signIn.empty() ? "" : ", sign-in " + signIn);
  // New and corrected orders are marked delivered, and their laboratory is set to this
  // laboratory's name. Their delivery note is rewritten with the current time.
  for (auto* refs : {&outcome.first, &outcome.corrected}) {
    for (const OrderRef& ref : *refs) {
      ref.order->delivered = true;
      ref.order->laboratory = lab->name;
      ref.order->progress["Orderdelivered_Notes"] = {now(), note};
      ref.order->delivery = sent;
    }
  }
  auto journal = [&](const char* what, const std::vector<OrderRef>& refs) {
    if (refs.empty()) return;
    record(what, args,
           {{"laboratory_id", lab->id},
            {"orders", Outcome::ids(refs)},
            {"drop_date", args.optional("drop_date")},
            {"signin_no", signIn},
            {"notes", args.optional("notes")}});
  };
  journal("delivered", outcome.first);
  journal("delivery corrected", outcome.corrected);
  return okReply(message);
}

// Lists this technician's stops that hold at least one collected order, in stop order.
Json LabState::Allcollectedorder(const Args& args) {
  Technician& tech = technician(args);
  Json rows = Json::array();
  for (const ClientStop& stop : data_.stops) {
    if (stop.techId == tech.id && stop.collectedOrders() > 0) rows.push_back(dashboardRow(stop));
  }
  return Json{{"status", "OK"},
              {"message", rows.empty() ? "No collected clients yet" : "Collected clients found"},
              {"Client_Details", std::move(rows)}};
}

// Lists every stop of this technician in the order they sit in the stop list, and `total_stops` is
// their count.
Json LabState::maproute(const Args& args) {
  Technician& tech = technician(args);
  Json rows = Json::array();
  for (const ClientStop& stop : data_.stops) {
    if (stop.techId == tech.id) rows.push_back(dashboardRow(stop));
  }
  int count = static_cast<int>(rows.size());
  return Json{
      {"status", "OK"}, {"message", "Route found"}, {"total_stops", count}, {"Client_Details", std::move(rows)}};
}

// The hubs list is the same for every caller and gives each hub's name, short address and
// coordinates.
Json LabState::supplyhub(const Args&) {
  Json list = Json::array();
  for (const SupplyHub& hub : data_.supplyHubs) {
    list.push_back({{"servicehubname", hub.name},
                    {"address", hub.place.shortAddress()},
                    {"latitude", hub.place.lat},
                    {"longitude", hub.place.lng}});
  }
  return Json{{"status", "OK"}, {"message", "Supply hubs found"}, {"servicehubdetails", std::move(list)}};
}

}  // namespace labserver
