/*
 * Reads a multipart body back into its parts. parseMultipartWithContentType takes the boundary
 * from a Content-Type through boundaryFromContentType and passes it to parseMultipart, which walks
 * the body one delimiter at a time. Each part's header block goes to parseHeaders, which fills the
 * part's fields, and its name and file name from Content-Disposition. splitParameters splits both
 * Content-Type and Content-Disposition values. On a malformed body the parser stops at once, sets
 * error and keeps the parts it had already completed.
 */
#include "MultipartParser.h"

#include <algorithm>
#include <cctype>

namespace testsupport {
namespace {

// Strips only spaces and tabs from both ends; CR and LF are kept.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // Lower-cases byte by byte through unsigned char, since tolower needs values that fit in
  // unsigned char; every case-insensitive comparison in this file goes through it.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// "type; a=b; c="d"" -> the type and the parameters (names in lower case, values as written).
// Quoted values end at the next quote: form-data senders percent-encode quotes in names.
std::pair<std::string, std::vector<std::pair<std::string, std::string>>> splitParameters(std::string_view value) {
  // E.g. `form-data; name="a"; filename=b.txt` gives type "form-data" and the parameters (name, a)
  // and (filename, b.txt).
  const auto semicolon = value.find(';');
  std::string type(trim(value.substr(0, semicolon)));
  std::vector<std::pair<std::string, std::string>> parameters;
  // Without a semicolon the loop never runs, so "text/plain" gives type "text/plain" and no
  // parameters.
  size_t at = semicolon == std::string_view::npos ? value.size() : semicolon + 1;
  while (at < value.size()) {
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t' || value[at] == ';')) ++at;
    const size_t nameStart = at;
    while (at < value.size() && value[at] != '=' && value[at] != ';') ++at;
    // A name runs to the next '=' or ';', so a bare token as in "; flag;" yields name "flag" with
    // an empty value.
    const std::string name = lower(trim(value.substr(nameStart, at - nameStart)));
    std::string parameterValue;
    if (at < value.size() && value[at] == '=') {
      ++at;
      while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
      if (at < value.size() && value[at] == '"') {
        // An unclosed quote takes the rest of the value; text between a closing quote and the next
        // ';' is dropped.
        const size_t close = value.find('"', at + 1);
        const size_t end = close == std::string_view::npos ? value.size() : close;
        parameterValue = std::string(value.substr(at + 1, end - at - 1));
        at = close == std::string_view::npos ? value.size() : close + 1;
        while (at < value.size() && value[at] != ';') ++at;
      } else {
        const size_t start = at;
        while (at < value.size() && value[at] != ';') ++at;
        parameterValue = std::string(trim(value.substr(start, at - start)));
      }
    }
    // Unnamed pieces, as in "; =x", are dropped; repeated names are all kept, in order.
    if (!name.empty()) parameters.emplace_back(name, std::move(parameterValue));
  }
  return {type, parameters};
}

// Parses the header block of one part (without the blank line). False when a line is no
// header field.
bool parseHeaders(std::string_view block, MultipartPart& part) {
  size_t at = 0;
  while (at < block.size()) {
    // The last line needs no CRLF because the block stops where the blank line began; at then
    // passes the block's end, which ends the loop.
    size_t end = block.find("\r\n", at);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view line = block.substr(at, end - at);
    at = end + 2;
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (part.headers.empty()) return false;
      part.headers.back().second += line;  // a folded line continues the field above
      continue;
    }
    const auto colon = line.find(':');
    // An empty line, or a line with no field name before its colon, fails the whole part.
    if (colon == std::string_view::npos || trim(line.substr(0, colon)).empty()) return false;
    part.headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(line.substr(colon + 1)));
  }
  // Values are trimmed only after folded lines are joined, so a folded line keeps its leading
  // whitespace inside the value.
  for (auto& [name, value] : part.headers) value = std::string(trim(value));
  if (auto disposition = part.header("Content-Disposition")) {
    auto [type, parameters] = splitParameters(*disposition);
    // Only a form-data disposition sets hasDisposition, name and fileName; with a repeated
    // parameter the last one wins, and filename="" still makes fileName present but empty.
    if (lower(type) == "form-data") {
      part.hasDisposition = true;
      for (const auto& [name, value] : parameters) {
        if (name == "name") part.name = value;
        if (name == "filename") part.fileName = value;
      }
    }
  }
  part.contentType = part.header("Content-Type");
  return true;
}

}  // namespace

