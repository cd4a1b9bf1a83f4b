// The laboratory API under /api/tavu/, and POSTs to paths that do not exist.

#include <httplib.h>

#include "Routes.h"

namespace labserver {

// The endpoint is the path after the API prefix. A form that failed to parse gives 400, worded by
// the body's media type. With no form, any body bytes give 415, while an empty body goes on with
// no fields or files. Fields and files are logged before the state handles the request.
Reply apiCall(Exchange& exchange) {
  LogEntry& entry = exchange.entry;
  entry.endpoint = exchange.req.matches[1];
  ApiRequest request;
  request.method = exchange.req.method;
  request.path = exchange.req.path;
  request.endpoint = entry.endpoint;
  request.query = std::move(exchange.query);
  const std::string type = mimeType(entry.contentType);
  if (exchange.form) {
    MultipartForm& form = *exchange.form;
    if (!form.ok()) {
      const std::string what = type == "multipart/form-data" ? "Malformed multipart body: " : "Malformed form body: ";
      return errorReply(400, what + form.error, form.error);
    }
    request.fields = std::move(form.fields);
    request.files = std::move(form.files);
  } else if (entry.bodyBytes > 0) {
    return errorReply(415, "Unsupported content type: " + type, "unsupported content type");
  }
  entry.keepFields(request.fields);
  entry.keepFiles(request.files);
  ApiReply result = exchange.state.handle(request);
  return jsonReply(result.httpStatus, std::move(result.body));
}

Reply apiWithGet(Exchange& exchange) {
  exchange.entry.endpoint = exchange.req.matches[1];
  return errorReply(405, "Use POST for " + exchange.req.path);
}

// The message is also the log's error, so the line says which path was asked for.
Reply noSuchPath(Exchange& exchange) {
  std::string message = "No such path: " + exchange.req.path;
  return errorReply(404, message, message);
}

}  // namespace labserver
