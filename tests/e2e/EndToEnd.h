#pragma once

// The application end to end: the real screens with kit's libcurl session and uploader, against
// the stand-in laboratory server running in-process on a free loopback port with the demo data
// and a request log of its own. Everything else (position, push, printer, documents) is the
// harness's usual fakes.
//
// Time is real. A test does what a technician does, then waits with waitFor() until what the
// technician would wait for has happened: each wait turns the main queue on the system clock
// and is bounded, so a fault fails the test instead of hanging it. Nothing sleeps blindly.
//
// Each test gets a fresh server (the demo day as loaded) and stops it at the end.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/AppHarness.h"
#include "support/TempFolder.h"

class HomeVC;
namespace labserver {
class LabServer;
}

namespace e2e {

using nlohmann::json;
using testsupport::AppHarness;

// A technician of the demo data, read from the server's data folder (the sign-in lives there
// and in the server's README, nowhere in code).
struct DemoTechnician {
  std::string id;
  std::string email;
  std::string password;
  std::string firstName;
  std::string lastName;
  std::string phone;
};
// In the order of the data; the first is the demo sign-in with the full day.
std::vector<DemoTechnician> demoTechnicians();

// One line of the server's request log.
struct LoggedRequest {
  json line;

  std::string endpoint() const { return line.value("endpoint", std::string()); }
  std::string method() const { return line.value("method", std::string()); }
  // The text fields (form fields, or a multipart body's text parts), in the order sent.
  std::vector<std::string> fieldNames() const;
  std::optional<std::string> field(const std::string& name) const;
  // The file parts: {"name", "filename", "content_type", "size"}.
  std::vector<json> files() const;
  std::string replyStatus() const { return line.value("reply_status", std::string()); }
};

class EndToEnd : public ::testing::Test {
 protected:
  // Long enough for any one step on a loaded machine; a step normally takes milliseconds.
  static constexpr double kTimeout = 15.0;

  EndToEnd();
  ~EndToEnd() override;  // where the server's type is complete
  void SetUp() override;
  void TearDown() override;

  AppHarness& app() { return *app_; }
  labserver::LabServer& server() { return *server_; }

  // Turns the main queue on the real clock until `done` holds or `timeout` seconds pass; adds a
  // failure naming `what` when it did not happen in time.
  bool waitFor(const std::function<bool()>& done, const std::string& what, double timeout = kTimeout);

  // Every request the server has logged so far, in order of arrival; those to one endpoint
  // (the API name, "files" for files, or the path).
  std::vector<LoggedRequest> serverLog() const;
  std::vector<LoggedRequest> serverLog(const std::string& endpoint) const;
  // Waits until the server has logged `count` requests to `endpoint`; the last of them (an empty
  // line, after a failure, when they did not come).
  LoggedRequest waitForLogged(const std::string& endpoint, size_t count = 1);

  // Asks the server directly, beside the application, what it holds now (a form POST to the API).
  json askServer(const std::string& endpoint, const std::vector<std::pair<std::string, std::string>>& fields);
  // The body of a GET of `path` on the server ("/files/photo-1"); nothing when it is not there.
  std::optional<std::string> fetchFromServer(const std::string& path);
  // What the technicians changed during this run, as the server's journal lists it.
  json serverJournal();

  // Launches signed out, signs in through the login screen as a person does, and waits for the
  // dashboard and its first list. Throws (after a failure) when the dashboard does not come.
  HomeVC& signInToDashboard(const DemoTechnician& technician);

  // The push service's player id the device holds at launch, as sent with the sign-in.
  static constexpr const char* kPlayerId = "e2e-player-7c1d";

 private:
  TempFolder folder_{"corvane-e2e"};
  std::unique_ptr<labserver::LabServer> server_;
  std::unique_ptr<AppHarness> app_;
};

}  // namespace e2e
