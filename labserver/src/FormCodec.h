#pragma once

// Decoding of form bodies of the kind application/x-www-form-urlencoded (by the WHATWG rules, so
// a value holding "&" or "=" arrives whole), keeping the order in which the client wrote its
// fields, and the text decoding multipart/form-data bodies share with them (Multipart.h).

#include <string>
#include <string_view>
#include <vector>

namespace labserver {

struct FormField {
  std::string name;
  std::string value;
};

// Splits on "&", skips empty pieces, splits each at its first "=", turns "+" into a blank,
// percent-decodes and decodes UTF-8 with replacement characters. Never fails.
std::vector<FormField> parseUrlEncoded(std::string_view body);

// Decodes bytes as UTF-8, replacing every invalid sequence with U+FFFD as the WHATWG
// decoder does; valid text comes back unchanged.
std::string decodeUtf8Lossy(std::string_view bytes);

// Percent-decodes bytes ("%41" -> "A"); a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

// A file name fit for showing and for a download's suggested name: the last path component,
// without control characters and quotes, at most 100 bytes; "" when nothing usable remains.
std::string sanitizeFileName(std::string_view raw);

}  // namespace labserver
