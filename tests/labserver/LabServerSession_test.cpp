/*
 * Exercises the lab server's HTTP endpoints end to end through the LabServerTest fixture: each
 * test posts form fields with post or signIn, decodes the JSON reply and checks status strings,
 * key presence and value kinds. hasKind maps the Kind enum onto the json library's type checks, so
 * tables of keys or JSON pointers can be verified in one loop. Tests that change state, such as
 * status changes, transfers and missed draws, read the result back through dashboardRowOf,
 * patientslist and order_records_details. They therefore rely on each test starting from the
 * fixture's demo data. The four aliases only file the tests under separate suite names.
 */
#include <map>
#include <set>

#include "LabServerFixture.h"

namespace labserver::testing {
namespace {

// Value categories a reply field is checked against; Integer is narrower than Number, so a Number
// field accepts both integral and fractional values.
enum class Kind { Text, Integer, Number, List, Object };

// Returns whether value falls in the category; a JSON null, for instance from a key the reply
// lacks, matches none of them and yields false.
bool hasKind(const json& value, Kind kind) {
  switch (kind) {
    case Kind::Text: return value.is_string();
    case Kind::Integer: return value.is_number_integer();
    // is_number is true for integers and floating values alike, so coordinates pass whether or not
    // they carry decimals.
    case Kind::Number: return value.is_number();
    case Kind::List: return value.is_array();
    case Kind::Object: return value.is_object();
  }
  // Reached only for a value outside the enumerators, since every listed case returns.
  return false;
}

using SignIn = LabServerTest;
using Dashboard = LabServerTest;
using ReplyKinds = LabServerTest;
using DayFlow = LabServerTest;

// Signing in with the first demo technician must give OK and every tech_details field as text,
// with id equal to the credentials' techId; the image link must then be fetchable from this same
// server.
TEST_F(SignIn, TheDemoTechnicianIsAcceptedWithTheSessionKeysAsText) {
  Credentials dana = demoTechnicians().at(0);
  json reply = signIn(dana);
  // ASSERT ends the test on refusal, printing the whole reply, because every later check reads
  // tech_details.
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  EXPECT_TRUE(reply["message"].is_string());
  EXPECT_TRUE(reply["device_id"].is_string());
  const json& tech = reply["tech_details"];
  // Each of these must be a string even where the value is numeric in meaning, as id is.
  for (const char* key : {"id", "tech_first_name", "tech_last_name", "tech_phone", "tech_image"}) {
    EXPECT_TRUE(tech[key].is_string()) << key;
  }
  EXPECT_EQ(tech["id"], dana.techId);

  // The picture link is served by the same server and is a JPEG.
  std::string link = tech["tech_image"];
  std::string prefix = server_->baseUrl();
  // rfind with start position 0 returns 0 only when link begins with prefix, so the image URL must
  // be absolute and point at this server.
  ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
  // The client is already bound to the server, so only the path left after the prefix is
  // requested.
  auto picture = client_->Get(link.substr(prefix.size()).c_str());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
  // The size guard keeps body[0] and body[1] in range for the two byte checks below.
  ASSERT_GE(picture->body.size(), 2u);
  // Bytes are cast to unsigned char because plain char may be signed, where 0xFF would read as -1
  // and never equal 0xFF; the first two bytes are the start marker a JPEG stream begins with.
  EXPECT_EQ(static_cast<unsigned char>(picture->body[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(picture->body[1]), 0xD8);
}

// Each demo technician must sign in under their own id, then again with the email upper-cased,
// which must still be accepted.
TEST_F(SignIn, EveryDemoTechnicianCanSignInAndTheEmailIgnoresCase) {
  // tech is a copy for each iteration, so upper-casing its email leaves the list from
  // demoTechnicians untouched.
  for (Credentials tech : demoTechnicians()) {
    EXPECT_EQ(signIn(tech)["tech_details"]["id"], tech.techId);
    std::transform(tech.email.begin(), tech.email.end(), tech.email.begin(), ::toupper);
    EXPECT_EQ(signIn(tech)["status"], "OK") << tech.email;
  }
}

// Six bad requests must be refused without technician details, and after a good sign-in the log
// must hold the redaction marker but not the password.
TEST_F(SignIn, WrongCredentialsAreRefusedAndThePasswordNeverReachesTheLog) {
  Credentials dana = demoTechnicians().at(0);
  // An upper-cased password is expected to be refused, so password matching is case-sensitive
  // while the email match above is not.
  std::string upper = dana.password;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  // Refusals in order: password with an extra character, password in the wrong case, unknown
  // email, empty password, empty email, and a request with no email or player_id field at all.
  const Fields refusals[] = {
      {{"email", dana.email}, {"password", dana.password + "x"}, {"player_id", ""}},
      {{"email", dana.email}, {"password", upper}, {"player_id", ""}},
      {{"email", "nobody@corvane.test"}, {"password", dana.password}, {"player_id", ""}},
      {{"email", dana.email}, {"password", ""}, {"player_id", ""}},
      {{"email", ""}, {"password", dana.password}, {"player_id", ""}},
      {{"password", dana.password}},
  };
  for (const Fields& fields : refusals) {
    json reply = post("checklogin", fields);
    // Only "not OK" is required, so any refusal status passes; formBody prints the exact request
    // that got through.
    EXPECT_NE(reply["status"], "OK") << formBody(fields);
    EXPECT_TRUE(reply["message"].is_string());
    // A refused sign-in must not expose tech_details.
    EXPECT_FALSE(reply.contains("tech_details"));
  }
  // A successful sign-in after the refusals puts the real password into a logged request, so the
  // two log checks below test that it was replaced and not merely absent.
  signIn(dana);
  std::string log = logText();
  EXPECT_EQ(log.find(dana.password), std::string::npos);
  EXPECT_NE(log.find("[redacted]"), std::string::npos);
}

// The dashboard for technician 101 must carry integer totals, a text date, a shift value of "0",
// "1" or "2", and 6 to 10 rows whose fields all have the kinds listed below.
TEST_F(Dashboard, RowsCarryTheKeysAndKindsTheApplicationReads) {
  json reply = post("dashboardorders", {{"tech_id", "101"}});
  ASSERT_EQ(reply["status"], "OK");
  for (const char* key : {"total_stops", "total_orders", "total_patients"})
    EXPECT_TRUE(reply[key].is_number_integer()) << key;
  EXPECT_TRUE(reply["todaydate"].is_string());
  ASSERT_TRUE(reply["tech_background_location_status"].is_string());
  // count returns 1 only when the reply's string is one of the three allowed values.
  EXPECT_TRUE(std::set<std::string>({"0", "1", "2"}).count(reply["tech_background_location_status"]));

  const json& rows = reply["Client_Details"];
  ASSERT_TRUE(rows.is_array());
  EXPECT_GE(rows.size(), 6u);
  EXPECT_LE(rows.size(), 10u);
  // total_stops must equal the number of rows, one row per stop.
  EXPECT_EQ(reply["total_stops"], rows.size());
  // Expected kind per row field; ids such as client_id and the coordinates-free codes are text,
  // while visit_client_id and the counters are integers, so a change in either direction fails
  // here.
  const std::pair<const char*, Kind> keys[] = {
      {"client_name", Kind::Text},
      {"distance", Kind::Text},
      {"address", Kind::Text},
      {"status", Kind::Text},
      {"statusname", Kind::Text},
      {"Total_collected", Kind::Integer},
      {"Total_Orders", Kind::Integer},
      {"servicehub_name", Kind::Text},
      {"clienttransfer", Kind::Integer},
      {"drawtimepicture", Kind::Integer},
      {"client_type_status", Kind::Integer},
      {"warningstatus", Kind::Integer},
      {"client_id", Kind::Text},
      {"client_phone", Kind::Text},
      {"visit_client_id", Kind::Integer},
      {"order_ids", Kind::Text},
      {"client_latitude", Kind::Number},
      {"client_longitude", Kind::Number},
  };
  std::set<std::string> statuses;
  int orders = 0;
  for (const json& row : rows) {
    // The failure message names the field and dumps the row it came from.
    for (const auto& [key, kind] : keys) EXPECT_TRUE(hasKind(row[key], kind)) << key << " in " << row.dump();
    statuses.insert(row["status"].get<std::string>());
    // Summed over every row so the reply's total_orders can be checked against it.
    orders += row["Total_Orders"].get<int>();
  }
  // The demo day shows every status a stop can have.
  EXPECT_EQ(statuses, (std::set<std::string>{"0", "1", "2", "3", "4", "5"}));
  // total_orders must equal the sum of Total_Orders across rows.
  EXPECT_EQ(reply["total_orders"], orders);
}

// Client 2006 starts at status "0"; posting status "2" must make its row show "2" with statusname
// "Accepted" and carry the same status onto each of its patients.
TEST_F(Dashboard, AcceptingAClientShowsOnTheNextDashboard) {
  ASSERT_EQ(dashboardRowOf("101", "2006")["status"], "0");
  json reply = post("dashboardclientorderstatus", {{"tech_id", "101"},
                                                   {"client_id", "2006"},
                                                   {"status", "2"},
                                                   {"statusnotes", "On my way after lunch"},
                                                   {"latitude", "39.9612"},
                                                   {"longitude", "-82.9988"}});
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  json row = dashboardRowOf("101", "2006");
  EXPECT_EQ(row["status"], "2");
  EXPECT_EQ(row["statusname"], "Accepted");
  // The stop's patients moved with it.
  json patients = post("patientslist", {{"tech_id", "101"}, {"client_id", "2006"}});
  // Without this, an empty patient list would let the loop below pass without checking anything.
  ASSERT_FALSE(patients["Order_Details"].empty());
  for (const json& patient : patients["Order_Details"]) {
    EXPECT_EQ(patient["status"], "2");
  }
}

// Each bad transition must answer FAIL with a text message and leave the row's serialized form
// unchanged; for the foreign and unknown clients the row is null both before and after.
TEST_F(Dashboard, StatusChangesOutOfOrderAreRefusedAndChangeNothing) {
  struct Case {
    std::string clientId;
    std::string status;
  };
  const Case cases[] = {
      {"2007", "4"},  // arriving at a client that was never accepted
      {"2007", "3"},  // en route to it
      {"2003", "2"},  // accepting a client already en route
      {"2001", "3"},  // anything for a collected client
      {"2004", "7"},  // a status that does not exist
      {"2101", "2"},  // another technician's client
      {"9999", "2"},  // no such client
  };
  // before is taken for each case in turn, so a case that wrongly changed a row would only affect
  // its own comparison.
  for (const Case& c : cases) {
    std::string before = dashboardRowOf("101", c.clientId).dump();
    json reply = post("dashboardclientorderstatus",
                      {{"tech_id", "101"}, {"client_id", c.clientId}, {"status", c.status}, {"statusnotes", ""}});
    // Exactly FAIL is required here, unlike the sign-in refusals.
    EXPECT_EQ(reply["status"], "FAIL") << c.clientId << " -> " << c.status;
    EXPECT_TRUE(reply["message"].is_string());
    EXPECT_EQ(dashboardRowOf("101", c.clientId).dump(), before);
  }
}

// For each endpoint, the reply must be OK with a text message, and each listed JSON pointer must
// exist and hold the stated kind.
TEST_F(ReplyKinds, ListsAndRecordsHaveTheKindsTheirReadersDecode) {
  struct Case {
    std::string endpoint;
    Fields fields;
    std::vector<std::pair<std::string, Kind>> paths;  // JSON pointers into the reply
  };
  // Most pointers probe element 0 of each list; the message endpoints use /0/0 because
  // message_details is a list of lists, and the second getpatientsdata case, sent with only
  // client_id, requires at least seven tube entries.
  const Case cases[] = {
      {"servicehub",
       {},
       {{"/total_records", Kind::Integer},
        {"/servicehublist/0/servicehub_id", Kind::Integer},
        {"/servicehublist/0/servicehub_name", Kind::Text}}},
      {"availabletechnicianlist",
       {},
       {{"/total_records", Kind::Integer},
        {"/technicianlist/0/tech_id", Kind::Integer},
        {"/technicianlist/0/tech_name", Kind::Text}}},
      {"reject_reasons", {}, {{"/reasonlist/0/id", Kind::Integer}, {"/reasonlist/0/reason", Kind::Text}}},
      {"patientslist",
       {{"tech_id", "101"}, {"client_id", "2002"}},
       {{"/client_name", Kind::Text},
        {"/total_patients", Kind::Integer},
        {"/total_collectedpatient", Kind::Integer},
        {"/Order_Details/0/patient_name", Kind::Text},
        {"/Order_Details/0/room", Kind::Text},
        {"/Order_Details/0/total_orders", Kind::Text},
        {"/Order_Details/0/patient_dob", Kind::Text},
        {"/Order_Details/0/labtest/0/labtestname", Kind::Text},
        {"/Order_Details/0/Urgency", Kind::Text},
        {"/Order_Details/0/status", Kind::Text},
        {"/Order_Details/0/status_name", Kind::Text},
        {"/Order_Details/0/drawtimepicture", Kind::Integer},
        {"/Order_Details/0/drawtime", Kind::Text},
        {"/Order_Details/0/warningstatus", Kind::Integer},
        {"/Order_Details/0/order_type", Kind::Integer},
        {"/Order_Details/0/orderlist/0/orderid", Kind::Integer},
        {"/Order_Details/0/orderlist/0/ordercode", Kind::Text},
        {"/Order_Details/0/orderlist/0/labtestcode", Kind::Text},
        {"/Order_Details/0/patient_id", Kind::Text},
        {"/Order_Details/0/order_id", Kind::Integer},
        {"/Order_Details/0/order_code", Kind::Text},
        {"/Order_Details/0/client_id", Kind::Text}}},
      {"patientsorderrecords",
       {{"tech_id", "101"}, {"client_id", "2002"}, {"patient_id", "3004"}},
       {{"/patient_name", Kind::Text},
        {"/Order_Details/0/order_id", Kind::Integer},
        {"/Order_Details/0/order_code", Kind::Text},
        {"/Order_Details/0/statusname", Kind::Text},
        {"/Order_Details/0/service_date", Kind::Text},
        {"/Order_Details/0/labtestcode", Kind::Text},
        {"/Order_Details/0/room", Kind::Text},
        {"/Order_Details/0/drawtimepicture", Kind::Integer},
        {"/Order_Details/0/warningstatus", Kind::Integer},
        {"/Order_Details/0/patient_phone", Kind::Text}}},
      {"order_records_details",
       {{"tech_id", "101"}, {"order_id", "10004"}},
       {{"/Order_Details/status", Kind::Text},
        {"/Order_Details/Order_id", Kind::Integer},
        {"/Order_Details/Order_code", Kind::Text},
        {"/Order_Details/Client_name", Kind::Text},
        {"/Order_Details/Address", Kind::Text},
        {"/Order_Details/Service_Date", Kind::Text},
        {"/Patient_details/Patient_name", Kind::Text},
        {"/Patient_details/Patient_dob", Kind::Text},
        {"/Patient_details/Patient_Gender", Kind::Text},
        {"/Patient_details/SSN", Kind::Text},
        {"/Patient_details/Patient_room", Kind::Text},
        {"/Lab_test/0/labtest_name", Kind::Text},
        {"/Other_Information/Urgency", Kind::Text},
        {"/Other_Information/drawtimepicture", Kind::Integer},
        {"/Other_Information/drawtime", Kind::Text},
        {"/Progress_Notes/Assigned_Notes/date", Kind::Text},
        {"/Progress_Notes/Orderarrived_Notes/message", Kind::Text}}},
      {"getpatientsdata",
       {{"tech_id", "101"}, {"client_id", "2002"}, {"visit_client_id", "7002"}, {"order_ids", ""}},
       {{"/patientdatadetails/patientdata/0/patient_id", Kind::Integer},
        {"/patientdatadetails/patientdata/0/patient_name", Kind::Text},
        {"/patientdatadetails/patientdata/0/patient_dob", Kind::Text},
        {"/patientdatadetails/testtubedata/0/testtube_id", Kind::Integer},
        {"/patientdatadetails/testtubedata/0/tube_name", Kind::Text}}},
      {"getpatientsdata", {{"client_id", "2002"}}, {{"/patientdatadetails/testtubedata/6/tube_name", Kind::Text}}},
      {"laboratorieslist",
       {},
       {{"/laboratorieslist/0/laboratory_id", Kind::Integer}, {"/laboratorieslist/0/laboratory_name", Kind::Text}}},
      {"supplyhub",
       {},
       {{"/servicehubdetails/0/servicehubname", Kind::Text},
        {"/servicehubdetails/0/address", Kind::Text},
        {"/servicehubdetails/0/latitude", Kind::Number},
        {"/servicehubdetails/0/longitude", Kind::Number}}},
      {"adminlist", {}, {{"/adminlist/0/admin_id", Kind::Integer}, {"/adminlist/0/admin_name", Kind::Text}}},
      {"Allcollectedorder",
       {{"tech_id", "101"}},
       {{"/Client_Details/0/Total_collected", Kind::Integer}, {"/Client_Details/0/client_phone", Kind::Text}}},
      {"fetchmessages",
       {{"tech_id", "101"}},
       {{"/message_details/0/0/message_id", Kind::Text},
        {"/message_details/0/0/subject", Kind::Text},
        {"/message_details/0/0/message", Kind::Text},
        {"/message_details/0/0/sender_id", Kind::Integer},
        {"/message_details/0/0/sender_name", Kind::Text},
        {"/message_details/0/0/receiver_id", Kind::Text},
        {"/message_details/0/0/receiver_name", Kind::Text},
        {"/message_details/0/0/datetime", Kind::Text},
        {"/message_details/0/0/filelink", Kind::Text},
        {"/message_details/0/0/filename", Kind::Text}}},
      {"fetchorderconversation",
       {{"tech_id", "101"}, {"order_id", "10004"}},
       {{"/message_details/0/0/conversation_id", Kind::Text},
        {"/message_details/0/0/conversation_subject", Kind::Text},
        {"/message_details/0/0/conversation_message", Kind::Text},
        {"/message_details/0/1/filelink", Kind::Text}}},
  };
  for (const Case& c : cases) {
    json reply = post(c.endpoint, c.fields);
    ASSERT_EQ(reply["status"], "OK") << c.endpoint << ": " << reply.dump();
    EXPECT_TRUE(reply["message"].is_string()) << c.endpoint;
    for (const auto& [path, kind] : c.paths) {
      // The pointer is built from the path text; index segments such as /0/ address array
      // elements.
      json::json_pointer pointer(path);
      // Presence is asserted first, so a missing path fails with its endpoint and path instead of
      // being read as a value.
      ASSERT_TRUE(reply.contains(pointer)) << c.endpoint << path;
      EXPECT_TRUE(hasKind(reply[pointer], kind)) << c.endpoint << path << " = " << reply[pointer].dump();
    }
  }
}

// Walks client 2006 through statuses 2, 3 and 4, collects its patients' orders in two ways,
// delivers them, and checks that the dashboard, the collected list and the order record all
// reflect each step.
TEST_F(DayFlow, AStopGoesFromPendingToDeliveredAndTheRecordsFollow) {
  const Fields where = {{"latitude", "39.9686"}, {"longitude", "-82.9376"}};
  // Returns a copy of fields with the fixed coordinates appended, so each status post carries a
  // location.
  auto with = [&](Fields fields) {
    fields.insert(fields.end(), where.begin(), where.end());
    return fields;
  };
  // Posted in ascending order, since skipping a step is refused.
  for (const char* status : {"2", "3", "4"}) {
    json reply = post("dashboardclientorderstatus",
                      with({{"tech_id", "101"}, {"client_id", "2006"}, {"status", status}, {"statusnotes", ""}}));
    ASSERT_EQ(reply["status"], "OK") << status << reply.dump();
  }
  EXPECT_EQ(dashboardRowOf("101", "2006")["status"], "4");

  // Order type 1: the patient's orders, collected as a whole from the client screen.
  httplib::MultipartFormDataItems parts = {
      {"tech_id", "101", "", ""},       {"client_id", "2006", "", ""},
      {"patient_id", "3011", "", ""},   {"status", "5", "", ""},
      {"statusnotes", "Done", "", ""},  {"draw_locality", "LAM", "", ""},
      {"other_data", "", "", ""},       {"drawdate", "2024-03-05 09:00:00", "", ""},
      {"orderids", "10013", "", ""},    {"latitude", "39.9686", "", ""},
      {"longitude", "-82.9376", "", ""}};
  // Sent as multipart form data straight through client_ with the full API path, and decoded with
  // parse.
  ASSERT_EQ(parse(client_->Post("/api/tavu/patientordercollected", parts))["status"], "OK");
  // Order type 2: the collection screen names the visit's patients.
  httplib::MultipartFormDataItems collection = {{"client_id", "2006", "", ""},
                                                {"orderids", "10012,10013", "", ""},
                                                {"patient_ids", "3010", "", ""},
                                                {"draw_locality", "3010_RH", "", ""},
                                                {"tube_drawn", "3010_1_2", "", ""},
                                                {"latitude", "39.9686", "", ""},
                                                {"longitude", "-82.9376", "", ""},
                                                {"tech_id", "101", "", ""},
                                                {"draw_date", "2024-03-05 09:05:00", "", ""}};
  ASSERT_EQ(parse(client_->Post("/api/tavu/collectnewpatientsdata", collection))["status"], "OK");

  json row = dashboardRowOf("101", "2006");
  // After both collections the row shows status "5" with Total_collected 2, one per collection
  // request.
  EXPECT_EQ(row["status"], "5");
  EXPECT_EQ(row["Total_collected"], 2);
  json collected = post("Allcollectedorder", {{"tech_id", "101"}});
  bool listed = false;
  // Stays true once any row is client 2006, so the order of the collected list does not matter.
  for (const json& r : collected["Client_Details"]) listed = listed || r["client_id"] == "2006";
  EXPECT_TRUE(listed);

  // Delivery names the laboratory by id 2 and sends an empty orderids, with client_id and
  // visit_client_id selecting what is delivered.
  json delivery = post("delivertolab", with({{"tech_id", "101"},
                                             {"orderids", ""},
                                             {"laboratory_id", "2"},
                                             {"drop_date", "2024-03-05 12:00:00"},
                                             {"signin_no", "S-77"},
                                             {"notes", ""},
                                             {"client_id", "2006"},
                                             {"visit_client_id", "7006"}}));
  ASSERT_EQ(delivery["status"], "OK") << delivery.dump();
  EXPECT_EQ(dashboardRowOf("101", "2006")["statusname"], "Delivered");
  json detail = post("order_records_details", {{"tech_id", "101"}, {"order_id", "10013"}});
  EXPECT_EQ(detail["Order_Details"]["status"], "5");
  EXPECT_TRUE(detail["Progress_Notes"].contains("OrderCollected_Notes"));
  EXPECT_EQ(detail["Other_Information"]["Laboratory"], "Eastside Hospital Laboratory");
  // The delivery progress note must contain the sign-in number S-77 sent above.
  EXPECT_NE(detail["Progress_Notes"]["Orderdelivered_Notes"]["message"].get<std::string>().find("S-77"),
            std::string::npos);
}

// Transferring client 2004 from 101 to 102 must remove it from 101's dashboard and show it pending
// on 102's; a transfer to the same technician must fail.
TEST_F(DayFlow, TransferEndShiftAndRejectionsMoveTheRoute) {
  json transfer = post("transferclients", {{"tech_id", "101"},
                                           {"newtechnicianid", "102"},
                                           {"client_id", "2004"},
                                           {"notes", "Marcus is closer"},
                                           {"latitude", ""},
                                           {"longitude", ""}});
  ASSERT_EQ(transfer["status"], "OK") << transfer.dump();
  // dashboardRowOf yields null when the technician's dashboard has no row for the client.
  EXPECT_TRUE(dashboardRowOf("101", "2004").is_null());
  EXPECT_EQ(dashboardRowOf("102", "2004")["status"], "0");
  EXPECT_EQ(post("transferclients",
                 {{"tech_id", "102"}, {"newtechnicianid", "102"}, {"client_id", "2004"}, {"notes", ""}})["status"],
            "FAIL");

  // Rejecting patient 3005 with reason 2 and status "1" must set that patient's status to "1".
  json reject = post("patientorderrejected", {{"tech_id", "101"},
                                              {"client_id", "2002"},
                                              {"patient_id", "3005"},
                                              {"reason", "2"},
                                              {"status", "1"},
                                              {"statusnotes", "Asleep"},
                                              {"latitude", ""},
                                              {"longitude", ""}});
  ASSERT_EQ(reject["status"], "OK") << reject.dump();
  json patients = post("patientslist", {{"tech_id", "101"}, {"client_id", "2002"}});
  // Only patient 3005 is checked; if it were absent the loop would check nothing.
  for (const json& p : patients["Order_Details"]) {
    if (p["patient_id"] == "3005") {
      EXPECT_EQ(p["status"], "1");
    }
  }

  // Ending the shift must set the shift value to "0" and leave every remaining row at status "1"
  // or "5".
  json end = post("Endshift", {{"tech_id", "101"},
                               {"statusnotes", "Done for today"},
                               {"reject_reason", "6"},
                               {"latitude", ""},
                               {"longitude", ""}});
  ASSERT_EQ(end["status"], "OK") << end.dump();
  json dashboard = post("dashboardorders", {{"tech_id", "101"}});
  EXPECT_EQ(dashboard["tech_background_location_status"], "0");
  for (const json& row : dashboard["Client_Details"]) {
    EXPECT_TRUE(row["status"] == "1" || row["status"] == "5") << row.dump();
  }
  // Starting the shift again must set the shift value back to "1".
  ASSERT_EQ(post("startshift", {{"tech_id", "101"}, {"latitude", "39.9"}, {"longitude", "-83.0"}})["status"], "OK");
  EXPECT_EQ(post("dashboardorders", {{"tech_id", "101"}})["tech_background_location_status"], "1");
}

// A missed draw handed to another technician moves the order to that technician's day at the
// same client; handed to nobody ("0") it stays, marked as missed.
TEST_F(DayFlow, AMissedDrawMovesItsOrderToTheChosenTechniciansDay) {
  // The report's fields are in a fixed order, because toNobody below replaces entries 0 and 5 by
  // position.
  const Fields report = {{"tech_id", "101"},
                         {"client_id", "2002"},
                         {"orderids", "10005"},
                         {"patient_ids", "3004"},
                         {"draw_locality", "missed draw"},
                         {"newtechnicianid", "102"},
                         {"draw_date", "2024-03-05 14:07:00"},
                         {"latitude", ""},
                         {"longitude", ""}};
  // Client 2002 must be absent from technician 102's day before the hand-over.
  ASSERT_TRUE(dashboardRowOf("102", "2002").is_null());
  json reply = post("misseddraworders", report);
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  // The reply message names the receiving technician.
  EXPECT_EQ(reply["message"], "Missed draw reported and handed to Marcus Ortega");

  // The moved order brings its client onto technician 102's day as a pending row.
  json row = dashboardRowOf("102", "2002");
  ASSERT_FALSE(row.is_null()) << "the order's client is on Marcus's day";
  EXPECT_EQ(row["status"], "0");
  json detail = post("order_records_details", {{"tech_id", "102"}, {"order_id", "10005"}});
  ASSERT_EQ(detail["status"], "OK") << detail.dump();
  // The order's warning records the missed draw and who received it.
  EXPECT_EQ(detail["Other_Information"]["Warning"], "Missed draw, handed to Marcus Ortega");
  // After the move, technician 101 can no longer read order 10005.
  EXPECT_EQ(post("order_records_details", {{"tech_id", "101"}, {"order_id", "10005"}})["status"], "FAIL");
  // Client 2002 stays on 101's dashboard because its other orders were not moved.
  EXPECT_FALSE(dashboardRowOf("101", "2002").is_null()) << "the client's other orders stay";
  // Resending the same report is answered as already reported, even though the order now belongs
  // to another technician.
  EXPECT_EQ(post("misseddraworders", report)["message"], "Missed draw already reported")
      << "the same report again, though the order is no longer Dana's";

  // Technician 102 reports the same order to nobody, which must succeed and keep the order
  // readable by 102.
  Fields toNobody = report;
  toNobody[0] = {"tech_id", "102"};
  toNobody[5] = {"newtechnicianid", "0"};
  ASSERT_EQ(post("misseddraworders", toNobody)["status"], "OK");
  EXPECT_EQ(post("order_records_details", {{"tech_id", "102"}, {"order_id", "10005"}})["status"], "OK");
}

// Handing over two orders of one patient brings both over whole; an order named twice moves
// once, and its patient's other order stays where it was.
TEST_F(DayFlow, AMissedDrawHandsOverExactlyTheNamedOrdersWhole) {
  // Each case gives the orderids sent, the orders that must move to technician 102 and the
  // patient's order that must stay with 101.
  const struct {
    const char* orderids;
    std::vector<std::string> moved;
    std::vector<std::string> kept;
  } cases[] = {
      {"10005,10006", {"10005", "10006"}, {}},
      {"10006,10005", {"10005", "10006"}, {}},
      {"10005,10005", {"10005"}, {"10006"}},
      {"10006,10006,10006", {"10006"}, {"10005"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orderids);
    // TearDown then SetUp rebuilds the fixture, so each case starts from the demo data and not
    // from the previous case's moves.
    TearDown();
    SetUp();
    // Snapshots of both orders as technician 101 sees them, used to prove moved orders arrive
    // unchanged and kept ones stay unchanged.
    std::map<std::string, json> before;
    for (const char* id : {"10005", "10006"}) {
      before[id] = post("order_records_details", {{"tech_id", "101"}, {"order_id", id}});
      ASSERT_EQ(before[id]["status"], "OK");
    }
    json reply = post("misseddraworders", {{"tech_id", "101"},
                                           {"client_id", "2002"},
                                           {"orderids", c.orderids},
                                           {"patient_ids", "3004"},
                                           {"newtechnicianid", "102"}});
    ASSERT_EQ(reply["status"], "OK") << reply.dump();
    for (const std::string& id : c.moved) {
      json detail = post("order_records_details", {{"tech_id", "102"}, {"order_id", id}});
      ASSERT_EQ(detail["status"], "OK") << id;
      // Order code, patient details and lab tests must match the snapshot, so the order moved
      // whole.
      EXPECT_EQ(detail["Order_Details"]["Order_code"], before[id]["Order_Details"]["Order_code"]) << id;
      EXPECT_EQ(detail["Patient_details"], before[id]["Patient_details"]) << id;
      EXPECT_EQ(detail["Lab_test"], before[id]["Lab_test"]) << id;
      EXPECT_EQ(post("order_records_details", {{"tech_id", "101"}, {"order_id", id}})["status"], "FAIL") << id;
    }
    for (const std::string& id : c.kept) {
      // A kept order's entire reply must equal its snapshot.
      EXPECT_EQ(post("order_records_details", {{"tech_id", "101"}, {"order_id", id}}), before[id]) << id;
    }
    json patients = post("patientslist", {{"tech_id", "102"}, {"client_id", "2002"}});
    // Technician 102 gets exactly one patient row at client 2002, with one orderlist entry per
    // distinct moved order; for "10005,10005" that is 1.
    ASSERT_EQ(patients["Order_Details"].size(), 1u) << patients.dump();
    EXPECT_EQ(patients["Order_Details"][0]["orderlist"].size(), c.moved.size()) << patients.dump();
  }
}

// The dashboard offers no start button: accepting the whole route from the map starts the
// shift of a technician who begins the day off it, and leaves any other shift value alone.
TEST_F(Dashboard, AcceptingTheWholeRouteStartsAShiftThatWasOff) {
  // Each case gives a technician, the shift value before accepting the whole route, and the value
  // expected after: "0" becomes "1", while "1" and "2" stay.
  const struct {
    const char* techId;
    const char* before;
    const char* after;
  } cases[] = {{"102", "0", "1"}, {"101", "1", "1"}, {"103", "2", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.techId);
    EXPECT_EQ(post("dashboardorders", {{"tech_id", c.techId}})["tech_background_location_status"], c.before);
    // Accepting the whole route is expected to succeed for every technician, whatever its shift
    // value.
    json reply = post("dashboardacceptedallroute",
                      {{"tech_id", c.techId}, {"statusnotes", ""}, {"latitude", "39.96"}, {"longitude", "-82.99"}});
    ASSERT_EQ(reply["status"], "OK") << reply.dump();
    EXPECT_EQ(post("dashboardorders", {{"tech_id", c.techId}})["tech_background_location_status"], c.after);
  }
}

}  // namespace
}  // namespace labserver::testing
