// Sign-in, the day's dashboard, the shift, and the route and client status changes.

#include <algorithm>
#include <charconv>

#include "Args.h"
#include "LabState.h"

namespace labserver {
namespace {

// Takes the text by value and lowers it through unsigned char, because std::tolower is only
// defined for values that fit in unsigned char or EOF. checklogin applies it to both the typed
// email and each stored email, so the match ignores case on both sides.
std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Returns nullopt for empty text, text from_chars cannot parse, and text with anything left after
// the number, since all of it must be consumed. For example, " 45.5 " trims to 45.5, while
// "45.5x", "+45" (from_chars takes no leading plus) and "91" with a limit of 90 are refused.
std::optional<double> parseDegrees(const std::string& text, double limit) {
  std::string clean = trimmed(text);
  double value = 0;
  auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (clean.empty() || error != std::errc() || end != clean.data() + clean.size()) return std::nullopt;
  // The range test is negated rather than written as value < -limit || value > limit, so a parsed
  // NaN (every comparison false) is refused as well; "inf" fails the range itself.
  if (!(value >= -limit && value <= limit)) return std::nullopt;
  return value;
}

// "Reason: Patient refused. Notes typed" from a reason id ("0" = none chosen) and notes.
std::string reasonNote(const std::vector<RejectReason>& reasons, const Args& args, const char* reasonField,
                       const std::string& notes) {
  // A blank reason field means no reason, "0" means none chosen, and any other value must be the
  // id of an entry in reasons, or a Failure is thrown before the caller changes anything. Notes
  // are appended after ". " only when a reason text exists. For example, reason "Patient refused"
  // with notes " late " gives "Patient refused. late"; no reason with notes "x" gives "x"; neither
  // gives an empty string.
  std::string text;
  std::string reasonText = trimmed(args.optional(reasonField));
  if (!reasonText.empty()) {
    std::optional<int64_t> id = parseInteger(reasonText);
    if (!id) throw Failure{"Unknown reject reason"};
    if (*id != 0) {
      auto found = std::find_if(reasons.begin(), reasons.end(), [&](const RejectReason& r) { return r.id == *id; });
      if (found == reasons.end()) throw Failure{"Unknown reject reason"};
      text = found->reason;
    }
  }
  std::string cleanNotes = trimmed(notes);
  if (!cleanNotes.empty()) text += (text.empty() ? "" : ". ") + cleanNotes;
  return text;
}

}  // namespace

// The table is a function-local static, built once on first use and shared by every later call;
// entries given kReadsOnly are the four that only list data.
const std::vector<LabState::Endpoint>& LabState::dashboardEndpoints() {
  static const std::vector<Endpoint> table = {
      {"checklogin", &LabState::checklogin},
      {"dashboardorders", &LabState::dashboardorders, kReadsOnly},
      {"startshift", &LabState::startshift},
      {"track_location", &LabState::track_location},
      {"servicehub", &LabState::servicehub, kReadsOnly},
      {"availabletechnicianlist", &LabState::availabletechnicianlist, kReadsOnly},
      {"transferclients", &LabState::transferclients},
      {"atservicehubupdate", &LabState::atservicehubupdate},
      {"dashboardacceptedallroute", &LabState::dashboardacceptedallroute},
      {"dashboardrejectedallroute", &LabState::dashboardrejectedallroute},
      {"dashboardclientorderstatus", &LabState::dashboardclientorderstatus},
      {"dashboardclientrejected", &LabState::dashboardclientrejected},
      {"reject_reasons", &LabState::reject_reasons, kReadsOnly},
      {"Endshift", &LabState::Endshift},
  };
  return table;
}

// The password must be non-empty and match exactly, while the email is compared in lower case. The
// first technician matching both is signed in. That technician's playerId is replaced by the
// request's player_id on every successful sign-in, and tech_image is empty when no image file id
// is stored.
Json LabState::checklogin(const Args& args) {
  std::string email = lowercase(args.required("email"));
  std::string password = args.optional("password");
  if (password.empty()) throw Failure{"Missing field: password"};
  auto found = std::find_if(data_.technicians.begin(), data_.technicians.end(), [&](const Technician& tech) {
    return lowercase(tech.email) == email && tech.password == password;
  });
  if (found == data_.technicians.end()) throw Failure{"Invalid email or password"};
  Technician& tech = *found;
  tech.playerId = args.optional("player_id");
  record("signed in", args, {{"tech_id", tech.id}});
  return Json{{"status", "OK"},
              {"message", "Login successfully"},
              {"device_id", tech.deviceId},
              {"tech_details",
               {{"id", tech.id},
                {"tech_first_name", tech.firstName},
                {"tech_last_name", tech.lastName},
                {"tech_phone", tech.phone},
                {"tech_email", tech.email},
                {"tech_image", tech.imageFileId.empty() ? std::string() : link(tech.imageFileId)}}}};
}

// Walks every stop and keeps only those on this technician's route; total_stops is the number of
// rows kept. For example, two stops with 3 and 2 orders give total_stops 2 and total_orders 5. The
// shift flag set by startshift, dashboardacceptedallroute and Endshift goes out as the background
// location status.
Json LabState::dashboardorders(const Args& args) {
  Technician& tech = technician(args);
  Json rows = Json::array();
  int orders = 0;
  int patients = 0;
  for (const ClientStop& stop : data_.stops) {
    if (stop.techId != tech.id) continue;
    rows.push_back(dashboardRow(stop));
    orders += stop.totalOrders();
    patients += stop.patientsWithOrders();
  }
  int stops = static_cast<int>(rows.size());
  return Json{{"status", "OK"},
              {"message", stops == 0 ? "No client stops on your route today" : "Dashboard orders found"},
              {"total_stops", stops},
              {"total_orders", orders},
              {"total_patients", patients},
              {"todaydate", formatNow("%A, %B %d, %Y")},
              {"tech_background_location_status", tech.shift},
              {"Client_Details", std::move(rows)}};
}

// Sets the shift to "1" whatever it was. The position given is only recorded, not checked or added
// to the technician's positions.
Json LabState::startshift(const Args& args) {
  Technician& tech = technician(args);
  tech.shift = "1";
  record("shift started", args, {{"latitude", args.optional("latitude")}, {"longitude", args.optional("longitude")}});
  return okReply("Shift started");
}

// Latitude must lie within ±90 and longitude within ±180, as parseDegrees checks. The kept
// positions are the request's original strings, not the parsed numbers.
Json LabState::track_location(const Args& args) {
  Technician& tech = technician(args);
  std::string latitude = args.required("latitude");
  std::string longitude = args.required("longitude");
  if (!parseDegrees(latitude, 90) || !parseDegrees(longitude, 180)) throw Failure{"Invalid position"};
  tech.positions.push_back({now(), latitude, longitude});
  constexpr size_t kKeptReports = 500;
  // At most one element is added per call, so erasing the oldest whenever the count passes 500
  // holds the list at 500. The 501st report drops the first.
  if (tech.positions.size() > kKeptReports) tech.positions.erase(tech.positions.begin());
  record("position", args, {{"latitude", latitude}, {"longitude", longitude}});
  return okReply("Location updated");
}

Json LabState::servicehub(const Args&) {
  Json list = Json::array();
  for (const ServiceHub& hub : data_.serviceHubs) {
    list.push_back({{"servicehub_id", hub.id}, {"servicehub_name", hub.name}});
  }
  return Json{{"status", "OK"},
              {"message", "Service hubs found"},
              {"total_records", list.size()},
              {"servicehublist", std::move(list)}};
}

// Lists every technician, the caller included, with each string id turned into a JSON number by
// std::stoll.
Json LabState::availabletechnicianlist(const Args&) {
  Json list = Json::array();
  for (const Technician& tech : data_.technicians) {
    list.push_back({{"tech_id", std::stoll(tech.id)}, {"tech_name", tech.name()}});
  }
  return Json{{"status", "OK"},
              {"message", "Technicians found"},
              {"total_records", list.size()},
              {"technicianlist", std::move(list)}};
}

// The checks run in this order: the caller, the integer new id, the stop being on the caller's
// route, the new technician existing and differing from the caller, and the stop not being
// collected. A Failure from any of them leaves the stop unchanged.
Json LabState::transferclients(const Args& args) {
  Technician& tech = technician(args);
  // Turning the parsed integer back into text gives the id in the same decimal form used to look
  // up the stored string ids.
  std::string newTechId = std::to_string(args.requiredInteger("newtechnicianid"));
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  Technician* newTech = findTechnician(newTechId);
  if (newTech == nullptr) throw Failure{"Please select a technician"};
  if (newTech->id == tech.id) throw Failure{"The client is already on your route"};
  if (stop.status == status::kCollected) throw Failure{"Collected clients cannot be transferred"};
  std::string notes = trimmed(args.optional("notes"));
  std::string note = "Transferred from " + tech.name() + " to " + newTech->name() + (notes.empty() ? "" : ": " + notes);
  // The new technician starts the stop afresh: it waits for their acceptance.
  for (Patient& patient : stop.patients) {
    for (Order& order : patient.orders) {
      // Collected orders keep their status and notes. Every other order loses the accepted, en
      // route and arrived notes, so the new technician's progress shows only the assignment.
      if (order.status == status::kCollected) continue;
      order.status = status::kPending;
      order.progress["Assigned_Notes"] = {now(), note};
      order.progress.erase("Accepted_Notes");
      order.progress.erase("OrderEnroute_Notes");
      order.progress.erase("Orderarrived_Notes");
    }
  }
  stop.techId = newTech->id;
  // Set back to pending so the stop falls under the new technician's dashboardacceptedallroute,
  // which moves only pending stops.
  stop.status = status::kPending;
  record("client transferred", args, {{"client_id", stop.id}, {"newtechnicianid", newTech->id}, {"notes", notes}});
  return okReply("Client transferred to " + newTech->name());
}

// Needs a known hub and at least one collected order on the stop. A repeat call overwrites the hub
// name and flags any orders collected since; orders not collected are never flagged.
Json LabState::atservicehubupdate(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  int64_t hubId = args.requiredInteger("servicehub_id");
  auto hub = std::find_if(data_.serviceHubs.begin(), data_.serviceHubs.end(),
                          [&](const ServiceHub& h) { return h.id == hubId; });
  if (hub == data_.serviceHubs.end()) throw Failure{"Please select a service hub"};
  if (stop.collectedOrders() == 0) throw Failure{"This client has no collected orders"};
  stop.servicehubName = hub->name;
  for (Patient& patient : stop.patients) {
    for (Order& order : patient.orders) {
      if (order.status == status::kCollected) order.atServiceHub = true;
    }
  }
  record("at service hub", args, {{"client_id", stop.id}, {"servicehub_id", hub->id}});
  return okReply("Collected orders of " + stop.name + " are marked at " + hub->name);
}

Json LabState::dashboardacceptedallroute(const Args& args) {
  Technician& tech = technician(args);
  std::string notes = trimmed(args.optional("statusnotes"));
  int accepted = 0;
  for (ClientStop& stop : data_.stops) {
    // Only pending stops move to accepted; stops already accepted, en route, arrived, collected or
    // rejected are skipped. The count of moved stops picks the reply message.
    if (stop.techId != tech.id || stop.status != status::kPending) continue;
    stop.status = status::kAccepted;
    moveOpenOrders(stop, status::kAccepted, "Accepted_Notes",
                   "Accepted by " + tech.name() + (notes.empty() ? "" : ": " + notes));
    ++accepted;
  }
  // Accepting the whole route from the map is how a technician who begins the day off shift
  // starts it: the dashboard never offers its own start button.
  const bool shiftStarted = tech.shift == "0";
  // Only the exact value "0" is switched to "1"; a shift already at "1" is left alone and logged
  // as not started here.
  if (shiftStarted) tech.shift = "1";
  record("route accepted", args, {{"stops", accepted}, {"statusnotes", notes}, {"shift_started", shiftStarted}});
  return okReply(accepted == 0 ? "Your route is already accepted" : "Route accepted");
}

Json LabState::dashboardrejectedallroute(const Args& args) {
  Technician& tech = technician(args);
  std::string notes = trimmed(args.optional("statusnotes"));
  int rejected = 0;
  for (ClientStop& stop : data_.stops) {
    // Collected and already rejected stops are skipped. Each other stop has its open orders
    // rejected with the same notes, then is marked rejected before settleStop sees it.
    if (stop.techId != tech.id || stop.status == status::kCollected || stop.status == status::kRejected) continue;
    for (Patient& patient : stop.patients) {
      for (Order& order : patient.orders) {
        if (order.isOpen()) rejectOrder(order, notes);
      }
    }
    stop.status = status::kRejected;
    settleStop(stop);
    ++rejected;
  }
  record("route rejected", args, {{"stops", rejected}, {"statusnotes", notes}});
  return okReply(rejected == 0 ? "There is nothing left to reject on your route" : "Route rejected");
}

// A collected stop is refused for every status. Accepted is allowed from pending or rejected. En
// route is allowed from any other state except arrived. Arrived is allowed from anything but
// pending or rejected, so a stop can go straight from accepted to arrived, or be marked arrived
// again. For example, an arrived stop asked for en route throws; an accepted one asked for arrived
// succeeds.
Json LabState::dashboardclientorderstatus(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  std::string wanted = args.required("status");
  if (stop.status == status::kCollected) throw Failure{"This client's orders are already collected"};
  std::string notes = trimmed(args.optional("statusnotes"));
  auto withNotes = [&](std::string text) { return notes.empty() ? text : text + ": " + notes; };
  if (wanted == status::kAccepted) {
    if (stop.status != status::kPending && stop.status != status::kRejected)
      throw Failure{"This client is already accepted"};
    if (stop.status == status::kRejected) {
      // Accepting a rejected client takes its orders back.
      for (Patient& patient : stop.patients) {
        for (Order& order : patient.orders) {
          // Orders rejected earlier are put back to pending before moveOpenOrders runs, so they
          // are handled along with the stop's other orders.
          if (order.status == status::kRejected) order.status = status::kPending;
        }
      }
    }
    stop.status = status::kAccepted;
    moveOpenOrders(stop, status::kAccepted, "Accepted_Notes", withNotes("Accepted by " + tech.name()));
    record("client accepted", args, {{"client_id", stop.id}});
    return okReply("Client accepted");
  }
  if (wanted == status::kEnRoute) {
    if (stop.status == status::kPending) throw Failure{"Accept the client before going en route"};
    if (stop.status == status::kRejected) throw Failure{"This client was rejected"};
    if (stop.status == status::kArrived) throw Failure{"You have already arrived at this client"};
    stop.status = status::kEnRoute;
    moveOpenOrders(stop, status::kEnRoute, "OrderEnroute_Notes", withNotes("En route to the facility"));
    record("en route", args, {{"client_id", stop.id}});
    return okReply("Status changed to En Route");
  }
  if (wanted == status::kArrived) {
    if (stop.status == status::kPending) throw Failure{"Accept the client before arriving"};
    if (stop.status == status::kRejected) throw Failure{"This client was rejected"};
    stop.status = status::kArrived;
    moveOpenOrders(stop, status::kArrived, "Orderarrived_Notes", withNotes("Arrived at the facility"));
    record("arrived", args, {{"client_id", stop.id}});
    return okReply("Status changed to Arrived");
  }
  // Reached only when status matches none of the three names; nothing has been changed by then.
  throw Failure{"Unknown status: " + wanted};
}

Json LabState::dashboardclientrejected(const Args& args) {
  Technician& tech = technician(args);
  ClientStop& stop = stopOnRoute(tech, args.required("client_id"));
  std::string wanted = trimmed(args.optional("status"));
  // The status field may be left blank, but when present it must name the rejected status.
  if (!wanted.empty() && wanted != status::kRejected) throw Failure{"Unknown status: " + wanted};
  // Built before any order is touched, so an unknown reason id throws with the stop unchanged.
  std::string note = reasonNote(data_.rejectReasons, args, "reject_reason", args.optional("statusnotes"));
  int rejected = 0;
  for (Patient& patient : stop.patients) {
    for (Order& order : patient.orders) {
      if (!order.isOpen()) continue;
      rejectOrder(order, note);
      ++rejected;
    }
  }
  // Tested after the loop, but a collected stop that throws here had no open orders, so nothing
  // was changed. A stop with no open orders that is not collected is still marked rejected and
  // settled again.
  if (rejected == 0 && stop.status == status::kCollected) throw Failure{"This client's orders are already collected"};
  stop.status = status::kRejected;
  settleStop(stop);
  record("client rejected", args, {{"client_id", stop.id}, {"reason", note}});
  return okReply("Client rejected");
}

// The ids listed here are the values reasonNote accepts in the reject_reason field.
Json LabState::reject_reasons(const Args&) {
  Json list = Json::array();
  for (const RejectReason& reason : data_.rejectReasons) list.push_back({{"id", reason.id}, {"reason", reason.reason}});
  return Json{{"status", "OK"}, {"message", "Reject reasons found"}, {"reasonlist", std::move(list)}};
}

// Rejects every open order on the technician's route, using the default text for each order when
// no reason or notes were given. settleStop runs on every stop of the route, including stops left
// without open orders, while the stops' own statuses are not changed. The shift is set to "0" even
// when nothing was rejected.
Json LabState::Endshift(const Args& args) {
  Technician& tech = technician(args);
  std::string note = reasonNote(data_.rejectReasons, args, "reject_reason", args.optional("statusnotes"));
  int rejected = 0;
  for (ClientStop& stop : data_.stops) {
    if (stop.techId != tech.id) continue;
    for (Patient& patient : stop.patients) {
      for (Order& order : patient.orders) {
        if (!order.isOpen()) continue;
        rejectOrder(order, note.empty() ? "Not collected before the end of the shift" : note);
        ++rejected;
      }
    }
    settleStop(stop);
  }
  tech.shift = "0";
  record("shift ended", args, {{"rejected_orders", rejected}, {"reason", note}});
  return okReply(rejected == 0 ? "Shift ended"
                               : "Shift ended; " + std::to_string(rejected) + " uncollected orders rejected");
}

}  // namespace labserver
