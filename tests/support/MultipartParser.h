#pragma once

// An independent multipart/form-data reader for tests: it reads back what an uploader put on
// the wire, so a test can assert the parts in order with their names, file names, content
// types and exact bytes. Written from the MIME rules (RFC 2046, RFC 7578), sharing nothing
// with the code under test.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct MultipartPart {
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, folded lines joined
  std::string name;                                          // from Content-Disposition; "" when none
  std::optional<std::string> fileName;                       // filename="...", when present
  std::optional<std::string> contentType;                    // the whole Content-Type value
  std::string body;                                          // the exact bytes

  bool hasDisposition = false;
  // The content type without parameters, in lower case ("text/plain"); "" when none.
  std::string mimeType() const;
  std::optional<std::string> header(std::string_view name) const;
};

struct MultipartParse {
  std::vector<MultipartPart> parts;  // the complete parts, in order
  std::optional<std::string> error;  // set when the body is malformed or ends early
};

// The boundary parameter of a multipart Content-Type, if there is one.
std::optional<std::string> boundaryFromContentType(std::string_view contentType);

MultipartParse parseMultipart(std::string_view boundary, std::string_view body);
// Takes the boundary from the Content-Type; an error when it has none.
MultipartParse parseMultipartWithContentType(std::string_view contentType, std::string_view body);

}  // namespace testsupport
