// Requests sent again for what the server already holds: collections by every endpoint that
// collects, batch collections, drop-offs and missed draws. The same values again are answered
// as already recorded and change nothing; other values correct the record and say so; nothing
// is recorded twice; what the endpoint may not act on is refused as before.

#include <functional>

#include "LabServerFixture.h"

namespace labserver::testing {
namespace {

// One file part of a multipart request: the form field name, the file's bytes, and its file name.
struct Photo {
  std::string name;
  std::string bytes;
  std::string fileName;
};

// `endpoint` is the name after "/api/tavu/". `photos` are sent only when `multipart` is set.
struct Request {
  std::string endpoint;
  Fields fields;
  std::vector<Photo> photos = {};
  bool multipart = false;  // as the application sends it: an upload, photos or not
};

// What the server shows of a record: a value (a JSON pointer) of a reply to a reading request.
struct Look {
  // Sends `request`, reads `pointer` from the reply, and expects `afterFirst` after the first and
  // the same-again sends, and `afterCorrection` after the corrected ones. The expected value
  // "(none)" means the pointer must be absent.
  Request request;
  std::string pointer;
  json afterFirst;
  json afterCorrection;
};

// The order-detail request that looks read, as seen by technician `techId`.
Request order(const std::string& techId, const std::string& orderId) {
  return {"order_records_details", {{"tech_id", techId}, {"order_id", orderId}}};
}

class Repeats : public LabServerTest {
 protected:
  // A form post unless the request is multipart. In multipart, plain fields get an empty file name
  // and content type, and each photo is sent as image/jpg under its own field name.
  json send(const Request& request) {
    if (!request.multipart) return post(request.endpoint, request.fields);
    httplib::MultipartFormDataItems items;
    for (const auto& [name, value] : request.fields) items.push_back({name, value, "", ""});
    for (const Photo& photo : request.photos) items.push_back({photo.name, photo.bytes, photo.fileName, "image/jpg"});
    return parse(client_->Post(("/api/tavu/" + request.endpoint).c_str(), items));
  }

  // Reads the server's `journal` array. A failed GET gives null JSON, whose size is 0.
  json journal() {
    auto result = client_->Get("/labserver/journal");
    return result ? json::parse(result->body)["journal"] : json();
  }

  // Every technician's day as the dashboard shows it.
  json days() {
    // Collects the dashboards of all three technicians, so a comparison of `days()` shows whether
    // a repeat or a refusal changed anything any of them sees.
    json all = json::array();
    for (const char* techId : {"101", "102", "103"}) all.push_back(post("dashboardorders", {{"tech_id", techId}}));
    return all;
  }