std::string MultipartPart::mimeType() const {
  if (!contentType) return {};
  // E.g. "Text/HTML; charset=utf-8" gives "text/html".
  return lower(trim(std::string_view(*contentType).substr(0, contentType->find(';'))));
}

std::optional<std::string> MultipartPart::header(std::string_view wanted) const {
  for (const auto& [key, value] : headers) {
    // Field names compare without case; when a name repeats, the first matching field is returned.
    if (lower(key) == lower(wanted)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> boundaryFromContentType(std::string_view contentType) {
  auto [type, parameters] = splitParameters(contentType);
  // rfind at position 0 is a prefix test on the lower-cased type; the first non-empty boundary
  // parameter is taken.
  if (lower(type).rfind("multipart/", 0) != 0) return std::nullopt;
  for (const auto& [name, value] : parameters) {
    if (name == "boundary" && !value.empty()) return value;
  }
  return std::nullopt;
}

MultipartParse parseMultipart(std::string_view boundary, std::string_view body) {
  MultipartParse result;
  // Every delimiter after the first is preceded by CRLF, and that CRLF belongs to the delimiter,
  // not to the part before it.
  const std::string delimiter = "--" + std::string(boundary);
  const std::string separator = "\r\n" + delimiter;
  size_t at;
  // The body may open with the delimiter itself; otherwise everything before the first
  // CRLF-delimiter is a preamble, and at lands on the dashes.
  if (body.substr(0, delimiter.size()) == delimiter) {
    at = 0;
  } else {
    const size_t first = body.find(separator);  // after a preamble
    if (first == std::string_view::npos) {
      result.error = "no boundary delimiter in the body";
      return result;
    }
    at = first + 2;
  }
  for (;;) {
    // at always sits on a delimiter's dashes here. E.g. with boundary B and body "--B\r\nX:
    // y\r\n\r\nhi\r\n--B--": at goes 0→3, finds CRLF, reads header "X: y", content starts at 13,
    // the separator is found at 15, the body is "hi", and at goes 17→20, where "--" closes the
    // body.
    at += delimiter.size();
    if (body.substr(at, 2) == "--") return result;  // the closing delimiter
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
    // Spaces and tabs after a delimiter are allowed; any other text before the CRLF is an error.
    if (body.substr(at, 2) != "\r\n") {
      result.error = at >= body.size() ? "the body ends after a delimiter" : "a delimiter line carries other text";
      return result;
    }
    at += 2;
    MultipartPart part;
    size_t contentStart;
    // A CRLF directly after the delimiter line means the part has an empty header block.
    if (body.substr(at, 2) == "\r\n") {
      contentStart = at + 2;  // a part without header fields
    } else {
      const size_t blank = body.find("\r\n\r\n", at);
      if (blank == std::string_view::npos) {
        result.error = "the body ends inside a part's header fields";
        return result;
      }
      // The block passed on stops before the final CRLF, so parseHeaders never sees the blank
      // line.
      if (!parseHeaders(body.substr(at, blank - at), part)) {
        result.error = "malformed part header";
        return result;
      }
      contentStart = blank + 4;
    }
    // A part's body ends only at the next CRLF-delimiter, so it may hold any bytes, including a
    // boundary that is not preceded by CRLF.
    const size_t next = body.find(separator, contentStart);
    if (next == std::string_view::npos) {
      result.error = "the body ends inside a part";
      return result;
    }
    part.body = std::string(body.substr(contentStart, next - contentStart));
    result.parts.push_back(std::move(part));
    // Skips the CRLF so that at points to the dashes again, as the top of the loop expects.
    at = next + 2;
  }
}

MultipartParse parseMultipartWithContentType(std::string_view contentType, std::string_view body) {
  auto boundary = boundaryFromContentType(contentType);
  if (!boundary) {
    MultipartParse result;
    result.error = "no boundary in the content type";
    return result;
  }
  return parseMultipart(*boundary, body);
}

}  // namespace testsupport
