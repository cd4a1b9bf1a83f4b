// The laboratory API under /api/tavu/, and POSTs to paths that do not exist.

#include <httplib.h>

#include "Routes.h"

namespace labserver {

Reply apiCall(Exchange& exchange) {
  LogEntry& entry = exchange.entry;
  entry.endpoint = exchange.req.matches[1];
  if (exchange.req.has_header(kMultipartTypeHeader)) {
    entry.contentType = exchange.req.get_header_value(kMultipartTypeHeader);
  }
  ApiRequest request;
  request.method = exchange.req.method;
  request.path = exchange.req.path;
  request.endpoint = entry.endpoint;
  request.query = entry.query;
  std::string type = mimeType(entry.contentType);
  if (type == "multipart/form-data") {
    MultipartForm form = exchange.form ? std::move(*exchange.form) : parseMultipart(entry.contentType, exchange.body);
    if (!form.ok()) return errorReply(400, "Malformed multipart body: " + form.error, form.error);
    request.fields = std::move(form.fields);
    request.files = std::move(form.files);
  } else if (type.empty() || type == "application/x-www-form-urlencoded") {
    request.fields = parseUrlEncoded(exchange.body);
  } else if (!exchange.body.empty()) {
    return errorReply(415, "Unsupported content type: " + type, "unsupported content type");
  }
  entry.fields = request.fields;
  entry.files = request.files;
  ApiReply result = exchange.state.handle(request);
  return jsonReply(result.httpStatus, std::move(result.body));
}

Reply apiWithGet(Exchange& exchange) {
  exchange.entry.endpoint = exchange.req.matches[1];
  return errorReply(405, "Use POST for " + exchange.req.path);
}

Reply noSuchPath(Exchange& exchange) {
  std::string message = "No such path: " + exchange.req.path;
  return errorReply(404, message, message);
}

}  // namespace labserver
