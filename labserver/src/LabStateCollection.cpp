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

void requireArrived(const ClientStop& stop) {
  if (stop.status != status::kArrived && stop.status != status::kCollected) {
    throw Failure{"Mark the client as arrived before collecting"};
  }
}

}  // namespace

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
  // first order), so the rows' patients say what was collected: each one's open orders here.
  std::string note = "Collected";
  if (std::string date = trimmed(args.optional("draw_date")); !date.empty()) note += " at " + date;
  Json collected = Json::array();
  for (Patient* patient : patients) {
    for (Order& order : patient->orders) {
      if (order.status != status::kArrived) continue;
      collectOrder(order, note);
      collected.push_back(order.id);
    }
  }
  Json photos = Json::array();
  for (const FilePart& part : args.request().files) {
    if (part.size == 0) continue;
    std::string name = sanitizeFileName(part.fileName);
    photos.push_back(storeUpload("photo", part, name.empty() ? "photo.jpg" : name));
  }
  settleStop(stop);
  record("collection", args,
         {{"client_id", stop.id},
          {"patient_ids", args.optional("patient_ids")},
          {"draw_locality", args.optional("draw_locality")},
          {"tube_drawn", args.optional("tube_drawn")},
          {"draw_date", args.optional("draw_date")},
          {"orders", collected},
          {"photos", photos}});
  return okReply("Collection saved successfully");
}

Json LabState::misseddraworders(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  std::vector<OrderRef> orders = ordersOnRoute(tech, args.required("orderids"));
  // An order named twice is reported once.
  std::vector<OrderRef> named;
  for (const OrderRef& ref : orders) {
    auto same = [&](const OrderRef& other) { return other.order == ref.order; };
    if (std::find_if(named.begin(), named.end(), same) == named.end()) named.push_back(ref);
  }
  orders = std::move(named);
  for (const OrderRef& ref : orders) {
    if (ref.stop != &stop) throw Failure{"Order not found at this client"};
    if (!ref.order->isOpen()) throw Failure{"Order " + ref.order->code + " is already closed"};
  }
  std::string patientIds = trimmed(args.optional("patient_ids"));
  for (const std::string& id : splitList(patientIds)) {
    if (id != "0") patientAt(stop, id);
  }
  // Technician "0" (none chosen) leaves the order where it is, marked as missed.
  Technician* other = nullptr;
  if (std::optional<int64_t> newTech = parseInteger(args.optional("newtechnicianid")); newTech && *newTech != 0) {
    other = findTechnician(std::to_string(*newTech));
    if (other == nullptr) throw Failure{"Please select a technician"};
    if (other->id == tech.id) other = nullptr;
  }
  std::string drawDate = trimmed(args.optional("draw_date"));
  std::string warning = "Missed draw" + (other == nullptr ? std::string() : ", handed to " + other->name());
  std::string clientId = stop.id;
  Json moved = Json::array();
  for (const OrderRef& ref : orders) {
    ref.order->warningstatus = 1;
    ref.order->warning = warning;
  }
  if (other != nullptr) {
    // The orders leave this day for the other technician's, where they wait to be accepted.
    // All are copied before any is erased: erasing one moves its patient's later orders, so
    // the other references would then name the wrong order, or none.
    std::vector<std::pair<Patient, Order>> handed;
    for (const OrderRef& ref : orders) {
      Order order = *ref.order;
      order.progress.erase("Accepted_Notes");
      order.progress.erase("OrderEnroute_Notes");
      order.progress.erase("Orderarrived_Notes");
      order.progress["Assigned_Notes"] = {now(), "Missed draw by " + tech.name() + ", handed to " + other->name()};
      Patient patient = *ref.patient;
      patient.orders.clear();
      moved.push_back(order.id);
      handed.emplace_back(std::move(patient), std::move(order));
    }
    for (const auto& [patient, order] : handed) {
      for (Patient& here : stop.patients) {
        if (here.id != patient.id) continue;
        std::erase_if(here.orders, [&](const Order& o) { return o.id == order.id; });
      }
    }
    settleStop(stop);
    handOverOrders(stop, *other, std::move(handed));  // may grow the stops: `stop` is not used after
  }
  record("missed draw", args,
         {{"client_id", clientId},
          {"orderids", args.optional("orderids")},
          {"patient_ids", patientIds},
          {"newtechnicianid", args.optional("newtechnicianid")},
          {"draw_date", drawDate},
          {"moved", moved}});
  return okReply(other == nullptr ? "Missed draw reported" : "Missed draw reported and handed to " + other->name());
}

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
  stop->patients.push_back(std::move(patient));
  record("patient added", args, {{"client_id", stop->id}, {"patient", added}});
  return Json{{"status", "OK"},
              {"message", "Patient added successfully"},
              {"patientdatadetails", Json::array({std::move(added)})}};
}

