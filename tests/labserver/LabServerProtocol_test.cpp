// The wire: multipart uploads, the query-only request, bad input of every kind, and the log.

#include <regex>

#include "LabServerFixture.h"

namespace labserver::testing {
namespace {

using Uploads = LabServerTest;
using BadInput = LabServerTest;
using RequestLogFile = LabServerTest;

// Splits a raw HTTP reply at the first blank line. It returns null when no header end is found,
// and parsing without exceptions turns a non-JSON body into a value that fails the caller's
// is_object check instead of throwing.
json bodyOf(const std::string& httpReply) {
  size_t start = httpReply.find("\r\n\r\n");
  if (start == std::string::npos) return json();
  return json::parse(httpReply.substr(start + 4), nullptr, false);
}

TEST_F(Uploads, ACollectionUploadIsActedOnAndLoggedWithItsParts) {
  std::string photo0(1500, '\xAB');
  std::string photo2(700, '\xCD');
  // The two files come first, then text parts whose lists line up by position. The empty middle
  // entries in patient_ids, draw_locality and tube_drawn must pass through as they are.
  httplib::MultipartFormDataItems items = {
      {"attachment[]", photo0, "3004_img0.jpg", "image/jpg"},
      {"attachment[]", photo2, "3005_img2.jpg", "image/jpg"},
      {"client_id", "2002", "", ""},
      {"orderids", "10004,10005,10006,10007", "", ""},
      {"patient_ids", "3004,,3005", "", ""},
      {"draw_locality", "3004_LAM,,3005_OTHER", "", ""},
      {"tube_drawn", "3004_1_1@3004_3_2,,", "", ""},
      {"latitude", "40.0118", "", ""},
      {"longitude", "-83.0468", "", ""},
      {"tech_id", "101", "", ""},
      {"draw_date", "2024-03-05 14:30:00", "", ""},
  };
  json reply = parse(client_->Post("/api/tavu/collectnewpatientsdata", items));
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  EXPECT_TRUE(reply["message"].is_string());

  // Only the patients named in patient_ids move to status "5", and 3003 stays at "4".
  json patients = post("patientslist", {{"tech_id", "101"}, {"client_id", "2002"}});
  for (const json& p : patients["Order_Details"]) {
    if (p["patient_id"] == "3004" || p["patient_id"] == "3005") {
      EXPECT_EQ(p["status"], "5") << p.dump();
    }
    if (p["patient_id"] == "3003") {
      EXPECT_EQ(p["status"], "4");
    }
  }

  // The upload was the first request, so its line is the front of the log.
  std::vector<json> lines = logLines();
  ASSERT_FALSE(lines.empty());
  const json& line = lines.front();
  EXPECT_EQ(line["endpoint"], "collectnewpatientsdata");
  EXPECT_NE(line["content_type"].get<std::string>().find("multipart/form-data"), std::string::npos);
  ASSERT_EQ(line["files"].size(), 2u);
  // The log keeps each file's part name, filename, type and size, not its bytes.
  EXPECT_EQ(
      line["files"][0],
      (json{{"name", "attachment[]"}, {"filename", "3004_img0.jpg"}, {"content_type", "image/jpg"}, {"size", 1500}}));
  EXPECT_EQ(line["files"][1]["filename"], "3005_img2.jpg");
  EXPECT_EQ(line["files"][1]["size"], 700);
  // Text parts in the order they were sent.
  json names = json::array();
  for (const json& field : line["fields"]) names.push_back(field[0]);
  // File parts are left out of the fields, and the text parts keep the order in which they were
  // sent.
  EXPECT_EQ(names, (json{"client_id", "orderids", "patient_ids", "draw_locality", "tube_drawn", "latitude", "longitude",
                         "tech_id", "draw_date"}));
  EXPECT_EQ(line["fields"][2], json::array({"patient_ids", "3004,,3005"}));
}

TEST_F(Uploads, MaprouteTakesTheTechnicianFromTheQueryWithNoBody) {
  // tech_id is only in the query, and the body is empty.
  auto result = client_->Post("/api/tavu/maproute?tech_id=101", "", "application/x-www-form-urlencoded");
  json reply = parse(result);
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  EXPECT_TRUE(reply["total_stops"].is_number_integer());
  EXPECT_EQ(reply["total_stops"], reply["Client_Details"].size());
  for (const json& stop : reply["Client_Details"]) {
    EXPECT_TRUE(stop["client_latitude"].is_number());
    EXPECT_TRUE(stop["client_longitude"].is_number());
    EXPECT_TRUE(stop["client_name"].is_string());
    EXPECT_TRUE(stop["address"].is_string());
  }
  // The query's pairs are logged apart from the body fields.
  EXPECT_EQ(logLines().back()["query"], pairs({{"tech_id", "101"}}));
  // With no tech_id anywhere, the request fails.
  EXPECT_EQ(parse(client_->Post("/api/tavu/maproute", "", "application/x-www-form-urlencoded"))["status"], "FAIL");
}

TEST_F(Uploads, EndpointsGivenWithATrailingQuestionMarkArriveWithTheirBody) {
  // The trailing '?' leaves an empty query. The endpoint is still matched without it, and all five
  // body fields are read.
  json reply = parse(client_->Post("/api/tavu/atservicehubupdate?",
                                   formBody({{"tech_id", "101"},
                                             {"client_id", "2001"},
                                             {"servicehub_id", "2"},
                                             {"latitude", "40"},
                                             {"longitude", "-83"}}),
                                   "application/x-www-form-urlencoded"));
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  EXPECT_EQ(logLines().back()["endpoint"], "atservicehubupdate");
  EXPECT_EQ(logLines().back()["fields"].size(), 5u);
  EXPECT_EQ(dashboardRowOf("101", "2001")["servicehub_name"], "North Service Hub");

  // Empty latitude and longitude are accepted for a missed draw.
  reply = parse(client_->Post("/api/tavu/misseddraworders?",
                              formBody({{"tech_id", "101"},
                                        {"client_id", "2002"},
                                        {"orderids", "10005"},
                                        {"patient_ids", "3004"},
                                        {"draw_locality", "missed draw"},
                                        {"newtechnicianid", "0"},
                                        {"draw_date", "2024-03-05 14:07:00"},
                                        {"latitude", ""},
                                        {"longitude", ""}}),
                              "application/x-www-form-urlencoded"));
  ASSERT_EQ(reply["status"], "OK") << reply.dump();
  json detail = post("order_records_details", {{"tech_id", "101"}, {"order_id", "10005"}});
  EXPECT_EQ(detail["Other_Information"]["Warning"], "Missed draw");
}

TEST_F(BadInput, EveryKindGetsAJsonRefusalAndTheServerKeepsServing) {
  const std::string form = "application/x-www-form-urlencoded";
  // An empty message accepts any refusal text.
  struct Case {
    const char* what;
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
    int httpStatus;
    std::string message = {};  // when it matters which refusal it is
  };
  // Routing faults give 404 or 405, broken bodies 400 and an unsupported body type 415. Requests
  // the API can read but refuses still give 200, with a status other than OK.
  const Case cases[] = {
      {"unknown endpoint", "POST", "/api/tavu/launchrocket", form, "tech_id=101", 404},
      {"endpoint names are exact", "POST", "/api/tavu/endshift", form, "tech_id=101", 404},
      {"GET on the API", "GET", "/api/tavu/dashboardorders", "", "", 405},
      {"unknown path", "GET", "/admin", "", "", 404},
      {"truncated multipart", "POST", "/api/tavu/storemessage", "multipart/form-data; boundary=XX",
       "--XX\r\nContent-Disposition: form-data; name=\"tech_id\"\r\n\r\n101\r\n--XX\r\nContent-Disposition: form-data; "
       "name=\"image\"; filename=\"a.jpg\"\r\n\r\n\xFF\xD8\xFF",
       400},
      {"multipart without boundary", "POST", "/api/tavu/storemessage", "multipart/form-data", "--XX--", 400,
       "Malformed multipart body: Missing multipart boundary"},
      {"multipart with an over-long boundary", "POST", "/api/tavu/storemessage",
       "multipart/form-data; boundary=" + std::string(201, 'X'), "--" + std::string(201, 'X') + "--", 400,
       "Malformed multipart body: Multipart boundary longer than 200 characters"},
      {"unsupported body type", "POST", "/api/tavu/dashboardorders", "application/json", "{\"tech_id\":\"101\"}", 415},
      {"unknown technician", "POST", "/api/tavu/dashboardorders", form, "tech_id=999", 200},
      {"technician id that is not a number", "POST", "/api/tavu/dashboardorders", form, "tech_id=abc", 200},
      {"missing technician id", "POST", "/api/tavu/patientslist", form, "client_id=2002", 200},
      {"blank required field", "POST", "/api/tavu/patientslist", form, "tech_id=101&client_id=+", 200},
      {"another technician's client", "POST", "/api/tavu/patientslist", form, "tech_id=101&client_id=2101", 200},
      {"order of another route", "POST", "/api/tavu/order_records_details", form, "tech_id=102&order_id=10004", 200},
      {"unknown reject reason", "POST", "/api/tavu/dashboardclientrejected", form,
       "tech_id=101&client_id=2006&status=1&statusnotes=&latitude=&longitude=&reject_reason=77", 200},
      {"position that is not one", "POST", "/api/tavu/track_location", form, "tech_id=101&latitude=north&longitude=1",
       200},
      {"file id with a path", "GET", "/files/..%2Ftechnicians.json", "", "", 404},
      {"unknown file", "GET", "/files/nothing-here", "", "", 404},
  };
  for (const Case& c : cases) {
    httplib::Result result =
        c.method == "GET" ? client_->Get(c.path.c_str()) : client_->Post(c.path.c_str(), c.body, c.contentType.c_str());
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->status, c.httpStatus) << c.what;
    // Parsing without exceptions lets a body that is not JSON fail the next assertion instead of
    // throwing.
    json reply = json::parse(result->body, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << c.what << ": " << result->body;
    EXPECT_TRUE(reply["status"].is_string()) << c.what;
    EXPECT_NE(reply["status"], "OK") << c.what;
    EXPECT_TRUE(reply["message"].is_string()) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(reply["message"], c.message) << c.what;
    }
  }
  // Refused requests changed nothing and the server still answers.
  EXPECT_EQ(dashboardRowOf("101", "2006")["status"], "0");
  EXPECT_EQ(post("dashboardorders", {{"tech_id", "101"}})["status"], "OK");
  // Each refusal was logged too.
  EXPECT_GE(logLines().size(), std::size(cases));
}

TEST_F(BadInput, AnUploadOverTheLimitIsRefusedWithoutTakingTheServerDown) {
  // 26 MB is meant to exceed the upload limit, so 413 is expected.
  std::string big(26 * 1024 * 1024, 'x');
  httplib::MultipartFormDataItems items = {{"tech_id", "101", "", ""}, {"image", big, "someFile.jpg", "image/jpeg"}};
  auto result = client_->Post("/api/tavu/storemessage", items);
  // The server answers as soon as it sees the length; the client may still be sending.
  if (result) {
    EXPECT_EQ(result->status, 413);
    json reply = json::parse(result->body, nullptr, false);
    EXPECT_EQ(reply["status"], "ERROR");
    EXPECT_TRUE(reply["message"].is_string());
  }
  // A new client is used so that the possibly broken connection of client_ is not reused.
  httplib::Client fresh("127.0.0.1", server_->port());
  auto after = fresh.Post("/api/tavu/fetchmessages", "tech_id=101", "application/x-www-form-urlencoded");
  ASSERT_TRUE(after);
  EXPECT_EQ(json::parse(after->body)["status"], "OK");
  bool logged = false;
  for (const json& line : logLines()) logged = logged || line["http_status"] == 413;
  EXPECT_TRUE(logged);
}

// A client that stops sending in the middle of its body is answered once the server gives up
// waiting (a client that hangs up instead cannot be answered; it is only logged).
TEST_F(BadInput, ABodyCutShortByTheClientGetsAnErrorReply) {
  LabServerOptions options;
  options.dataDir = demoDataDir();
  options.logFile = logPath_;
  // A one-second read timeout lets the declared 500-byte body, of which only 10 bytes are sent,
  // time out quickly.
  options.readTimeoutSeconds = 1;
  std::string error;
  std::unique_ptr<LabServer> impatient = LabServer::create(options, error);
  ASSERT_NE(impatient, nullptr) << error;
  ASSERT_GT(impatient->start(0), 0);
  std::string request =
      "POST /api/tavu/checklogin HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 500\r\n\r\nemail=dana";
  // Keeping the connection open lets the server answer once it gives up waiting.
  std::string reply = exchangeRaw(impatient->port(), request, /*hangUp=*/false);
  json body = bodyOf(reply);
  ASSERT_TRUE(body.is_object()) << reply;
  EXPECT_EQ(body["status"], "ERROR");
  EXPECT_TRUE(body["message"].is_string());

  // This copy hangs up, so it gets no reply but must still be logged.
  exchangeRaw(impatient->port(), request, /*hangUp=*/true);
  httplib::Client again("127.0.0.1", impatient->port());
  auto after = again.Post("/api/tavu/dashboardorders", "tech_id=101", "application/x-www-form-urlencoded");
  ASSERT_TRUE(after);
  EXPECT_EQ(json::parse(after->body)["status"], "OK");
  impatient->stop();
  size_t unreadable = 0;
  for (const json& line : logLines()) unreadable += line.value("error", "") == "body unreadable" ? 1 : 0;
  // Both servers write to logPath_, and each raw request adds exactly one unreadable-body line.
  EXPECT_EQ(unreadable, 2u);
}

TEST_F(BadInput, GarbageInsteadOfHttpDoesNotStopTheServer) {
  // Neither request is valid HTTP, one by its bytes and one by its Content-Length, and the server
  // must still answer the next request.
  exchangeRaw(server_->port(), "\x16\x03\x01\x02\x00 this is not http\r\n\r\n", /*hangUp=*/true);
  exchangeRaw(server_->port(), "POST /api/tavu/checklogin HTTP/1.1\r\nContent-Length: nonsense\r\n\r\n",
              /*hangUp=*/true);
  EXPECT_EQ(post("dashboardorders", {{"tech_id", "101"}})["status"], "OK");
}

TEST_F(BadInput, ASecondServerCannotTakeAPortInUse) {
  LabServerOptions options;
  options.dataDir = demoDataDir();
  std::string error;
  std::unique_ptr<LabServer> second = LabServer::create(options, error);
  ASSERT_NE(second, nullptr) << error;
  // bind gives -1 for a port that is already taken, and the first server keeps serving.
  EXPECT_EQ(second->bind(server_->port()), -1);
  EXPECT_EQ(post("dashboardorders", {{"tech_id", "101"}})["status"], "OK");
}

TEST_F(RequestLogFile, EachRequestIsOneJsonLineWithItsFieldsInOrder) {
  Credentials dana = demoTechnicians().at(0);
  // Signing in makes the login the first logged request.
  signIn(dana);
  post("transferclients?", {{"tech_id", "101"},
                            {"newtechnicianid", "102"},
                            {"client_id", "2006"},
                            {"notes", "a&b=c d"},
                            {"latitude", "1"},
                            {"longitude", "2"}});
  client_->Get("/maps/api/directions/json?origin=40,-83&destination=40.1,-83&mode=DRIVING&key=secret-key");

  std::string text = logText();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::vector<json> lines = logLines();
  // Exactly three lines: the login, the transfer and the directions request.
  ASSERT_EQ(lines.size(), 3u);
  // UTC time with milliseconds.
  std::regex isoTime(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  for (const json& line : lines) {
    ASSERT_TRUE(line.is_object());
    EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), isoTime)) << line["time"];
    for (const char* key : {"method", "endpoint", "path", "content_type", "reply_status"}) {
      EXPECT_TRUE(line[key].is_string()) << key;
    }
    for (const char* key : {"query", "fields", "files"}) EXPECT_TRUE(line[key].is_array()) << key;
    EXPECT_TRUE(line["http_status"].is_number_integer());
    EXPECT_TRUE(line["body_bytes"].is_number_integer());
  }
  // The password is logged as [redacted], while the other fields keep their values.
  EXPECT_EQ(lines[0]["fields"], pairs({{"email", dana.email}, {"password", "[redacted]"}, {"player_id", "player-1"}}));
  EXPECT_EQ(lines[0]["reply_status"], "OK");
  EXPECT_EQ(lines[1]["endpoint"], "transferclients");
  // Notes containing & and = are logged decoded, as sent.
  EXPECT_EQ(lines[1]["fields"], pairs({{"tech_id", "101"},
                                       {"newtechnicianid", "102"},
                                       {"client_id", "2006"},
                                       {"notes", "a&b=c d"},
                                       {"latitude", "1"},
                                       {"longitude", "2"}}));
  EXPECT_EQ(lines[2]["method"], "GET");
  EXPECT_EQ(lines[2]["endpoint"], "/maps/api/directions/json");
  EXPECT_EQ(lines[2]["query"].back(), json::array({"key", "[redacted]"}));
  EXPECT_EQ(text.find("secret-key"), std::string::npos);
}

}  // namespace
}  // namespace labserver::testing