  // Counts the entries in the upload folder. When the server reports no folder, no files are
  // counted as kept.
  size_t keptFiles() {
    const std::filesystem::path folder = server_->state().uploadFolder();
    if (folder.empty()) return 0;
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

  // A missing pointer yields the string "(none)", so a `Look` can expect a value to be absent as
  // well as present.
  json look(const Look& what) {
    json reply = send(what.request);
    json::json_pointer pointer(what.pointer);
    return reply.contains(pointer) ? reply[pointer] : json("(none)");
  }
};

// Replaces the values of fields the request already has; names it lacks are ignored, not added.
// For example, `with(kCollectOrder10004, {{"order_id", "10001"}})` changes only `order_id`. If a
// name occurs twice, both occurrences change.
Request with(Request request, const Fields& changes) {
  for (const auto& [name, value] : changes) {
    for (auto& field : request.fields) {
      if (field.first == name) field.second = value;
    }
  }
  return request;
}

const Fields kWhere = {{"latitude", "40.0118"}, {"longitude", "-83.0468"}};

// Appends the shared latitude and longitude after the given fields.
Fields at(Fields fields) {
  fields.insert(fields.end(), kWhere.begin(), kWhere.end());
  return fields;
}

// A single-order collection used both as a case of its own and as setup or a refused request in
// the tests below.
const Request kCollectOrder10004 = {"collectedstatus", at({{"tech_id", "101"},
                                                           {"order_id", "10004"},
                                                           {"status", "5"},
                                                           {"statusnotes", ""},
                                                           {"draw_locality", "LAM"},
                                                           {"other_data", ""},
                                                           {"drawdate", "2024-03-05 09:00:00"},
                                                           {"orderids", "10004"}})};

// The endpoint name ends in '?', so the request goes to "misseddraworders?". A `newTechnician` of
// "0" is the case where the draw stays with technician 101.
Request missedDraw(const std::string& newTechnician) {
  return {"misseddraworders?", at({{"tech_id", "101"},
                                   {"client_id", "2002"},
                                   {"orderids", "10005"},
                                   {"patient_ids", "3004"},
                                   {"draw_locality", "missed draw"},
                                   {"newtechnicianid", newTechnician},
                                   {"draw_date", "2024-03-05 14:07:00"}})};
}

// Each endpoint sent three times: first, again the same, and again with the values a technician
// corrected after the first Submit (a later time, and for some another laboratory or technician).
TEST_F(Repeats, TheSameAgainIsAlreadyRecordedOtherValuesCorrectTheRecordAndNothingIsRecordedTwice) {
  // Two photos of different sizes and bytes, so they cannot be stored as one file.
  const std::string photoA(1500, '\xAB');
  const std::string photoB(700, '\xCD');
  // Per case: requests sent first and required to succeed; the request under test; the field
  // values that make its correction; the reply message and journal `what` expected at each stage;
  // the looks; and the file count expected after the first send, which no later send may change.
  const struct {
    const char* what;
    std::vector<Request> setup;
    Request first;
    Fields corrections;
    std::string firstMessage;
    std::string sameMessage;
    std::string correctedMessage;
    std::string journalFirst;
    std::string journalCorrected;
    std::vector<Look> looks;
    size_t files = 0;
    std::string sameAfterCorrection = {};  // when the corrected values name another place
  } cases[] = {
      {"one order from its detail",
       {},
       kCollectOrder10004,
       {{"drawdate", "2024-03-05 09:10:00"}},
       "Order collected successfully",
       "Order collection already recorded",
       "Order collection corrected",
       "order collected",
       "order collection corrected",
       {{order("101", "10004"), "/Progress_Notes/OrderCollected_Notes/message",
         "Collected (LAM) at 2024-03-05 09:00:00", "Collected (LAM) at 2024-03-05 09:10:00"},
        {order("101", "10004"), "/Order_Details/status", "5", "5"}}},
      {"a patient's orders from the client screen, with a photo",
       {},
       {"patientordercollected",
        at({{"tech_id", "101"},
            {"client_id", "2002"},
            {"patient_id", "3004"},
            {"status", "5"},
            {"statusnotes", "Done"},
            {"draw_locality", "OTHER"},
            {"other_data", "hallway"},
            {"drawdate", "2024-03-05 09:00:00"},
            {"orderids", "10005,10006"}}),
        {{"iosimage", photoA, "3004.jpg"}},
        true},
       {{"drawdate", "2024-03-05 09:10:00"}, {"other_data", "room 14"}},
       "Orders collected successfully",
       "Orders collection already recorded",
       "Orders collection corrected",
       "patient orders collected",
       "patient orders collection corrected",
       {{order("101", "10005"), "/Progress_Notes/OrderCollected_Notes/message",
         "Collected (OTHER: hallway) at 2024-03-05 09:00:00: Done",
         "Collected (OTHER: room 14) at 2024-03-05 09:10:00: Done"},
        {order("101", "10006"), "/Progress_Notes/OrderCollected_Notes/message",
         "Collected (OTHER: hallway) at 2024-03-05 09:00:00: Done",
         "Collected (OTHER: room 14) at 2024-03-05 09:10:00: Done"}},
       1},
      {"a visit's patients from the collection screen, with photos",
       {},
       {"collectnewpatientsdata",
        at({{"client_id", "2002"},
            {"orderids", "10004"},
            {"patient_ids", "3004,,3005"},
            {"draw_locality", "3004_LAM,,3005_OTHER"},
            {"tube_drawn", "3004_1_1@3004_3_2,,"},
            {"tech_id", "101"},
            {"draw_date", "2024-03-05 09:00:00"}}),
        {{"attachment[]", photoA, "3004_img0.jpg"}, {"attachment[]", photoB, "3005_img2.jpg"}},
        true},
       {{"draw_date", "2024-03-05 09:10:00"}},
       "Collection saved successfully",
       "Collection already saved",
       "Collection corrected",
       "collection",
       "collection corrected",
       {{order("101", "10005"), "/Progress_Notes/OrderCollected_Notes/message", "Collected at 2024-03-05 09:00:00",
         "Collected at 2024-03-05 09:10:00"},
        {order("101", "10007"), "/Progress_Notes/OrderCollected_Notes/message", "Collected at 2024-03-05 09:00:00",
         "Collected at 2024-03-05 09:10:00"},
        {order("101", "10004"), "/Order_Details/status", "4", "4"}},
       2},
      {"a batch collection",
       {},
       {"batchcollectdata", at({{"tech_id", "101"},
                                {"client_id", "2002"},
                                {"order_id", "10004"},
                                {"totalpatients", "5"},
                                {"drawdate", "2024-03-05 09:00:00"},
                                {"notes", ""}})},
       {{"drawdate", "2024-03-05 09:10:00"}, {"totalpatients", "6"}},
       "Batch collection saved",
       "Batch collection already saved",
       "Batch collection corrected",
       "batch collection",
       "batch collection corrected",
       {{order("101", "10004"), "/Progress_Notes/OrderCollected_Notes/message",
         "Batch collected: 5 patients at 2024-03-05 09:00:00", "Batch collected: 6 patients at 2024-03-05 09:10:00"}}},
      {"a drop-off of orders from the client screen",
       {kCollectOrder10004},
       {"delivertolab", at({{"tech_id", "101"},
                            {"orderids", "10004"},
                            {"laboratory_id", "2"},
                            {"drop_date", "2024-03-05 12:00:00"},
                            {"signin_no", "S-77"},
                            {"notes", ""},
                            {"client_id", "2002"},
                            {"visit_client_id", "7002"}})},
       {{"drop_date", "2024-03-05 12:20:00"}, {"laboratory_id", "3"}},
       "Specimens delivered to Eastside Hospital Laboratory",
       "Delivery to Eastside Hospital Laboratory already recorded",
       "Delivery corrected: specimens delivered to Specimen Processing Center",
       "delivered",
       "delivery corrected",
       {{order("101", "10004"), "/Progress_Notes/Orderdelivered_Notes/message",
         "Delivered to Eastside Hospital Laboratory at 2024-03-05 12:00:00, sign-in S-77",
         "Delivered to Specimen Processing Center at 2024-03-05 12:20:00, sign-in S-77"},
        {order("101", "10004"), "/Other_Information/Laboratory", "Eastside Hospital Laboratory",
         "Specimen Processing Center"}},
       0,
       "Delivery to Specimen Processing Center already recorded"},
      {"a drop-off of a client from the dashboard",
       {},
       {"delivertolab", at({{"tech_id", "101"},
                            {"orderids", ""},
                            {"laboratory_id", "2"},
                            {"drop_date", "2024-03-05 12:00:00"},
                            {"signin_no", ""},
                            {"notes", ""},
                            {"client_id", "2001"},
                            {"visit_client_id", "7001"}})},
       {{"drop_date", "2024-03-05 12:20:00"}},
       "Specimens delivered to Eastside Hospital Laboratory",
       "Delivery to Eastside Hospital Laboratory already recorded",
       "Delivery corrected: specimens delivered to Eastside Hospital Laboratory",
       "delivered",
       "delivery corrected",
       {{order("101", "10001"), "/Progress_Notes/Orderdelivered_Notes/message",
         "Delivered to Eastside Hospital Laboratory at 2024-03-05 12:00:00",
         "Delivered to Eastside Hospital Laboratory at 2024-03-05 12:20:00"},
        {order("101", "10002"), "/Progress_Notes/Orderdelivered_Notes/message",
         "Delivered to Eastside Hospital Laboratory at 2024-03-05 12:00:00",
         "Delivered to Eastside Hospital Laboratory at 2024-03-05 12:20:00"}}},
      {"a missed draw left with its technician",
       {},
       missedDraw("0"),
       {{"draw_date", "2024-03-05 14:17:00"}},
       "Missed draw reported",
       "Missed draw already reported",
       "Missed draw report corrected",
       "missed draw",
       "missed draw corrected",
       {{order("101", "10005"), "/Other_Information/Warning", "Missed draw", "Missed draw"},
        {order("101", "10005"), "/Order_Details/status", "4", "4"}}},
      {"a missed draw handed to another technician",
       {},
       missedDraw("102"),
       {{"draw_date", "2024-03-05 14:17:00"}},
       "Missed draw reported and handed to Marcus Ortega",
       "Missed draw already reported",
       "Missed draw report corrected and handed to Marcus Ortega",
       "missed draw",
       "missed draw corrected",
       {{order("102", "10005"), "/Other_Information/Warning", "Missed draw, handed to Marcus Ortega",
         "Missed draw, handed to Marcus Ortega"},
        {{"patientslist", {{"tech_id", "102"}, {"client_id", "2002"}}}, "/Order_Details/0/total_orders", "1", "1"},
        {{"dashboardorders", {{"tech_id", "102"}}}, "/total_stops", 3, 3}}},
      {"a missed draw handed on to another technician while it waits",
       {},
       missedDraw("102"),
       {{"newtechnicianid", "103"}},
       "Missed draw reported and handed to Marcus Ortega",
       "Missed draw already reported",
       "Missed draw report corrected and handed to Priya Raman",
       "missed draw",
       "missed draw corrected",
       {{order("102", "10005"), "/Other_Information/Warning", "Missed draw, handed to Marcus Ortega", "(none)"},
        {order("103", "10005"), "/Other_Information/Warning", "(none)", "Missed draw, handed to Priya Raman"},
        {order("103", "10005"), "/Progress_Notes/Assigned_Notes/message", "(none)",
         "Missed draw by Dana Whitfield, handed to Priya Raman"},
        {{"dashboardorders", {{"tech_id", "102"}}}, "/total_stops", 3, 2},
        {{"dashboardorders", {{"tech_id", "103"}}}, "/total_stops", 0, 1},
        {{"dashboardorders", {{"tech_id", "101"}}}, "/total_orders", 15, 15}}},
  };
  // Each case runs on a fresh server: TearDown followed by SetUp, so no record from an earlier
  // case is seen as already held.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const Request& step : c.setup) ASSERT_EQ(send(step)["status"], "OK") << step.endpoint;
    // Taken after the setup steps, so the first send is checked for adding exactly one journal
    // entry.
    const size_t journalBefore = journal().size();
    // Built before anything is sent. The corrections only replace fields the first request already
    // has.
    const Request corrected = with(c.first, c.corrections);

    // The first send must reply with exactly status and message, and no other fields.
    json reply = send(c.first);
    EXPECT_EQ(reply, json({{"status", "OK"}, {"message", c.firstMessage}})) << "first";
    for (const Look& l : c.looks) EXPECT_EQ(look(l), l.afterFirst) << "first: " << l.pointer;
    const json journalFirst = journal();
    ASSERT_EQ(journalFirst.size(), journalBefore + 1);
    EXPECT_EQ(journalFirst.back()["what"], c.journalFirst);
    // The dashboards after the first send, the baseline the same-again send must leave untouched.
    const json daysFirst = days();
    EXPECT_EQ(keptFiles(), c.files);

    // The identical request again must change no look, no journal entry, no dashboard and no file
    // count.
    reply = send(c.first);
    EXPECT_EQ(reply, json({{"status", "OK"}, {"message", c.sameMessage}})) << "the same again";
    for (const Look& l : c.looks) EXPECT_EQ(look(l), l.afterFirst) << "the same again: " << l.pointer;
    // The whole journal is compared, so even an edited entry fails, not only an added one.
    EXPECT_EQ(journal(), journalFirst) << "the same again is not recorded";
    EXPECT_EQ(days(), daysFirst);
    EXPECT_EQ(keptFiles(), c.files);

    // The corrected request must add exactly one journal entry and move each look to its
    // `afterCorrection` value.
    reply = send(corrected);
    EXPECT_EQ(reply, json({{"status", "OK"}, {"message", c.correctedMessage}})) << "corrected";
    for (const Look& l : c.looks) EXPECT_EQ(look(l), l.afterCorrection) << "corrected: " << l.pointer;
    const json journalCorrected = journal();
    ASSERT_EQ(journalCorrected.size(), journalFirst.size() + 1) << journalCorrected.dump();
    const json& correction = journalCorrected.back();
    EXPECT_EQ(correction["what"], c.journalCorrected);
    // Each corrected field that the new journal entry carries must hold the corrected value.
    // Strings are compared as they are, and other values through `dump()`; for example, a number 6
    // dumps as "6" and matches "6". Fields the entry lacks are skipped.
    for (const auto& [name, value] : c.corrections) {
      if (correction.contains(name)) {
        EXPECT_EQ(correction[name].is_string() ? correction[name].get<std::string>() : correction[name].dump(), value)
            << name;
      }
    }
    // Photos sent again with the correction must not add files.
    EXPECT_EQ(keptFiles(), c.files) << "the same photos are kept once";

    // Sending the corrected request again is a plain repeat. It gets the same-again message, or
    // the case's own message when the correction names another place, and leaves the journal as
    // the correction left it.
    reply = send(corrected);
    const std::string& sameAgain = c.sameAfterCorrection.empty() ? c.sameMessage : c.sameAfterCorrection;
    EXPECT_EQ(reply, json({{"status", "OK"}, {"message", sameAgain}})) << "the corrected again";
    EXPECT_EQ(journal(), journalCorrected);
  }
}

// What an endpoint may not act on is refused as before, first time or not; a correction that
// would take an order back from, or away from, the technician it was handed to is refused too.
TEST_F(Repeats, WhatTheEndpointMayNotActOnIsRefusedAndChangesNothing) {
  // Collects order 10004 through the client screen as an upload with no photos, so it and
  // `kCollectOrder10004` can each find the order already closed by the other.
  const Request collectFromClientScreen = {"patientordercollected",
                                           at({{"tech_id", "101"},
                                               {"client_id", "2002"},
                                               {"patient_id", "3003"},
                                               {"status", "5"},
                                               {"statusnotes", ""},
                                               {"draw_locality", "LAM"},
                                               {"other_data", ""},
                                               {"drawdate", "2024-03-05 09:00:00"},
                                               {"orderids", "10004"}}),
                                           {},
                                           true};
  // Per case: setup requests that must succeed, then the request that must be refused with exactly
  // `message`.
  const struct {
    const char* what;
    std::vector<Request> setup;
    Request refused;
    std::string message;
  } cases[] = {
      {"an order collected by another endpoint",
       {collectFromClientScreen},
       kCollectOrder10004,
       "Order ORD-10004 is already collected"},
      {"an order another endpoint collected, from the client screen",
       {kCollectOrder10004},
       collectFromClientScreen,
       "Order ORD-10004 is already collected"},
      {"an order collected before this run",
       {},
       with(kCollectOrder10004, {{"order_id", "10001"}}),
       "Order ORD-10001 is already collected"},
      {"a rejected order",
       {{"orderrejected", {{"tech_id", "101"}, {"order_id", "10004"}, {"status", "1"}, {"statusnotes", "Refused"}}}},
       kCollectOrder10004,
       "Order ORD-10004 was rejected"},
      {"a missed draw taken back",
       {missedDraw("102")},
       missedDraw("0"),
       "Order ORD-10005 was handed to Marcus Ortega: it stays on their day"},
      {"a missed draw handed on after its new technician took it up",
       {missedDraw("102"),
        {"dashboardclientorderstatus",
         at({{"tech_id", "102"}, {"client_id", "2002"}, {"status", "2"}, {"statusnotes", ""}})}},
       missedDraw("103"),
       "Order ORD-10005 was handed to Marcus Ortega, who has taken it up: it stays on their day"},
      {"a missed draw of a collected order",
       {with(kCollectOrder10004, {})},
       with(missedDraw("0"), {{"orderids", "10004"}}),
       "Order ORD-10004 is already closed"},
  };
  // A fresh server for each case, so each refusal depends only on that case's own setup.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const Request& step : c.setup) ASSERT_EQ(send(step)["status"], "OK") << step.endpoint;
    // Snapshots taken after setup; the refused request must leave both the journal and every
    // dashboard equal to them.
    const json journalBefore = journal();
    const json daysBefore = days();
    // A refusal is exactly status FAIL and the message, with no other fields.
    EXPECT_EQ(send(c.refused), json({{"status", "FAIL"}, {"message", c.message}}));
    EXPECT_EQ(journal(), journalBefore);
    EXPECT_EQ(days(), daysBefore);
  }
  // A missed draw whose new technician took it up may still have its time corrected.
  TearDown();
  SetUp();
  // The same two setup steps as the case "handed on after its new technician took it up".
  ASSERT_EQ(send(missedDraw("102"))["status"], "OK");
  ASSERT_EQ(send({"dashboardclientorderstatus",
                  at({{"tech_id", "102"}, {"client_id", "2002"}, {"status", "2"}, {"statusnotes", ""}})})["status"],
            "OK");
  // Unlike handing the order on to 103, sending it to the same technician with only a later time
  // is accepted as a correction.
  EXPECT_EQ(send(with(missedDraw("102"), {{"draw_date", "2024-03-05 14:17:00"}}))["message"],
            "Missed draw report corrected and handed to Marcus Ortega");
  // The correction is recorded: the last journal entry carries the new draw date.
  EXPECT_EQ(journal().back()["draw_date"], "2024-03-05 14:17:00");
}

}  // namespace
}  // namespace labserver::testing
