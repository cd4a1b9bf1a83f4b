#pragma once

// The stand-in laboratory server: the laboratory API under /api/tavu/, the files it links to
// under /files/, and stand-ins for the map service's directions and geocoding, all on one
// loopback port. Used by the corvane-labserver program and, in-process, by tests.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HttpServer.h"
#include "LabState.h"
#include "RequestLog.h"

namespace labserver {

struct Exchange;
struct Reply;
struct Route;

struct LabServerOptions {
  std::filesystem::path dataDir;
  std::filesystem::path logFile;           // empty: requests are not logged
  size_t maxBodyBytes = 25 * 1024 * 1024;  // after inflation, for a compressed body
  int readTimeoutSeconds = 5;              // a client that stalls mid-request is answered with an error
  ConnectionLimits connections;            // its read time-out is readTimeoutSeconds
  LabState::Clock clock;                   // empty: the system clock
  std::filesystem::path tempDir;           // where uploads are kept; empty: the system's temporary folder
};

class LabServer {
 public:
  // Loads the demo data and opens the log; nothing, with the reason in `error`, on failure.
  // Removes the upload folders that servers which have ended left behind.
  static std::unique_ptr<LabServer> create(const LabServerOptions& options, std::string& error);

  // The upload folders create() removed.
  const std::vector<UploadFolder::Abandoned>& removedUploadFolders() const { return removedUploadFolders_; }
  ~LabServer();
  LabServer(const LabServer&) = delete;
  LabServer& operator=(const LabServer&) = delete;

  // Binds 127.0.0.1 on the port (0: any free port). The bound port, or -1.
  int bind(int port);

  // Serves until stop(); call after bind().
  bool serve();

  // bind() and serve() on a thread of its own; the bound port, or -1.
  int start(int port);

  // Stops serving and waits for the serving thread; safe to call more than once.
  void stop();

  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  LabState& state() { return *state_; }

 private:
  LabServer(const LabServerOptions& options, std::unique_ptr<LabState> state);
  void installRoutes();
  // Sends the reply and writes the request's log line: the one ending of every request.
  void respond(const httplib::Request& req, httplib::Response& res, LogEntry& entry, const Reply& reply);
  // Reads a POST's body to its end, within the size limit, as the route reads it, and answers it.
  void answerPost(const Route& route, const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader& reader);
  std::string tooLarge() const;

  LabServerOptions options_;
  std::unique_ptr<LabState> state_;
  std::unique_ptr<HttpServer> http_;
  RequestLog log_;
  std::thread thread_;
  int port_ = -1;
  std::vector<UploadFolder::Abandoned> removedUploadFolders_;
};

}  // namespace labserver