Json LabState::batchcollectdata(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  int64_t count = args.requiredInteger("totalpatients");
  if (count < 1 || count > 100) throw Failure{"The number of patients must be between 1 and 100"};
  requireArrived(stop);
  Json collected = Json::array();
  int64_t orderId = args.has("order_id") ? args.requiredInteger("order_id") : 0;
  if (orderId != 0) {
    OrderRef ref = orderOnRoute(tech, std::to_string(orderId));
    if (ref.stop != &stop) throw Failure{"Order not found at this client"};
    if (ref.order->status == status::kArrived) {
      std::string date = trimmed(args.optional("drawdate"));
      collectOrder(*ref.order,
                   "Batch collected: " + std::to_string(count) + " patients" + (date.empty() ? "" : " at " + date));
      collected.push_back(ref.order->id);
    }
  }
  settleStop(stop);
  record("batch collection", args,
         {{"client_id", stop.id},
          {"totalpatients", count},
          {"drawdate", args.optional("drawdate")},
          {"notes", args.optional("notes")},
          {"orders", collected}});
  return okReply("Batch collection saved");
}

Json LabState::laboratorieslist(const Args&) {
  Json list = Json::array();
  for (const Laboratory& lab : data_.laboratories) {
    list.push_back({{"laboratory_id", lab.id}, {"laboratory_name", lab.name}, {"address", lab.place.shortAddress()}});
  }
  return Json{{"status", "OK"}, {"message", "Laboratories found"}, {"laboratorieslist", std::move(list)}};
}

Json LabState::delivertolab(const Args& args) {
  Technician& tech = technician(args);
  int64_t labId = args.requiredInteger("laboratory_id");
  auto lab = std::find_if(data_.laboratories.begin(), data_.laboratories.end(),
                          [&](const Laboratory& l) { return l.id == labId; });
  if (lab == data_.laboratories.end()) throw Failure{"Please select a laboratory"};
  std::vector<OrderRef> orders;
  if (!splitList(args.optional("orderids")).empty()) {
    orders = ordersOnRoute(tech, args.optional("orderids"));
  } else if (std::string clientId = trimmed(args.optional("client_id")); !clientId.empty()) {
    // From the dashboard the drop-off names the client only: every collected order it holds.
    ClientStop& stop = stopOnRoute(tech, clientId);
    for (Patient& patient : stop.patients) {
      for (Order& order : patient.orders) {
        if (order.status == status::kCollected && !order.delivered) orders.push_back({&stop, &patient, &order});
      }
    }
    if (orders.empty()) throw Failure{"No collected orders left to deliver"};
  } else {
    throw Failure{"Missing field: orderids"};
  }
  for (const OrderRef& ref : orders) {
    if (ref.order->status != status::kCollected) throw Failure{"Order " + ref.order->code + " is not collected"};
  }
  std::string signIn = trimmed(args.optional("signin_no"));
  std::string note = "Delivered to " + lab->name + (signIn.empty() ? "" : ", sign-in " + signIn);
  Json delivered = Json::array();
  for (const OrderRef& ref : orders) {
    ref.order->delivered = true;
    ref.order->laboratory = lab->name;
    ref.order->progress["Orderdelivered_Notes"] = {now(), note};
    delivered.push_back(ref.order->id);
  }
  record("delivered", args,
         {{"laboratory_id", lab->id},
          {"orders", delivered},
          {"drop_date", args.optional("drop_date")},
          {"signin_no", signIn},
          {"notes", args.optional("notes")}});
  return okReply("Specimens delivered to " + lab->name);
}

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
