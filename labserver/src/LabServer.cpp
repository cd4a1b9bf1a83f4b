#include "LabServer.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <httplib.h>

#include "Args.h"
#include "DemoData.h"
#include "FormCodec.h"
#include "Maps.h"

namespace labserver {
namespace {

// Where the pre-routing step keeps a multipart body's real content type (see installRoutes).
constexpr const char* kMultipartTypeHeader = "X-Labserver-Multipart-Type";
constexpr const char* kApiPrefix = "/api/tavu/";

std::string mimeType(const std::string& contentType) {
  std::string type = trimmed(contentType.substr(0, contentType.find(';')));
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return type;
}

// The query exactly as the client wrote it, decoded by the same rules as a form body.
std::vector<FormField> rawQuery(const httplib::Request& req) {
  size_t mark = req.target.find('?');
  if (mark == std::string::npos) return {};
  return parseUrlEncoded(std::string_view(req.target).substr(mark + 1));
}

void sendJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

Json errorReply(const std::string& message) { return Json{{"status", "ERROR"}, {"message", message}}; }

std::string replyStatus(const Json& body) {
  auto found = body.find("status");
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

DemoDates demoDates(const LabState::Clock& clock) {
  auto now = clock ? clock() : std::chrono::system_clock::now();
  auto format = [](std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text);
  };
  return {format(now), format(now - std::chrono::hours(24))};
}

LogEntry entryFor(const httplib::Request& req, std::string endpoint) {
  LogEntry entry;
  entry.method = req.method;
  entry.path = req.path;
  entry.endpoint = std::move(endpoint);
  entry.query = rawQuery(req);
  entry.contentType = req.get_header_value("Content-Type");
  entry.bodyBytes = req.body.size();
  return entry;
}

}  // namespace

std::unique_ptr<LabServer> LabServer::create(const LabServerOptions& options, std::string& error) {
  LabData data;
  if (!loadDemoData(options.dataDir, demoDates(options.clock), data, error)) return nullptr;
  std::unique_ptr<LabServer> server(new LabServer(options, std::make_unique<LabState>(std::move(data), options.clock)));
  if (!options.logFile.empty() && !server->log_.open(options.logFile, error)) return nullptr;
  return server;
}

LabServer::LabServer(const LabServerOptions& options, std::unique_ptr<LabState> state)
    : options_(options), state_(std::move(state)), http_(std::make_unique<httplib::Server>()) {
  installRoutes();
}

LabServer::~LabServer() { stop(); }

int LabServer::bind(int port) {
  if (port == 0) {
    port_ = http_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = http_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ > 0) state_->setBaseUrl(baseUrl());
  return port_;
}

bool LabServer::serve() { return http_->listen_after_bind(); }

int LabServer::start(int port) {
  if (bind(port) < 0) return -1;
  thread_ = std::thread([this] { serve(); });
  // stop() only reaches a server that is already listening, so wait for that.
  for (int i = 0; i < 500 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return port_;
}

void LabServer::stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}

void LabServer::installRoutes() {
  httplib::Server& http = *http_;
  http.set_payload_max_length(options_.maxBodyBytes);
  http.set_read_timeout(options_.readTimeoutSeconds, 0);
  // Reuse an address in TIME_WAIT after a restart, but never share a port with a second
  // server (httplib's default also sets SO_REUSEPORT, which would split the requests).
  http.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  // httplib insists on parsing multipart bodies itself when a handler reads the body as a
  // stream, and fails on the first defect without saying which. We parse them ourselves, in
  // order and strictly, so the real type is put aside before routing and the body arrives raw.
  // The request object is not const; httplib only hands it over as such.
  http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    auto& request = const_cast<httplib::Request&>(req);
    request.headers.erase(kMultipartTypeHeader);
    // A request with neither a length nor chunks has no body (maproute's POST may come so);
    // without this httplib would wait for the connection to close.
    if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
      request.headers.emplace("Content-Length", "0");
    }
    if (req.path.rfind(kApiPrefix, 0) == 0) {
      std::string type = req.get_header_value("Content-Type");
      if (mimeType(type) == "multipart/form-data") {
        request.headers.erase("Content-Type");
        request.headers.emplace("Content-Type", "application/octet-stream");
        request.headers.emplace(kMultipartTypeHeader, type);
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  http.Post(R"(/api/tavu/(.*))", [this](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
    LogEntry entry = entryFor(req, req.matches[1]);
    if (req.has_header(kMultipartTypeHeader)) entry.contentType = req.get_header_value(kMultipartTypeHeader);
    auto reply = [&](int status, const Json& body) {
      sendJson(res, status, body);
      entry.httpStatus = status;
      entry.replyStatus = replyStatus(body);
      log_.write(entry);
    };

    std::string body;
    bool complete = reader([&](const char* data, size_t length) {
      body.append(data, length);
      return true;
    });
    entry.bodyBytes = body.size();
    if (!complete) {
      if (res.status == 413) {
        entry.error = "body too large";
        reply(413, errorReply("The upload is larger than " + std::to_string(options_.maxBodyBytes / (1024 * 1024)) +
                              " MB"));
      } else {
        entry.error = "body unreadable";
        reply(400, errorReply("The request body could not be read"));
      }
      return;
    }

    ApiRequest request;
    request.method = req.method;
    request.path = req.path;
    request.endpoint = entry.endpoint;
    request.query = entry.query;
    std::string type = mimeType(entry.contentType);
    if (type == "multipart/form-data") {
      MultipartForm form = parseMultipart(entry.contentType, body);
      if (!form.ok()) {
        entry.error = form.error;
        reply(400, errorReply("Malformed multipart body: " + form.error));
        return;
      }
      request.fields = std::move(form.fields);
      request.files = std::move(form.files);
    } else if (type.empty() || type == "application/x-www-form-urlencoded") {
      request.fields = parseUrlEncoded(body);
    } else if (!body.empty()) {
      entry.error = "unsupported content type";
      reply(415, errorReply("Unsupported content type: " + type));
      return;
    }
    entry.fields = request.fields;
    entry.files = request.files;
    ApiReply result = state_->handle(request);
    reply(result.httpStatus, result.body);
  });

  http.Get(R"(/api/tavu/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
    LogEntry entry = entryFor(req, req.matches[1]);
    Json body = errorReply("Use POST for " + req.path);
    sendJson(res, 405, body);
    entry.httpStatus = 405;
    entry.replyStatus = "ERROR";
    log_.write(entry);
  });

  auto directions = [this](const httplib::Request& req, httplib::Response& res) {
    LogEntry entry = entryFor(req, req.path);
    Json body = directionsReply(entry.query, state_->addressBook());
    int status = replyStatus(body) == "OK" ? 200 : 400;
    sendJson(res, status, body);
    entry.httpStatus = status;
    entry.replyStatus = replyStatus(body);
    log_.write(entry);
  };
  http.Get("/maps/api/directions/json", directions);
  http.Post("/maps/api/directions/json", directions);

  auto geocode = [this](const httplib::Request& req, httplib::Response& res) {
    LogEntry entry = entryFor(req, req.path);
    Json body = geocodeReply(entry.query, state_->addressBook());
    int status = replyStatus(body) == "INVALID_REQUEST" ? 400 : 200;
    sendJson(res, status, body);
    entry.httpStatus = status;
    entry.replyStatus = replyStatus(body);
    log_.write(entry);
  };
  http.Get("/geocode/json", geocode);
  http.Get("/maps/api/geocode/json", geocode);

  // Files are found by id in memory; nothing of the request ever becomes a path on disk.
  http.Get(R"(/files/([A-Za-z0-9_.-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    LogEntry entry = entryFor(req, "files");
    std::optional<StoredFile> file = state_->file(req.matches[1]);
    if (!file) {
      Json body = errorReply("File not found");
      sendJson(res, 404, body);
      entry.httpStatus = 404;
      entry.replyStatus = "ERROR";
    } else {
      res.set_content(file->data, file->contentType.c_str());
      std::string name = sanitizeFileName(file->fileName);
      if (!name.empty()) res.set_header("Content-Disposition", "inline; filename=\"" + name + "\"");
      entry.httpStatus = 200;
    }
    log_.write(entry);
  });

