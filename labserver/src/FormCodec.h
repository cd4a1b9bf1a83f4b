#pragma once

// Decoding of the two body kinds the laboratory API receives: application/x-www-form-urlencoded
// (by the WHATWG rules, so a value holding "&" or "=" arrives whole) and multipart/form-data.
// Both keep the order in which the client wrote its fields.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace labserver {

struct FormField {
  std::string name;
  std::string value;
};

struct FilePart {
  std::string name;         // the part's form name, e.g. "image"
  std::string fileName;     // as the client sent it; never used as a path
  std::string contentType;  // "application/octet-stream" when the part gave none
  std::string data;
};

// Splits on "&", skips empty pieces, splits each at its first "=", turns "+" into a blank,
// percent-decodes and decodes UTF-8 with replacement characters. Never fails.
std::vector<FormField> parseUrlEncoded(std::string_view body);

// Decodes bytes as UTF-8, replacing every invalid sequence with U+FFFD as the WHATWG
// decoder does; valid text comes back unchanged.
std::string decodeUtf8Lossy(std::string_view bytes);

// Percent-decodes bytes ("%41" -> "A"); a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

// The boundary parameter of a multipart/form-data content type, unquoted; nothing when the
// type is not multipart/form-data or the boundary is missing or unusable.
std::optional<std::string> multipartBoundary(std::string_view contentType);

struct MultipartForm {
  std::vector<FormField> fields;  // text parts, in body order
  std::vector<FilePart> files;    // parts with a filename parameter, in body order
  std::string error;              // empty when the whole body was well formed

  bool ok() const { return error.empty(); }
};

// Parses a whole multipart/form-data body. Any defect (no boundary, a malformed part header,
// a body that ends before its closing delimiter) fails the whole form: a half-read upload is
// never acted on. Parts without a form name are skipped, as browsers' parsers do.
MultipartForm parseMultipart(std::string_view contentType, std::string_view body);

// A file name fit for showing and for a download's suggested name: the last path component,
// without control characters and quotes, at most 100 bytes; "" when nothing usable remains.
std::string sanitizeFileName(std::string_view raw);

}  // namespace labserver
