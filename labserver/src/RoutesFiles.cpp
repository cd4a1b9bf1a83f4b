// Stored files (pictures, attachments, uploads, labels), the run's journal and the index.

#include <httplib.h>

#include "Routes.h"

namespace labserver {

// Types are compared after mimeType lowers them and strips their parameters, so "IMAGE/JPG; x=1"
// is served as image/jpeg. text/plain gains a UTF-8 charset, and anything not listed becomes
// application/octet-stream.
std::string servedContentType(const std::string& declared) {
  static const std::vector<std::pair<std::string, std::string>> kSafe = {
      {"image/jpeg", "image/jpeg"},
      {"image/jpg", "image/jpeg"},
      {"image/pjpeg", "image/jpeg"},
      {"image/png", "image/png"},
      {"image/gif", "image/gif"},
      {"image/webp", "image/webp"},
      {"image/heic", "image/heic"},
      {"image/bmp", "image/bmp"},
      {"application/pdf", "application/pdf"},
      {"text/plain", "text/plain; charset=utf-8"},
  };
  std::string type = mimeType(declared);
  for (const auto& [name, served] : kSafe) {
    if (type == name) return served;
  }
  return "application/octet-stream";
}

std::string attachmentDisposition(const std::string& fileName) {
  std::string name = sanitizeFileName(fileName);
  if (name.empty()) return "attachment";
  // Plain ASCII for every client, and the real name, percent-encoded, for those that read it.
  std::string ascii;
  std::string encoded;
  bool plain = true;
  static const char* kHex = "0123456789ABCDEF";
  // Each byte goes into both forms. Non-ASCII bytes become '_' in the quoted name and set plain to
  // false, and every byte outside the unreserved set is percent-encoded. For example, a sanitized
  // name café.txt (é as C3 A9) gives filename="caf__.txt" and filename*=UTF-8''caf%C3%A9.txt.
  for (unsigned char c : name) {
    bool unreserved = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    if (c >= 0x80) plain = false;
    ascii += c >= 0x80 ? '_' : static_cast<char>(c);
    if (unreserved) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  std::string disposition = "attachment; filename=\"" + ascii + "\"";
  if (!plain) disposition += "; filename*=UTF-8''" + encoded;
  return disposition;
}

// Bytes already in memory are sent from there; otherwise the upload's file is opened, limited to
// the stored size.
std::optional<BodySource> storedBody(const StoredFile& file) {
  if (file.bytes) return BodySource(file.bytes);
  return BodySource::open(file.path, file.size);
}

// The route's pattern lets only letters, digits, '_', '.' and '-' through as the id. The reply
// carries no JSON body, only the file.
Reply servedFile(Exchange& exchange) {
  exchange.entry.endpoint = "files";
  std::optional<StoredFile> file = exchange.state.file(exchange.req.matches[1]);
  if (!file) return errorReply(404, "File not found");
  Reply reply;
  reply.file = std::move(file);
  return reply;
}

Reply journal(Exchange& exchange) {
  return jsonReply(200, Json{{"status", "OK"}, {"journal", exchange.state.journal()}});
}

Reply index(Exchange&) {
  return jsonReply(200, Json{{"status", "OK"},
                             {"message", "Corvane stand-in laboratory server"},
                             {"api", std::string(kApiPrefix)},
                             {"directions", "/maps/api/directions/json"},
                             {"geocoding", "/geocode/json"}});
}

}  // namespace labserver