  http.Get("/labserver/journal", [this](const httplib::Request& req, httplib::Response& res) {
    LogEntry entry = entryFor(req, req.path);
    sendJson(res, 200, Json{{"status", "OK"}, {"journal", state_->journal()}});
    entry.replyStatus = "OK";
    log_.write(entry);
  });

  http.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
    LogEntry entry = entryFor(req, req.path);
    sendJson(res, 200,
             Json{{"status", "OK"},
                  {"message", "Corvane stand-in laboratory server"},
                  {"api", std::string(kApiPrefix)},
                  {"directions", "/maps/api/directions/json"},
                  {"geocoding", "/geocode/json"}});
    entry.replyStatus = "OK";
    log_.write(entry);
  });

  // Whatever httplib refuses on its own (no such path, a body over the limit, a broken
  // request) still gets a JSON reply and a log line; replies our handlers made stay as they are.
  http.set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request& req,
                                                                      httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string message;
    switch (res.status) {
      case 404: message = "No such path: " + req.path; break;
      case 405: message = "Method not allowed"; break;
      case 413: message = "The upload is larger than " + std::to_string(options_.maxBodyBytes / (1024 * 1024)) + " MB"; break;
      default: message = "Bad request"; break;
    }
    LogEntry entry = entryFor(req, req.path);
    entry.error = message;
    int status = res.status;
    sendJson(res, status, errorReply(message));
    entry.httpStatus = status;
    entry.replyStatus = "ERROR";
    log_.write(entry);
    return httplib::Server::HandlerResponse::Handled;
  }));

  http.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
    std::string what = "unknown error";
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    LogEntry entry = entryFor(req, req.path);
    entry.error = what;
    sendJson(res, 500, errorReply("Internal error: " + what));
    entry.httpStatus = 500;
    entry.replyStatus = "ERROR";
    log_.write(entry);
  });
}

}  // namespace labserver
