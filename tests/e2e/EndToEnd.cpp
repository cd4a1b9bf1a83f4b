/*
 * Runs the application against an in-process laboratory server for each end-to-end test. SetUp
 * loads the demo data into a fresh server whose request log goes to a temporary folder, starts it
 * on a loopback port and points the application's real network stack at its API path. Tests act
 * through the application, then call waitFor() to turn the main queue until a condition holds or
 * the timeout passes. They read what reached the server by parsing the log file line by line
 * (serverLog, waitForLogged), or query it directly over HTTP (askServer, fetchFromServer,
 * serverJournal). TearDown drops the application before it stops the server.
 */
#include "e2e/EndToEnd.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "LabServer.h"
#include "dashboard/HomeVC.h"
#include "kit/foundation/FormEncoding.h"
#include "kit/foundation/MainQueue.h"
#include "model/SessionKeys.h"
#include "session/LoginVC.h"

namespace e2e {

namespace {

// CORVANE_SOURCE_DIR comes from the build; the demo data lives in the source tree, so tests and
// the server read the same files.
std::filesystem::path demoDataDir() { return std::filesystem::path(CORVANE_SOURCE_DIR) / "labserver" / "data"; }

}  // namespace

std::vector<DemoTechnician> demoTechnicians() {
  std::ifstream in(demoDataDir() / "technicians.json");
  // A missing or malformed file yields a discarded value rather than an exception; it fails
  // is_object(), so the result is an empty list.
  json data = json::parse(in, nullptr, /*allow_exceptions=*/false);
  std::vector<DemoTechnician> result;
  if (!data.is_object() || !data.contains("technicians")) return result;
  for (const json& tech : data["technicians"]) {
    // Numeric values are kept as their JSON text, so an id of 101 becomes "101"; any other type,
    // or a missing key, becomes an empty string.
    auto text = [&](const char* key) {
      const json& value = tech.value(key, json());
      return value.is_string() ? value.get<std::string>() : value.is_number() ? value.dump() : std::string();
    };
    result.push_back(
        {text("id"), text("email"), text("password"), text("first_name"), text("last_name"), text("phone")});
  }
  return result;
}

// ---- LoggedRequest

std::vector<std::string> LoggedRequest::fieldNames() const {
  std::vector<std::string> names;
  // Each entry is a [name, value] pair; a line without "fields" gives no names.
  for (const json& pair : line.value("fields", json::array())) names.push_back(pair.at(0).get<std::string>());
  return names;
}

std::optional<std::string> LoggedRequest::field(const std::string& name) const {
  for (const json& pair : line.value("fields", json::array())) {
    // The first pair with the name wins; nullopt means the field was never sent, which differs
    // from a field sent empty.
    if (pair.at(0) == name) return pair.at(1).get<std::string>();
  }
  return std::nullopt;
}

std::vector<json> LoggedRequest::files() const {
  std::vector<json> files;
  for (const json& file : line.value("files", json::array())) files.push_back(file);
  return files;
}

// ---- The fixture

EndToEnd::EndToEnd() = default;
EndToEnd::~EndToEnd() = default;

void EndToEnd::SetUp() {
  ASSERT_FALSE(folder_.path().empty()) << "no temporary folder for the server's log";

  labserver::LabServerOptions options;
  options.dataDir = demoDataDir();
  options.logFile = std::filesystem::path(folder_.path()) / "labserver.log";
  std::string error;
  server_ = labserver::LabServer::create(options, error);
  ASSERT_TRUE(server_) << "the stand-in laboratory server did not load: " << error;
  // Port 0 lets the server pick any free port; a result that is not positive means it could not
  // listen.
  ASSERT_GT(server_->start(0), 0) << "the stand-in laboratory server could not listen on a loopback port";

  // The trailing slash lets the application append endpoint names directly.
  app_ = std::make_unique<AppHarness>(AppHarness::Network::real, server_->baseUrl() + "/api/tavu/");
}

void EndToEnd::TearDown() {
  // The application first: it abandons what is still in flight before the server goes.
  app_.reset();
  // server_ is null when SetUp stopped before the server was created.
  if (server_) server_->stop();
  server_.reset();
}

bool EndToEnd::waitFor(const std::function<bool()>& done, const std::string& what, double timeout) {
  bool happened = kit::MainQueue::main().runUntil(done, timeout);
  app_->settle();
  // ADD_FAILURE does not stop the test; callers that cannot go on wrap the result in ASSERT_TRUE.
  if (!happened) ADD_FAILURE() << "waited " << timeout << " s in vain for " << what;
  return happened;
}

std::vector<LoggedRequest> EndToEnd::serverLog() const {
  std::vector<LoggedRequest> lines;
  // The whole file is read again on every call, so repeated calls inside waitFor see new lines; a
  // file not yet created gives an empty list.
  std::ifstream in(std::filesystem::path(folder_.path()) / "labserver.log");
  std::string text;
  while (std::getline(in, text)) {
    // The server may be half-way through its newest line: only whole lines count.
    json line = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (line.is_object()) lines.push_back({std::move(line)});
  }
  return lines;
}

std::vector<LoggedRequest> EndToEnd::serverLog(const std::string& endpoint) const {
  std::vector<LoggedRequest> matching;
  for (auto& logged : serverLog()) {
    if (logged.endpoint() == endpoint) matching.push_back(std::move(logged));
  }
  return matching;
}

LoggedRequest EndToEnd::waitForLogged(const std::string& endpoint, size_t count) {
  std::vector<LoggedRequest> found;
  waitFor(
      [&] {
        found = serverLog(endpoint);
        return found.size() >= count;
      },
      std::to_string(count) + " request(s) to \"" + endpoint + "\" in the server's log");
  // count is 1-based: with count 2 the second logged request is returned; after a timeout the
  // empty object makes every accessor return an empty string.
  return found.size() >= count ? found[count - 1] : LoggedRequest{json::object()};
}

json EndToEnd::askServer(const std::string& endpoint, const std::vector<std::pair<std::string, std::string>>& fields) {
  httplib::Client client("127.0.0.1", server_->port());
  // The read is bounded by the same timeout as waitFor, truncated to whole seconds.
  client.set_read_timeout(static_cast<time_t>(kTimeout), 0);
  auto result = client.Post("/api/tavu/" + endpoint, kit::formBody(fields), "application/x-www-form-urlencoded");
  if (!result) {
    ADD_FAILURE() << "the server did not answer " << endpoint;
    return json::object();
  }
  // A body that does not parse comes back as a discarded value, not an object.
  return json::parse(result->body, nullptr, /*allow_exceptions=*/false);
}

std::optional<std::string> EndToEnd::fetchFromServer(const std::string& path) {
  httplib::Client client("127.0.0.1", server_->port());
  client.set_read_timeout(static_cast<time_t>(kTimeout), 0);
  auto result = client.Get(path);
  // Any status other than 200 counts as absent.
  if (!result || result->status != 200) return std::nullopt;
  return result->body;
}

json EndToEnd::serverJournal() {
  auto body = fetchFromServer("/labserver/journal");
  json reply = body ? json::parse(*body, nullptr, /*allow_exceptions=*/false) : json();
  return reply.is_object() ? reply.value("journal", json::array()) : json::array();
}

HomeVC& EndToEnd::signInToDashboard(const DemoTechnician& technician) {
  // The player id is stored before launch so that the sign-in request can carry it.
  app().defaults().setString(SessionKey::playerId, kPlayerId);
  app().launchSignedOut();
  auto& login = app().top<LoginVC>();
  app().type(*login.txtFieldEmail, technician.email);
  app().type(*login.txtFieldPwsd, technician.password);
  app().tap(*login.btnLogin);

  if (!waitFor([&] { return app().topIs<HomeVC>(); }, "the dashboard after signing in")) {
    // A reference has to be returned, so a missing dashboard throws; waitFor has already recorded
    // the failure.
    throw std::runtime_error("no dashboard");
  }
  auto& home = app().top<HomeVC>();
  // The totals are written only from an accepted list, also an empty one.
  if (!waitFor([&] { return !home.lblStops->text().empty(); }, "the dashboard's first list")) {
    throw std::runtime_error("no list");
  }
  return home;
}

}  // namespace e2e
