#include "LabServer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

#include "Args.h"
#include "DemoData.h"
#include "Routes.h"

namespace labserver {
namespace {

// The query exactly as the client wrote it, decoded by the same rules as a form body.
std::vector<FormField> rawQuery(const httplib::Request& req) {
  size_t mark = req.target.find('?');
  if (mark == std::string::npos) return {};
  return parseUrlEncoded(std::string_view(req.target).substr(mark + 1));
}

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

LogEntry entryFor(const httplib::Request& req, const std::vector<FormField>& query) {
  LogEntry entry;
  entry.method = req.method;
  entry.path = req.path;
  entry.endpoint = req.path;
  entry.keepQuery(query);
  // A multipart body's type was put aside before routing (see installRoutes()).
  entry.contentType = req.has_header(kMultipartTypeHeader) ? req.get_header_value(kMultipartTypeHeader)
                                                           : req.get_header_value("Content-Type");
  return entry;
}

LogEntry entryFor(const httplib::Request& req) { return entryFor(req, rawQuery(req)); }

Exchange exchangeFor(const httplib::Request& req, LabState& state) {
  std::vector<FormField> query = rawQuery(req);
  LogEntry entry = entryFor(req, query);
  return Exchange{req, state, std::move(entry), std::move(query)};
}

// Whether the request has a body. Its head has passed (RequestHead.h): it has at most one
// Content-Length, of plain digits, and no Transfer-Encoding.
bool hasBody(const httplib::Request& req) {
  return req.get_header_value("Content-Length").find_first_not_of('0') != std::string::npos;
}

// Replies after which the connection closes (drained first): refusals of the request as it was
// sent, after which what follows may not be a request.
bool closesConnection(int status) {
  return status == 400 || status == 405 || status == 408 || status == 411 || status == 413 || status == 414 ||
         status == 431 || status >= 500;
}

constexpr const char* kJsonType = "application/json; charset=utf-8";

// Ranges are served of a successful GET (and HEAD) only. An If-Range asks for the parts only
// while the body is the one its validator names; this server hands out no validators, so with
// one the whole body is sent.
RangeAnswer rangesAsked(const httplib::Request& req, int status, uint64_t size) {
  if (status != 200 || (req.method != "GET" && req.method != "HEAD")) return {};
  if (!req.has_header("Range") || req.has_header("If-Range")) return {};
  return answerRange(req.get_header_value("Range"), size);
}

// An upload's file parts, each written to a file of the upload folder as its bytes arrive.
class ReceivingFiles : public FilePartSink {
 public:
  explicit ReceivingFiles(UploadFolder& folder) : folder_(folder) {}

