#pragma once

// The server's routes: one line each in the table of Routes.cpp, handlers in files by area
// (RoutesApi.cpp, RoutesMaps.cpp, RoutesFiles.cpp). A handler only says what to answer; the
// server sends the reply and writes the log line for every route alike.

#include <optional>
#include <string>
#include <vector>

#include "LabState.h"
#include "ReplyBody.h"
#include "RequestLog.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace labserver {

// One request as a handler sees it. A POST's body has been read to its end (inflated when it
// came compressed, and never past the size limit), as it arrived and without being held: a
// route that reads a form has it in `form` (urlencoded fields, or a multipart body's text parts
// and its files, already written to the upload folder), any other body was dropped.
struct Exchange {
  const httplib::Request& req;
  LabState& state;
  LogEntry entry;                // what the log line will say; handlers add what they learnt
  std::vector<FormField> query;  // as the client wrote it
  std::optional<MultipartForm> form = {};
};

struct Reply {
  int status = 200;
  Json body;                       // sent as JSON, unless `file` is set
  std::optional<StoredFile> file;  // sent as a download
  std::string error;               // for the log: why the request was refused
};

Reply jsonReply(int status, Json body);
// An "ERROR" reply; `logError`, when given, is written to the log line's "error".
Reply errorReply(int status, const std::string& message, std::string logError = {});

enum class Method { get, post };

// What a POST route makes of its body: a form (urlencoded or multipart), or nothing (it is read
// to its end and dropped, so that it is never taken for a next request).
enum class Body { form, dropped };

struct Route {
  Method method;
  const char* pattern;  // a regular expression over the path
  Reply (*handler)(Exchange&);
  Body body = Body::dropped;
};

const std::vector<Route>& routes();

// The media type of a Content-Type value, lower case, without its parameters.
std::string mimeType(const std::string& contentType);

// The handlers, by area.
Reply apiCall(Exchange& exchange);
Reply apiWithGet(Exchange& exchange);
Reply noSuchPath(Exchange& exchange);
Reply directions(Exchange& exchange);
Reply geocode(Exchange& exchange);
Reply servedFile(Exchange& exchange);
Reply journal(Exchange& exchange);
Reply index(Exchange& exchange);

// How a stored file is sent: always as a download, never sniffed, and with its declared type
// only when that type is one a browser shows without running anything.
std::string servedContentType(const std::string& declared);
std::string attachmentDisposition(const std::string& fileName);
// A stored file's bytes as a reply sends them, without copying them: from the bytes the server
// keeps, or read from the upload's file. Nothing when that file cannot be opened.
std::optional<BodySource> storedBody(const StoredFile& file);

inline constexpr const char* kApiPrefix = "/api/tavu/";
// Where the pre-routing step keeps a multipart body's real content type (see LabServer.cpp).
inline constexpr const char* kMultipartTypeHeader = "X-Labserver-Multipart-Type";

}  // namespace labserver
