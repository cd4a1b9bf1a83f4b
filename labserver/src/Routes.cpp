#include "Routes.h"

#include <algorithm>

#include "Args.h"

namespace labserver {

std::string mimeType(const std::string& contentType) {
  std::string type = trimmed(contentType.substr(0, contentType.find(';')));
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return type;
}

Reply jsonReply(int status, Json body) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

Reply errorReply(int status, const std::string& message, std::string logError) {
  Reply reply = jsonReply(status, Json{{"status", "ERROR"}, {"message", message}});
  reply.error = std::move(logError);
  return reply;
}

const std::vector<Route>& routes() {
  static const std::vector<Route> table = {
      {Method::post, R"(/api/tavu/(.*))", apiCall, Body::form},
      {Method::get, R"(/api/tavu/(.*))", apiWithGet},
      {Method::get, "/maps/api/directions/json", directions},
      {Method::post, "/maps/api/directions/json", directions},
      {Method::get, "/geocode/json", geocode},
      {Method::get, "/maps/api/geocode/json", geocode},
      // Files are found by id; nothing of the request ever becomes a path on disk.
      {Method::get, R"(/files/([A-Za-z0-9_.-]+))", servedFile},
      {Method::get, "/labserver/journal", journal},
      {Method::get, "/", index},
      // Last: any other POST, so that every body is read (and dropped) through the same bounded
      // reader.
      {Method::post, ".*", noSuchPath},
  };
  return table;
}

}  // namespace labserver