  bool begin(FilePart& part) override {
    try {
      part.received = folder_.receive();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  bool write(FilePart& part, std::string_view bytes) override { return part.received->write(bytes); }
  bool end(FilePart& part) override { return part.received->close(); }

 private:
  UploadFolder& folder_;
};

ConnectionLimits connectionLimits(const LabServerOptions& options) {
  ConnectionLimits limits = options.connections;
  limits.readTimeout = std::chrono::seconds(options.readTimeoutSeconds);
  return limits;
}

}  // namespace

std::unique_ptr<LabServer> LabServer::create(const LabServerOptions& options, std::string& error) {
  LabData data;
  if (!loadDemoData(options.dataDir, demoDates(options.clock), data, error)) return nullptr;
  // Before this server makes a folder of its own, those of servers that ended without removing
  // theirs go.
  std::vector<UploadFolder::Abandoned> removed = UploadFolder::removeAbandoned(options.tempDir);
  std::unique_ptr<LabServer> server(
      new LabServer(options, std::make_unique<LabState>(std::move(data), options.clock, options.tempDir)));
  server->removedUploadFolders_ = std::move(removed);
  if (!options.logFile.empty() && !server->log_.open(options.logFile, error)) return nullptr;
  return server;
}

LabServer::LabServer(const LabServerOptions& options, std::unique_ptr<LabState> state)
    : options_(options), state_(std::move(state)), http_(std::make_unique<HttpServer>(connectionLimits(options))) {
  installRoutes();
}

LabServer::~LabServer() { stop(); }

int LabServer::bind(int port) {
  if (port == 0) {
    port_ = http_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = http_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ > 0) {
    http_->deepenBacklog();
    state_->setBaseUrl(baseUrl());
  }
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

void LabServer::respond(const httplib::Request& req, httplib::Response& res, LogEntry& entry, const Reply& reply) {
  // httplib would apply a Range header by its own reading of it, which trusts the numbers;
  // ranges are applied here, against the size of what is sent.
  const_cast<httplib::Request&>(req).ranges.clear();
  res.status = reply.status;
  std::optional<BodySource> file;
  std::string json;
  uint64_t size = 0;
  if (reply.file) {
    file = storedBody(*reply.file);
    if (!file) {
      respond(req, res, entry, errorReply(500, "The file could not be read", "file unreadable"));
      return;
    }
    size = file->size();
  } else {
    json = reply.body.dump(-1, ' ', false, Json::error_handler_t::replace);
    entry.replyStatus = replyStatus(reply.body);
    size = json.size();
  }
  const RangeAnswer ranges = rangesAsked(req, reply.status, size);
  if (ranges.kind == RangeAnswer::Kind::unsatisfiable) {
    res.set_header("Content-Range", "bytes */" + std::to_string(size));
    respond(req, res, entry,
            errorReply(416, "No range asked for starts inside the " + std::to_string(size) + " bytes",
                       "range not satisfiable"));
    return;
  }
  if (reply.file) {
    // Uploads come back as downloads: a file sent as text/html must not become a page of
    // this server's origin.
    res.set_header("Content-Disposition", attachmentDisposition(reply.file->fileName));
    res.set_header("X-Content-Type-Options", "nosniff");
    setReplyBody(res, *file, servedContentType(reply.file->contentType), ranges);
  } else if (ranges.kind == RangeAnswer::Kind::partial) {
    setReplyBody(res, BodySource(std::make_shared<const std::string>(std::move(json))), kJsonType, ranges);
  } else {
    res.set_content(json, kJsonType);
  }
  // A body left unread, and bytes past a request's declared end that came before its reply,
  // may not be taken for the next request: the connection closes after the reply (drained
  // first). So it does after any refusal that may have left part of a body unread, and after an
  // internal error.
  HttpServer::BodyState body = HttpServer::body();
  if (body == HttpServer::BodyState::unknown) {
    // Refused before routing (a request line httplib could not read).
    body = hasBody(req) ? HttpServer::BodyState::unread : HttpServer::BodyState::none;
  }
  if (body == HttpServer::BodyState::unread || closesConnection(reply.status) || HttpServer::bytesPastRequest()) {
    res.set_header("Connection", "close");
    HttpServer::closeAfterReply();
  }
  entry.httpStatus = res.status;
  if (!reply.error.empty()) entry.error = reply.error;
  log_.write(entry);
}

void LabServer::answerPost(const Route& route, const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
  Exchange exchange = exchangeFor(req, *state_);
  const uint64_t declared = req.get_header_value<uint64_t>("Content-Length");
  if (declared > options_.maxBodyBytes) {
    // Refused unread: httplib would read it all to drop it, on this worker.
    respond(req, res, exchange.entry, errorReply(413, tooLarge(), "body too large"));
    return;
  }
  auto busy = [&] {
    // Said before the body is read (or all of it, when a compressed one turns out large): the
    // client need not send the rest, and may come back soon.
    res.set_header("Retry-After", "1");
    respond(req, res, exchange.entry, errorReply(503, "The server is busy: please try again in a moment", "busy"));
  };
  if (!HttpServer::admitBody(declared, declared)) {
    busy();
    return;
  }
  // A compressed body is judged by its size once inflated: past the bound of a small body, it
  // needs a place for a large one as it is inflated.
  const bool compressed = req.has_header("Content-Encoding");
  // A form is decoded as it comes, and nothing else of a body is kept: a multipart body's files
  // go straight into files, so a request in flight holds its fields (within the form's limits)
  // and a few kilobytes besides, whatever its size.
  const FormLimits limits{FormLimits{}.fields, options_.maxBodyBytes};
  std::optional<ReceivingFiles> files;
  std::optional<MultipartReader> multipart;
  std::optional<UrlEncodedReader> urlencoded;
  if (route.body == Body::form) {
    const std::string type = mimeType(exchange.entry.contentType);
    if (type == "multipart/form-data") {
      files.emplace(state_->uploads());
      multipart.emplace(exchange.entry.contentType, *files, limits);
    } else if (type.empty() || type == "application/x-www-form-urlencoded") {
      urlencoded.emplace(limits);
    }
  }
  // Bodies are read through httplib's inflation of a compressed body, and counted as they
  // come: a small compressed body may stand for gigabytes.
  size_t received = 0;
  bool overLimit = false;
  bool noPlace = false;
  const bool complete = reader([&](const char* data, size_t length) {
    if (received + length > options_.maxBodyBytes) {
      overLimit = true;
      return false;
    }
    received += length;
    if (compressed && !HttpServer::admitBody(declared, received)) {
      noPlace = true;
      return false;
    }
    const std::string_view bytes(data, length);
    if (multipart) return multipart->feed(bytes);
    if (urlencoded) return urlencoded->feed(bytes);
    return true;
  });
  HttpServer::bodyEnded();
  if (complete) HttpServer::setBody(HttpServer::BodyState::read);
  exchange.entry.bodyBytes = received;
  bool textOverLimit = false;
  if (multipart) {
    textOverLimit = multipart->overTextLimit();
    exchange.form = multipart->finish();
  } else if (urlencoded) {
    textOverLimit = urlencoded->overTextLimit();
    MultipartForm form;
    form.fields = urlencoded->finish();
    form.error = urlencoded->error();
    exchange.form = std::move(form);
  }
  if (noPlace) {
    busy();
  } else if (!complete && HttpServer::cutOffForRoom()) {
    // It would not have arrived before its deadline; the client learns so then, not sooner.
    HttpServer::holdReply();
    respond(req, res, exchange.entry,
            errorReply(408, "The request was too slow to arrive in time", "too slow for its place"));
  } else if (overLimit || textOverLimit || res.status == 413) {
    respond(req, res, exchange.entry, errorReply(413, tooLarge(), "body too large"));
  } else if (multipart && multipart->sinkFailed()) {
    respond(req, res, exchange.entry, errorReply(500, "Internal error: cannot keep the upload", "upload not kept"));
  } else if (!complete && !(exchange.form && !exchange.form->ok())) {
    respond(req, res, exchange.entry, errorReply(400, "The request body could not be read", "body unreadable"));
  } else {
    // A malformed form is the endpoint's to refuse, saying what is wrong with it.
    respond(req, res, exchange.entry, route.handler(exchange));
  }
}

std::string LabServer::tooLarge() const {
  return "The upload is larger than " + std::to_string(options_.maxBodyBytes / (1024 * 1024)) + " MB";
}

void LabServer::installRoutes() {
  HttpServer& http = *http_;
  http.set_payload_max_length(options_.maxBodyBytes);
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
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    auto& request = const_cast<httplib::Request&>(req);
    request.headers.erase(kMultipartTypeHeader);
    // Only GET and POST have routes; other methods would have their bodies read unbounded.
    if (req.method != "GET" && req.method != "HEAD" && req.method != "POST") {
      LogEntry entry = entryFor(req);
      respond(req, res, entry, errorReply(405, "Method not allowed", "Method not allowed"));
      return httplib::Server::HandlerResponse::Handled;
    }
    const bool body = hasBody(req);
    HttpServer::setBody(body ? HttpServer::BodyState::unread : HttpServer::BodyState::none);
    if (req.method != "POST") {
      // No GET route reads a body: one that comes is left unread, not held, and the connection
      // closes after the reply.
      request.headers.erase("Content-Length");
      return httplib::Server::HandlerResponse::Unhandled;
    }
    if (!body) {
      // A request without a length has no body (maproute's POST may come so); without this
      // httplib would wait for the connection to close.
      request.headers.erase("Content-Length");
      request.headers.emplace("Content-Length", "0");
    }
    // Wherever it is sent: httplib would read a multipart body itself, and could not.
    std::string type = req.get_header_value("Content-Type");
    if (mimeType(type) == "multipart/form-data") {
      request.headers.erase("Content-Type");
      request.headers.emplace("Content-Type", "application/octet-stream");
      request.headers.emplace(kMultipartTypeHeader, type);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  for (const Route& route : routes()) {
    if (route.method == Method::get) {
      http.Get(route.pattern, [this, handler = route.handler](const httplib::Request& req, httplib::Response& res) {
        Exchange exchange = exchangeFor(req, *state_);
        respond(req, res, exchange.entry, handler(exchange));
      });
      continue;
    }
    http.Post(route.pattern,
              [this, &route](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) { answerPost(route, req, res, reader); });
  }

  // Whatever httplib refuses on its own (no such path, a body over the limit, a broken
  // request) still gets a JSON reply and a log line; replies our handlers made stay as they are.
  http.set_error_handler(
      httplib::Server::HandlerWithResponse([this](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string message;
        switch (res.status) {
          case 404: message = "No such path: " + req.path; break;
          case 405: message = "Method not allowed"; break;
          case 413: message = tooLarge(); break;
          default: message = "Bad request"; break;
        }
        LogEntry entry = entryFor(req);
        respond(req, res, entry, errorReply(res.status, message, message));
        return httplib::Server::HandlerResponse::Handled;
      }));

  // A request refused before httplib reads it (its head, or its time) is logged here too.
  http.setRefusalHandler([this](const HttpServer::Refusal& refusal) {
    httplib::Request req;
    req.method = refusal.method;
    req.target = refusal.target;
    req.path = refusal.target.substr(0, refusal.target.find('?'));
    LogEntry entry = entryFor(req);
    entry.httpStatus = refusal.status;
    entry.error = refusal.reason;
    const Json body{{"status", "ERROR"}, {"message", "The request was refused: " + refusal.reason}};
    entry.replyStatus = "ERROR";
    log_.write(entry);
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
  });

  http.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
    std::string what = "unknown error";
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    LogEntry entry = entryFor(req);
    respond(req, res, entry, errorReply(500, "Internal error: " + what, what));
  });
}

}  // namespace labserver
